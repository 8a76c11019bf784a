#pragma once
// The settings window ("settings"): an ordinary titled, resizable window
// whose content is the settings shell. Its title follows the selected section
// ("General", "Layout", ...) while it is open; it opens at 860 x 620 (never
// smaller than 760 x 500), centred the first time and where the user left it
// afterwards (remembered as "KorvixSettings"). Closing it releases its
// content, then runs its close hook once, on the next turn.

#include <QWidget>
#include <functional>

#include "app/core/signals/signal.h"
#include "app/ui/panes/settings_services.h"
#include "app/ui/settings/settings_shell.h"
#include "app/ui/settings/window_placement.h"

namespace korvix_app::defaults {
class UserDefaults;
}

namespace korvix_ui::settings {

class SettingsWindow final : public QWidget {
public:
    static constexpr QSize contentSize{860, 620};
    static constexpr QSize minimumContentSize{760, 500};
    static constexpr const char* frameName = "KorvixSettings";
    // Where the frame is remembered, as macOS names a window's autosaved frame.
    static std::string frameKey() { return std::string("NSWindow Frame ") + frameName; }

    SettingsWindow(korvix_app::store::AppStore& store, SettingsServices services, PaneFactory panes,
                   SheetFactories sheets, WindowPlacement placement, korvix_app::defaults::UserDefaults* defaults);
    ~SettingsWindow() override;

    // Runs once, after the window has closed and let its content go.
    std::function<void()> onClose;
    // None once the window has closed.
    SettingsShell* shell() const { return shell_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void followSection();
    void rememberFrame();

    korvix_app::store::AppStore& store_;
    WindowPlacement placement_;
    korvix_app::defaults::UserDefaults* defaults_;
    SettingsShell* shell_ = nullptr;
    bool placed_ = false;
    korvix_app::signals::Connection titleWatch_;
};

}  // namespace korvix_ui::settings
