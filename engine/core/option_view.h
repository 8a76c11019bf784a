#pragma once
// The typed accessors over one snapshot of the option model: each picks a value
// from the tables, falls back from a newer table to the older [options] key,
// then to the default, and applies its clamp. A system that reads many options
// in one run loads the snapshot once and reads them through one view; the live
// handle (option_handle.h) offers the same accessors one load at a time.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/hex_color.h"
#include "engine/core/option_model.h"

namespace korvix_engine::config {

// Whether the border uses `radius` (false: the window's own corner radius,
// where the window reports one).
struct BorderRadiusSetting {
    bool fixed_radius = true;
    double radius = 10.0;
    friend bool operator==(const BorderRadiusSetting&, const BorderRadiusSetting&) = default;
};

// Margins kept at the display edges, in points.
struct EdgePadding {
    std::uint16_t top = 0;
    std::uint16_t right = 0;
    std::uint16_t bottom = 0;
    std::uint16_t left = 0;
    friend bool operator==(const EdgePadding&, const EdgePadding&) = default;
};

class OptionView {
public:
    explicit OptionView(const InnerConfig& inner) : inner_(inner) {}

    const MainOptions& options() const { return inner_.options; }
    // center_mode; else auto_center (true: always); else never.
    CenterMode center_mode() const;
    // White, width 2.0 (at least 0), opacity 1.0 (0 to 1) unless configured.
    Color border_color() const;
    double border_width() const;
    double border_opacity() const;
    // A configured number: that radius (at least 0). "auto" or nothing: 10.0,
    // and on macOS 26 the window's own radius instead.
    BorderRadiusSetting border_radius_setting(unsigned macos_major_version) const;
    EdgePadding padding() const;
    std::uint16_t sliver_width() const;           // 5 unless set; at least 1
    double animation_speed() const;               // 1000000 unless set; at least 0
    double window_hidden_ratio() const;           // 0 unless set; 0 to 1
    std::optional<double> new_window_width_ratio() const;  // positive finite only; 0.3 to 1.0
    bool window_resize_cycle() const;             // true unless set
    bool virtual_workspace_animations() const;    // false unless set
    bool create_virtual_workspace_automatically() const;
    std::optional<std::uint16_t> menubar_height() const;
    std::optional<ModifierMask> mouse_resize_modifier() const;
    const std::vector<double>& preset_stack_heights() const { return inner_.options.preset_stack_heights; }
    bool continuous_swipe() const;                // true unless set
    bool swipe_gesture_vertical() const;          // true unless set
    bool scroll_window_step() const;              // false unless set
    bool workspace_popup_status() const;          // true unless set
    // One colour per text of [decorations.menu] colors; an empty text gives a
    // colour whose parts are not numbers.
    std::vector<Color> menubar_colors() const;
    Color dim_color() const;                      // black unless configured
    // The brightness dimming amount: none while a dimming colour is configured.
    // Dark appearance prefers opacity_night. Returned as read, unclamped.
    std::optional<float> dim_opacity(bool dark_appearance) const;

    // Copies of every [windows] entry that applies to the window, in entry-name
    // order: its title pattern finds a match and its bundle_id, role and
    // subrole, where given, equal the window's (a given role never matches a
    // window without one).
    std::vector<WindowParams> find_window_params(std::string_view title, std::string_view bundle_id,
                                                 std::optional<std::string_view> role,
                                                 std::optional<std::string_view> subrole) const;
    // Whether some entry names this application with manage = true; false for
    // no application or one without an identifier.
    bool bundle_has_window_params(std::optional<std::string_view> bundle_id) const;

private:
    const GeneralBorderOptions* active_border() const;
    const GeneralDimOptions* inactive_dim() const;

    const InnerConfig& inner_;
};

}  // namespace korvix_engine::config
