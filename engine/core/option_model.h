#pragma once
// The engine's option model: what the engine TOML configuration says, table by
// table, as plain values. Readers store only what the text gives (a missing key
// stays unset); defaults, fallbacks from the newer tables to the older [options]
// keys, and clamps are applied where values are used (option_handle.h,
// motion_settings.h). Read from TOML in config_toml_reader.h, in the formats library.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/config_enums.h"
#include "engine/core/key_codes.h"
#include "engine/core/modifier_mask.h"
#include "engine/core/passthrough_keys.h"
#include "engine/core/title_pattern.h"
#include "engine/types/command.h"

namespace korvix_engine::config {

// When the strip centres the focused column: the words of the configuration
// document's centerMode serve the TOML key center_mode too.
using CenterMode = core::CenterMode;

// The sign of swipe and scroll-step movement: "Natural", "Reversed" (capitalised).
enum class SwipeGestureDirection : std::uint8_t { Natural, Reversed };

// A corner radius in points, or "auto" (any letter case): the default radius, or
// the window's own where the system reports one.
struct BorderRadiusValue {
    std::optional<double> points;  // none: auto

    static BorderRadiusValue automatic() { return {}; }
    static BorderRadiusValue value(double radius) { return {radius}; }
    bool is_auto() const { return !points; }
    friend bool operator==(const BorderRadiusValue&, const BorderRadiusValue&) = default;
};

// [options]: general settings, keys in declaration order. Without an [options]
// table both preset lists are empty; a present table without a preset key gets
// the default list (kDefault... below).
struct MainOptions {
    static const std::vector<double> kDefaultColumnWidths;  // 0.25 ... 2.0
    static const std::vector<double> kDefaultStackHeights;  // 0.25 ... 0.75

    std::optional<bool> focus_follows_mouse;
    std::optional<bool> mouse_follows_focus;
    std::optional<std::int16_t> horizontal_mouse_warp;
    std::optional<std::int32_t> horizontal_mouse_warp_offset;
    std::vector<double> preset_column_widths;
    std::vector<double> preset_stack_heights;
    std::optional<double> animation_speed;
    std::optional<bool> auto_center;
    std::optional<CenterMode> center_mode;
    std::optional<double> sliver_height;
    std::optional<std::uint16_t> sliver_width;
    std::optional<std::uint16_t> padding_top;
    std::optional<std::uint16_t> padding_bottom;
    std::optional<std::uint16_t> padding_left;
    std::optional<std::uint16_t> padding_right;
    std::optional<float> dim_inactive_windows;
    std::optional<std::string> dim_inactive_color;
    std::optional<bool> border_active_window;
    std::optional<std::string> border_color;
    std::optional<double> border_opacity;
    std::optional<double> border_width;
    std::optional<BorderRadiusValue> border_radius;
    std::optional<std::uint64_t> swipe_gesture_fingers;
    std::optional<SwipeGestureDirection> swipe_gesture_direction;
    std::optional<bool> continuous_swipe;
    std::optional<double> swipe_sensitivity;
    std::optional<double> swipe_deceleration;
    std::optional<ModifierMask> mouse_resize_modifier;
    std::optional<std::uint16_t> menubar_height;
    std::optional<double> window_hidden_ratio;
    std::optional<bool> window_resize_cycle;
    std::optional<double> new_window_width_ratio;
    std::optional<bool> reap_empty_workspaces;
    std::optional<bool> disable_native_tabs;
    std::optional<bool> virtual_workspace_animations;
    std::optional<bool> insert_windows_mid_strip;
    std::optional<bool> create_virtual_workspace_automatically;
};

// One chord of a [windows] entry's bindings_passthrough, resolved.
using PassthroughKey = core::PassthroughKey;

// The width a window gets when it enters the strip: a ratio of the usable
// display width, or "complement_focused".
struct InitialWindowWidth {
    std::optional<double> ratio;  // none: complement_focused

