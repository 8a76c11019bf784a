#pragma once
// The panel that opens from the status item: a 300-point column, as tall as
// its content up to the screen's limit and scrolling beyond it, of the header,
// the banner area, the Layout section (or the blocked state), the row groups
// with the command search and the focused-window section, and the footer.
// Every part is drawn from the store again on each change it announces; rows
// are kept by id, so only what changed is touched. Arrow keys move the
// highlight, Return runs it, Escape closes the panel.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/menu_panel/menu_popover.h"
#include "app/core/runtime/executor.h"
#include "app/core/signals/signal.h"
#include "app/ui/sheets/confirmation_sheet.h"

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace korvix_app::defaults {
class UserDefaults;
}
namespace korvix_ui::controls {
class BannerView;
}

namespace korvix_ui::panel {

class BlockedView;
class FocusedWindowSection;
class LayoutSectionView;
class PanelHeaderView;
class PanelRow;

class MenuPopoverView final : public QWidget {
public:
    struct Services {
        korvix_app::menu_panel::MenuPopover::Services rows;
        korvix_app::defaults::UserDefaults* defaults = nullptr;
        // A screen's name for an engine display id.
        std::function<std::optional<std::string>(std::int64_t)> screenName;
        // The visible height of the status item's screen; none without one.
        std::function<std::optional<double>()> statusScreenHeight;
        std::function<void()> quit;
        // Reads a banner's message aloud.
        std::function<void(const std::string&)> announce;
    };

    MenuPopoverView(std::shared_ptr<korvix_app::store::AppStore> store, Services services, QWidget* parent = nullptr);
    ~MenuPopoverView() override;

    // Draws every part from the store again.
    void refresh();
    // Called with the new size whenever the panel's height changes.
    std::function<void(QSize)> onResize;
    // Called when the window hides, whoever hid it.
    std::function<void()> onHidden;
    // Called when the window, having been the key window, stops being it (a
    // press outside it, another window or application in front).
    std::function<void()> onResignedKey;

    korvix_app::menu_panel::MenuPopover& model() { return model_; }
    const korvix_app::menu_panel::MenuPopoverGroups& groups() const { return groups_; }
    PanelRow* row(const std::string& id) const;
    QLineEdit* commandField() const { return commandField_; }
    PanelHeaderView* header() const { return header_; }
    LayoutSectionView* layoutSection() const { return layout_; }
    BlockedView* blocked() const { return blocked_; }
    FocusedWindowSection* focusedWindow() const { return focusedWindow_; }
    controls::BannerView* banner() const { return banner_; }
    sheets::ConfirmationSheet* dockConfirmation() const { return dockConfirmation_; }
    QScrollArea* scrollArea() const { return scroll_; }
    double maxHeight() const;

    // The keyboard of the panel, as the keys would reach it.
    void moveHighlight(korvix_app::menu_panel::HighlightMove move);
    bool activate(const std::optional<std::string>& id);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct GroupBlock {
        QWidget* divider = nullptr;
        QWidget* block = nullptr;
        QVBoxLayout* layout = nullptr;
        std::vector<std::string> ids;
        bool withField = false;
        bool withWindow = false;
    };

    void refreshBanner();
    void refreshRows();
    void placeBlock(GroupBlock& block, const std::vector<korvix_app::menu_panel::MenuPopoverItem>& rows, bool field,
                    bool window);
    PanelRow* makeRow(QWidget* block);
    void showLit();
    void scrollToHighlight();
    void confirmDockRestore();
    void fitHeight();
    void scheduleNoticeClear(const std::string& notice);
    bool handleKey(QKeyEvent* event);
    QWidget* divider();

    std::shared_ptr<korvix_app::store::AppStore> store_;
    Services services_;
    korvix_app::menu_panel::MenuPopover model_;
    korvix_app::menu_panel::MenuPopoverGroups groups_;

    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* stack_ = nullptr;
    PanelHeaderView* header_ = nullptr;
    QWidget* bannerSlot_ = nullptr;
    controls::BannerView* banner_ = nullptr;
    korvix_app::ids::Uuid noticeID_;
    std::optional<std::string> timedNotice_;
    korvix_app::runtime::TimerId noticeTimer_;
    BlockedView* blocked_ = nullptr;
    LayoutSectionView* layout_ = nullptr;
    QWidget* groupsBox_ = nullptr;
    QVBoxLayout* groupsLayout_ = nullptr;
    std::vector<GroupBlock> blocks_;
    std::map<std::string, PanelRow*, std::less<>> rows_;
    std::vector<PanelRow*> spare_;
    static constexpr std::size_t maxSpareRows = 256;
    QWidget* fieldBox_ = nullptr;
    QLineEdit* commandField_ = nullptr;
    FocusedWindowSection* focusedWindow_ = nullptr;
    QLabel* version_ = nullptr;
    QPointer<sheets::ConfirmationSheet> dockConfirmation_;
    korvix_app::signals::Connection storeChanged_;
    korvix_app::signals::Connection engineChanged_;
    bool refreshing_ = false;
    bool wasKey_ = false;
};

}  // namespace korvix_ui::panel
