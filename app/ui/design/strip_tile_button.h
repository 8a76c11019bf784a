#pragma once
// A window tile of a strip drawing that can be clicked. The drawing paints
// the tile (MiniWindowTile); this button lies over it, takes the click and
// carries what automation and accessibility read: the identifier
// "strip.window.<id>" as objectName, the label "<app>, window <n> of <total>"
// as accessibleName, and the focused window as checked (selected).
//
//   auto* button = new StripTileButton(model, window, [](std::int64_t id) { ... }, drawing);
//   button->setGeometry(tileRect);

#include <QAbstractButton>
#include <cstdint>
#include <functional>

#include "app/core/strip/strip_model.h"

namespace korvix_ui::design {

class StripTileButton : public QAbstractButton {
    Q_OBJECT

public:
    using Action = std::function<void(std::int64_t windowID)>;

    StripTileButton(const korvix_app::strip::StripModel& model, const korvix_app::strip::StripModel::Window& window,
                    Action action, QWidget* parent = nullptr);

    // Follows a new model (a new position or focus) without a new widget.
    void follow(const korvix_app::strip::StripModel& model, const korvix_app::strip::StripModel::Window& window);
    std::int64_t windowID() const { return windowID_; }
    void setAction(Action action) { action_ = std::move(action); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}  // focus follows the engine, not the click

private:
    std::int64_t windowID_ = 0;
    Action action_;
};

}  // namespace korvix_ui::design
