/*
 * Turns a tile painted by another widget into something clickable while drawing nothing itself.
 * The constructor and later updates both go through follow(), so a new button and a reused one end
 * in the same state, and a click passes on the id followed last.
 */
#include "app/ui/design/strip_tile_button.h"

#include "app/core/strip/window_tile.h"

namespace korvix_ui::design {

StripTileButton::StripTileButton(const korvix_app::strip::StripModel& model,
                                 const korvix_app::strip::StripModel::Window& window, Action action, QWidget* parent)
    : QAbstractButton(parent), action_(std::move(action)) {
    // Checked stands for the focused window; only follow() sets it here, since the overridden
    // nextCheckState() ignores clicks.
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    follow(model, window);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_) action_(windowID_);
    });
}

void StripTileButton::follow(const korvix_app::strip::StripModel& model,
                             const korvix_app::strip::StripModel::Window& window) {
    windowID_ = window.id;
    const QString identifier = QString::fromStdString(korvix_app::strip::windowTileIdentifier(window.id));
    // follow() runs on every placement, glide steps included, so unchanged values are not set
    // again.
    if (objectName() != identifier) setObjectName(identifier);
    const QString label = QString::fromStdString(korvix_app::strip::windowTileLabel(model, window));
    if (accessibleName() != label) setAccessibleName(label);
    if (isChecked() != window.focused) setChecked(window.focused);
}

// The drawing beneath paints the tile.
void StripTileButton::paintEvent(QPaintEvent*) {}

}  // namespace korvix_ui::design
