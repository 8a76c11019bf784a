#pragma once
// The panel under the status item: a click on the item opens it (or closes it
// when it is open), and it closes again on Escape, on a row or tile that hands
// the screen to something else, when it stops being the key window (a click
// outside it), or when another application becomes active. Each opening starts
// from a fresh panel, hung below the item's button with its top on the menu
// bar's lower edge.

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "app/core/geometry/geometry.h"
#include "app/core/menu_panel/menu_popover.h"
#include "app/core/ports/notifications_port.h"
#include "app/core/ports/screens_port.h"
#include "app/core/ports/status_item_port.h"
#include "app/core/runtime/clock.h"

namespace korvix_app::store {
class AppStore;
}
namespace korvix_app::defaults {
class UserDefaults;
}

namespace korvix_ui::panel {

class MenuPopoverView;

class MenuPanel final : public QObject {
public:
    struct Services {
        korvix_app::ports::StatusItemPort* statusItem = nullptr;
        // The item the panel hangs under (made by the status item's controller).
        std::function<std::optional<korvix_app::ports::StatusItemRef>()> item;
        korvix_app::ports::ScreensPort* screens = nullptr;
        korvix_app::defaults::UserDefaults* defaults = nullptr;
        std::function<korvix_app::menu_panel::UpdateAvailability()> updates;
        std::function<void()> checkForUpdates;
        std::function<void()> quit;
        std::function<void(const std::string&)> announce;
        // Places a top-level window at a frame in the screens' coordinates
        // (origin at the bottom left of the main screen, y up).
        std::function<void(QWidget&, const korvix_app::geometry::Rect&)> place;
        // Where another application coming in front is heard, and this one's identifier.
        korvix_app::ports::NotificationsPort* notifications = nullptr;
        std::string hostBundleID;
    };

    MenuPanel(std::shared_ptr<korvix_app::store::AppStore> store, Services services, QObject* parent = nullptr);
    ~MenuPanel() override;

    // The status item's click.
    void toggle();
    void open();
    // Closes the panel when it is open; nothing otherwise.
    void dismiss();
    bool isOpen() const;
    MenuPopoverView* view() const;
    // Where the panel stands now, in the screens' coordinates.
    std::optional<korvix_app::geometry::Rect> frame() const { return frame_; }

    // A press on the status item ends the panel's key state (and so the panel)
    // before it reaches the item; a click this soon after that close does not
    // open it again.
    static constexpr double reopenGuardSeconds = 0.3;

private:
    void place();
    void closed();
    static void applicationActivated(void* panel, const korvix_app::ports::Notification& notification);

    std::shared_ptr<korvix_app::store::AppStore> store_;
    Services services_;
    QPointer<MenuPopoverView> view_;
    QPointer<MenuPopoverView> closing_;
    std::optional<korvix_app::geometry::Rect> frame_;
    std::optional<korvix_app::runtime::SteadyTime> closedAt_;
    bool dismissing_ = false;
};

}  // namespace korvix_ui::panel