    static InitialWindowWidth complement_focused() { return {}; }
    static InitialWindowWidth of_ratio(double value) { return {value}; }
    bool is_complement_focused() const { return !ratio; }
    friend bool operator==(const InitialWindowWidth&, const InitialWindowWidth&) = default;
};

// One [windows] entry: which windows it applies to and what to do with them.
struct WindowParams {
    TitlePattern title;
    std::optional<std::string> bundle_id;
    std::optional<std::string> role;
    std::optional<std::string> subrole;
    std::optional<bool> floating;
    std::optional<bool> manage;
    std::optional<std::uint64_t> index;
    std::optional<std::int32_t> vertical_padding;
    std::optional<std::int32_t> horizontal_padding;
    std::optional<bool> dont_focus;
    std::optional<InitialWindowWidth> width;
    std::optional<std::string> grid;
    std::optional<double> border_radius;
    std::vector<std::string> bindings_passthrough;  // chord texts as written
    std::vector<PassthroughKey> parsed_passthrough; // the chords that resolved, in order
};

// [decorations] and its sub-tables.
enum class MenubarOrientation : std::uint8_t { Default, Flipped };
enum class MenubarDescriptorStyle : std::uint8_t { Symbol, Text, Both, Hidden };
enum class MenubarIndicatorStyle : std::uint8_t { Mono, Multi, Paged };
enum class MenubarIndicatorFormat : std::uint8_t { Default, Roman, Unicode, Marked };

struct GeneralBorderOptions {
    std::optional<bool> enabled;
    std::optional<std::string> color;
    std::optional<double> opacity;
    std::optional<double> width;
    std::optional<BorderRadiusValue> radius;
};

struct GeneralDimOptions {
    std::optional<float> opacity;
    std::optional<float> opacity_night;
    std::optional<std::string> color;
};

struct GeneralDecorationsOptions {
    std::optional<GeneralBorderOptions> border;
    std::optional<GeneralDimOptions> dim;
};

struct MenubarDescriptorOptions {
    std::optional<MenubarDescriptorStyle> style;
    std::optional<std::string> text;
    std::optional<std::string> symbol;
};

struct MenubarIndicatorOptions {
    std::optional<MenubarIndicatorStyle> style;
    std::optional<MenubarIndicatorFormat> format;
    std::optional<double> font_size;
    std::optional<char32_t> active_character;
    std::optional<char32_t> inactive_character;
};

struct MenubarOptions {
    std::optional<MenubarOrientation> orientation;
    std::optional<std::vector<std::string>> colors;
    std::optional<double> angle;
    std::optional<MenubarDescriptorOptions> descriptor;
    std::optional<MenubarIndicatorOptions> indicator;
};

struct DecorationsOptions {
    std::optional<GeneralDecorationsOptions> active;
    std::optional<GeneralDecorationsOptions> inactive;
    std::optional<bool> workspace_menu_status;
    std::optional<MenubarOptions> menu;
    std::optional<bool> workspace_popup_status;
};

// [restore]: session restore after start-up.
enum class MissingWindowsPolicy : std::uint8_t { Ignore };

struct RestoreOptions {
    std::optional<bool> enabled;
    std::optional<std::uint64_t> startup_grace_ms;
    std::optional<MissingWindowsPolicy> missing_windows;
};

// [swipe], [swipe.gesture], [swipe.scroll], [drag], [padding].
struct GestureOptions {
    std::optional<std::uint64_t> fingers_count;
    std::optional<SwipeGestureDirection> direction;
    std::optional<bool> vertical;
};

struct ScrollOptions {
    std::optional<bool> window_step;
    std::optional<ModifierMask> modifier;
    std::optional<ModifierMask> vertical_modifier;
};

struct SwipeOptions {
    std::optional<double> sensitivity;
    std::optional<double> deceleration;
    std::optional<bool> continuous;
    std::optional<bool> snap;
    std::optional<GestureOptions> gesture;
    std::optional<ScrollOptions> scroll;
};

struct DragOptions {
    std::optional<ModifierMask> modifier;
};

struct PaddingOptions {
    std::optional<std::uint16_t> top;
    std::optional<std::uint16_t> bottom;
    std::optional<std::uint16_t> left;
    std::optional<std::uint16_t> right;
};

// One resolved chord of [bindings]: "ctrl + alt - h" under window_focus_west.
struct Keybinding {
    std::string key;  // the key name as written
    KeyCode code = 0;
    ModifierMask modifiers;
    types::Command command;
    friend bool operator==(const Keybinding&, const Keybinding&) = default;
};

// "Keybinding { key: \"h\", code: 4, modifiers: 0x0c3, command: Window(Focus(West)) }"
std::string to_debug_string(const Keybinding& binding);

// A [bindings] entry's value: one chord (a string) or a list of chords.
struct BindingChords {
    enum class Form : std::uint8_t { Single, Multiple };
    Form form = Form::Single;
    std::vector<Keybinding> chords;
};

// A parsed engine TOML configuration.
struct InnerConfig {
    MainOptions options;
    std::map<std::string, BindingChords> bindings;  // by binding key ("window_focus_west")
    std::map<std::string, WindowParams> windows;    // by entry name, in name order
    std::optional<DecorationsOptions> decorations;
    std::optional<std::uint32_t> default_workspaces;
    std::optional<SwipeOptions> swipe;
    std::optional<DragOptions> drag;
    std::optional<PaddingOptions> padding;
    std::optional<RestoreOptions> restore;
};

}  // namespace korvix_engine::config
