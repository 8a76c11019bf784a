#pragma once
// How the brand's primary button looks in each state: a white veil while the
// pointer hovers (gone while pressed), a dark veil while pressed, a border in
// the ink colour under increased contrast, a brand-coloured shadow only while
// enabled, and the whole button faded while disabled.

namespace korvix_app::controls {

struct BrandButtonState {
    bool enabled = true;
    bool hovering = false;
    bool pressed = false;
    bool increasedContrast = false;
};

struct BrandButtonLook {
    double hoverVeil = 0;    // white, opacity
    double pressVeil = 0;    // black, opacity
    bool inkBorder = false;  // 1 pt inside the edge
    double shadowOpacity = 0;
    double opacity = 1;

    static BrandButtonLook of(const BrandButtonState& state);
    friend bool operator==(const BrandButtonLook&, const BrandButtonLook&) = default;
};

}  // namespace korvix_app::controls
