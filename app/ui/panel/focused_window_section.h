#pragma once
// The panel's section for the window the user works with: its application's
// icon and name, eight action tiles and, for a window in the strip, the width
// control. Each press and width choice acts on the window shown here.

#include <QAbstractButton>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

#include "app/core/engine_link/window_target.h"
#include "app/core/menu_panel/focused_window.h"
#include "app/ui/motion/tween.h"


namespace korvix_app::store {
class AppStore;
}
namespace korvix_ui::controls {
class LineLimitedLabel;
template <class Value>
class Segmented;
}
namespace korvix_ui::design {
class AppIconView;
}

namespace korvix_ui::panel {

// One action tile: the glyph on a rounded tint, brand-coloured and outlined
// while it is switched on, shrinking a little while pressed. Hover and press
// ease in and out with the snappy spring (at once when motion is reduced).
class WindowActionTile final : public QAbstractButton {
public:
    explicit WindowActionTile(QWidget* parent = nullptr);
    void present(const korvix_app::menu_panel::WindowTile& tile);
    const korvix_app::menu_panel::WindowTile& tile() const { return tile_; }
    bool hovering() const { return hovering_; }
    // How far the hover look is shown now, 0...1.
    double hoverShown() const { return hoverShown_; }
    // The label's scale now: 0.94 while pressed, unless motion is reduced.
    double pressScale() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int height = 34;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void ease(motion::Tween& tween, double& shown, double target);

    korvix_app::menu_panel::WindowTile tile_;
    bool hovering_ = false;
    double hoverShown_ = 0;
    double pressShown_ = 0;  // 1: shrunk to 0.94
    motion::Tween hoverTween_;
    motion::Tween pressTween_;
};

class FocusedWindowSection final : public QWidget {
public:
    using Width = std::optional<korvix_app::engine_link::WidthPreset>;

    FocusedWindowSection(korvix_app::store::AppStore& store, std::function<void()> dismiss, QWidget* parent = nullptr);

    // Shows the window; the panel calls it on every change of the store.
    void present(const korvix_app::engine_link::WindowTarget& target);
    const korvix_app::engine_link::WindowTarget& target() const { return target_; }
    const std::array<WindowActionTile*, 8>& tiles() const { return tiles_; }
    controls::Segmented<Width>* width() const { return width_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    korvix_app::store::AppStore& store_;
    std::function<void()> dismiss_;
    korvix_app::engine_link::WindowTarget target_;
    design::AppIconView* icon_ = nullptr;
    controls::LineLimitedLabel* name_ = nullptr;
    std::array<WindowActionTile*, 8> tiles_{};
    controls::Segmented<Width>* width_ = nullptr;
};

}  // namespace korvix_ui::panel
