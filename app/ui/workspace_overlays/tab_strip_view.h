#pragma once
// The tab strip over a tabbed column: one tab per window with its
// application's icon and title, the tab in front raised and underlined in the
// brand colour. Clicking a tab brings its window forward; its tooltip tells
// the shortcuts and its context menu releases the tab or shows the column as
// a stack. When the row is crowded the tabs behind shrink to their icon.
// Tabs run in the direction of the application's language. When windows
// join or leave the column, the tabs glide to their new places.

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/core/signals/signal.h"
#include "app/core/store/service_interfaces.h"
#include "app/core/workspace_overlays/tab_strip_model.h"
#include "app/ui/design/rect_glide.h"

namespace korvix_ui::workspace_overlays {

// One tab; its identifier is "overlay.tabs.<window id>".
class TabButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit TabButton(QWidget* parent = nullptr);

    void setTab(const korvix_app::engine_link::EngineState::ManagedWindow& window, const std::string& label,
                bool selected, bool iconOnly);
    std::int64_t windowID() const { return windowID_; }
    bool selected() const { return selected_; }
    bool iconOnly() const { return iconOnly_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::int64_t windowID_ = 0;
    std::string bundleID_;
    QString label_;
    bool selected_ = false;
    bool iconOnly_ = false;
    bool hovered_ = false;
};

class TabStripView final : public QWidget {
    Q_OBJECT
public:
    using Focus = std::function<void(std::int64_t window)>;

    // The view keeps the model alive while it shows (a strip fading out
    // outlives the controller's entry).
    TabStripView(std::shared_ptr<korvix_app::workspace_overlays::TabStripModel> model, Focus onFocus,
                 std::optional<korvix_app::store::TabActions> actions, QWidget* parent = nullptr);

    std::vector<TabButton*> tabs() const { return tabs_; }
    // The context menu of a tab, built when it is asked for.
    void showMenu(TabButton* tab, const QPoint& globalPosition);
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // `animated`: the tabs glide to their new places with the snappy spring
    // (at once when motion is reduced); otherwise they are put there.
    void rebuild(bool animated);
    void place(bool animated);
    void moveTabs();

    std::shared_ptr<korvix_app::workspace_overlays::TabStripModel> model_;
    Focus onFocus_;
    std::optional<korvix_app::store::TabActions> actions_;
    korvix_app::signals::Connection connection_;
    std::vector<TabButton*> tabs_;
    design::RectGlide glide_;  // each tab's place, by window id
    design::RectGlide::Targets placed_;
};

}  // namespace korvix_ui::workspace_overlays
