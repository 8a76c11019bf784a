/*
 * Holds the minimap's state and turns it into a menu and commands. The value setters go through
 * assignIfChanged, which compares, stores and announces through `changed`; the commands are stored
 * and announced without a comparison. The menu and its commands both read the stored controls, and
 * both cope with controls that are absent or partly filled.
 */
#include "app/core/workspace_overlays/minimap_model.h"

#include "app/core/localization/localizer.h"
#include "app/core/signals/assign_if_changed.h"

namespace korvix_app::workspace_overlays {

using localization::L;
using signals::assignIfChanged;

bool MinimapModel::setStrip(const strip::StripModel& strip) { return assignIfChanged(strip_, strip, Field::strip, changed); }

bool MinimapModel::setWorkspace(std::optional<std::int64_t> workspace) {
    return assignIfChanged(workspace_, workspace, Field::workspace, changed);
}

bool MinimapModel::setClickable(bool clickable) {
    return assignIfChanged(clickable_, clickable, Field::clickable, changed);
}

bool MinimapModel::setReducedMotion(bool reduced) {
    return assignIfChanged(reducedMotion_, reduced, Field::reducedMotion, changed);
}

void MinimapModel::setControls(std::optional<store::MinimapControls> controls) {
    controls_ = std::move(controls);
    // Emitted after the assignment, so a listener that reads controls() sees the new ones.
    changed.emit(Field::controls);
}

// Without controls, or without a way to ask, management counts as running and the first item reads
// "Pause".
std::vector<MinimapModel::MenuItem> MinimapModel::menu() const {
    using C = MenuItem::Command;
    // The pause command turns management on when it is off: say so.
    const bool running = !controls_ || !controls_->running || controls_->running();
    return {{C::pause, running ? L("Pause") : L("Turn On")},
            {C::openApp, L("Settings\u2026")},
            {C::separator, ""},
            {C::quit, L("Quit Korvix")}};
}

void MinimapModel::perform(MenuItem::Command command) const {
    // Does nothing without controls, for a command whose callback is not set, or for the
    // separator.
    if (!controls_) return;
    using C = MenuItem::Command;
    switch (command) {
        case C::pause:
            if (controls_->pause) controls_->pause();
            break;
        case C::openApp:
            if (controls_->openApp) controls_->openApp();
            break;
        case C::quit:
            if (controls_->quit) controls_->quit();
            break;
        case C::separator: break;
    }
}

}  // namespace korvix_app::workspace_overlays
