/*
 * Derives the button's drawing values from its state flags. Pressing replaces the hover veil,
 * while border, shadow and fade ignore hovering and pressing.
 */
#include "app/core/controls/brand_button_look.h"

namespace korvix_app::controls {

BrandButtonLook BrandButtonLook::of(const BrandButtonState& state) {
    BrandButtonLook look;
    look.hoverVeil = state.hovering && !state.pressed ? 0.08 : 0;
    look.pressVeil = state.pressed ? 0.14 : 0;
    look.inkBorder = state.increasedContrast;
    look.shadowOpacity = state.enabled ? 0.25 : 0;
    look.opacity = state.enabled ? 1 : 0.45;
    return look;
}

}  // namespace korvix_app::controls
