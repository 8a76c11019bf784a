#pragma once
// The engine's configuration document (schema version 2), as the menu-bar
// application writes it into engine-config.json. A plain value, replaced whole:
// read and merged in config_reader.cpp, checked in config_validation.cpp,
// written in config_json.h.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "engine/core/config_enums.h"
#include "engine/core/key_codes.h"
#include "engine/core/shortcut.h"
#include "engine/core/shortcut_table.h"

namespace korvix::json {
class Value;
}

namespace korvix_engine::core {

// One layout choice for a display or a workspace.
struct LayoutPolicy {
    LayoutMode mode = LayoutMode::Strip;
    std::uint8_t slots = 4;  // 1 to 4 is enforced by validation
    friend bool operator==(const LayoutPolicy&, const LayoutPolicy&) = default;
};

// One window rule. Fields in declaration order, which is the written order.
struct Rule {
    std::string bundle_id;
    bool floating = false;
    std::optional<double> width_ratio;
    std::optional<double> height_ratio;
    std::optional<std::string> title_regex;
    std::optional<std::uint32_t> display_id;
    std::optional<std::uint16_t> index;
    std::optional<std::string> grid;  // "c:r:x:y:w:h" cells of a floating window
    bool dont_focus = false;
    std::optional<std::uint8_t> workspace;  // virtual workspace 1 to 9
    friend bool operator==(const Rule&, const Rule&) = default;
};

// Maps ordered by key in byte order: per display ("<displayId>") or per
// workspace ("<displayId>:<spaceId>").
using LayoutPolicyMap = std::map<std::string, LayoutPolicy, std::less<>>;
using AxisMap = std::map<std::string, LayoutAxis, std::less<>>;

struct Config {
    // Fields in declaration order, which is the key order of the document.
    // Every initialiser is the default of a missing key.
    std::uint32_t schema_version = 2;
    LayoutMode layout_mode = LayoutMode::Strip;
    std::uint8_t layout_slots = 4;
    LayoutPolicyMap display_layouts;
    LayoutPolicyMap workspace_layouts;
    LayoutAxis axis = LayoutAxis::Horizontal;
    std::uint16_t gap = 12;
    std::uint16_t animation_ms = 180;
    bool focus_follows_mouse = false;
    bool border_enabled = true;
    bool dim_inactive = false;
    bool reduced_motion = false;
    bool trackpad_gestures = false;
    bool modifier_scroll = true;
    std::vector<std::uint32_t> enabled_displays;  // empty: every display
    AxisMap display_axes;
    AxisMap workspace_axes;
    bool mouse_follows_focus = false;
    CenterMode center_mode = CenterMode::Overflow;
    std::uint16_t edge_padding = 0;
    std::uint8_t gesture_fingers = 3;
    bool snap_to_windows = true;
    DragModifier drag_modifier = DragModifier::CtrlCmd;
    double new_window_width = 0.667;
    std::string border_color = "#9CD7B5";
    ShortcutMap shortcuts = default_shortcuts();
    std::vector<Rule> rules;

    // Every field at its default, with a fresh copy of the built-in shortcuts.
    static Config default_config() { return Config{}; }

    // The configuration file's text: read (a repeated key: the later value
    // counts), migrated, then validated. Fails with one line naming the fault.
    static korvix::Result<Config> parse(std::string_view text);
    // A JSON value read into a configuration, migrated but not range-checked.
    static korvix::Result<Config> from_value(korvix::json::Value value);
    // This configuration with the patch's top-level keys put in place of its
    // own, read and validated. This configuration is never changed.
    korvix::Result<Config> merged(const korvix::json::Value& patch) const;

    // The first fault of range, key form, count, pattern or chord, or success.
    // Keys are resolved through `keymap` (the keyboard layout in force) where
    // it gives them, so two spellings of one key are refused on that layout.
    korvix::Status validate(std::span<const config::KeymapEntry> keymap = {}) const;

    // How the rest of the engine resolves per-display and per-workspace
    // settings; keys are looked up in plain decimal only.
    bool display_enabled(std::uint32_t display) const;
    LayoutAxis axis_for_display(std::uint32_t display) const;
    LayoutAxis axis_for_workspace(std::uint32_t display, std::uint64_t space) const;
    LayoutPolicy layout_for_workspace(std::uint32_t display, std::uint64_t space) const;

    friend bool operator==(const Config&, const Config&) = default;
};

// The key of one workspace in the per-workspace maps: "<displayId>:<spaceId>".
std::string workspace_key(std::uint32_t display, std::uint64_t space);

// The check of one rule, with its position for the message ("rules[<index>]").
korvix::Status rule_validate(std::size_t index, const Rule& rule);

// "#RRGGBB": seven bytes, "#" and six hexadecimal digits of either case.
bool is_hex_color(std::string_view text);

// One line out of a pattern compiler's (possibly multi-line) error text.
std::string regex_error_summary(std::string_view error);

}  // namespace korvix_engine::core
