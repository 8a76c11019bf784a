/*
 * Turns a core::Config into engine TOML and hands the text out only if the engine's own reader
 * accepts it. The config is validated first, then the options, the bindings and the window rules
 * are appended to one string in that order, and the result is parsed. If parsing fails, the
 * bindings are tried one by one to find a shortcut to name in the message. Validation and every
 * parse use the same captured keyboard layout, so a layout change midway cannot make them
 * disagree.
 */
#include "engine/formats/toml_renderer.h"

#include <algorithm>
#include <charconv>

#include "base/json/writer.h"
#include "engine/core/keyboard_layout.h"
#include "engine/formats/option_loading.h"

namespace korvix_engine::formats {
namespace {

using core::Config;
using core::LayoutAxis;

std::string_view boolean(bool value) { return value ? "true" : "false"; }

// Turns a duration into a speed, so longer animations give smaller numbers: 200 ms becomes 4600 /
// 200 = 23. A duration of 0 has to be caught before the division and shares the very high speed
// used for reduced motion.
double animation_speed(const Config& config) {
    if (config.reduced_motion || config.animation_ms == 0) return 1000000;
    return 4600.0 / config.animation_ms;
}

// The text has a single vertical flag for gestures, so one vertical display or workspace is enough
// to set it, even when the main axis is not vertical.
bool vertical_somewhere(const Config& config) {
    const auto vertical = [](const auto& entry) { return entry.second == LayoutAxis::Vertical; };
    return config.axis == LayoutAxis::Vertical || std::any_of(config.display_axes.begin(), config.display_axes.end(), vertical) ||
           std::any_of(config.workspace_axes.begin(), config.workspace_axes.end(), vertical);
}

// An empty result tells append_options to leave out the [drag] table altogether.
std::string_view drag_modifier_words(core::DragModifier modifier) {
    switch (modifier) {
        case core::DragModifier::Off: return {};
        case core::DragModifier::CtrlCmd: return "ctrl + cmd";
        case core::DragModifier::AltCmd: return "alt + cmd";
        case core::DragModifier::CtrlAlt: return "ctrl + alt";
    }
    return {};
}

// "window_focus_west = \"ctrl + alt - h\"", or nothing for an action that is
// unbound or names no command.
std::optional<std::string> binding_line(const std::string& action, const core::Shortcut& shortcut) {
    const std::optional<std::string_view> command = core::command_for_shortcut(action);
    if (!command || shortcut.is_empty()) return std::nullopt;
    std::string line(*command);
    // Command names are separated by spaces, which a bare TOML key cannot contain.
    std::replace(line.begin(), line.end(), ' ', '_');
    line += " = ";
    if (shortcut.is_list()) {
        line += '[';
        for (std::size_t i = 0; i < shortcut.chords().size(); ++i) {
            if (i > 0) line += ',';
            line += toml_string(shortcut.chords()[i]);
        }
        line += ']';
    } else {
        line += toml_string(shortcut.chord());
    }
    return line + "\n";
}

void append_options(std::string& out, const Config& config) {
    // An edge padding of 0 means "use the gap": with a gap of 8 all four edges get 8, so the edges
    // are 0 only when both settings are.
    const std::string edge = std::to_string(config.edge_padding != 0 ? config.edge_padding : config.gap);
    const int fingers = config.trackpad_gestures ? config.gesture_fingers : 0;
    out += "[options]\n";
    out += "focus_follows_mouse = " + std::string(boolean(config.focus_follows_mouse)) + "\n";
    out += "mouse_follows_focus = " + std::string(boolean(config.mouse_follows_focus)) + "\n";
    out += "animation_speed = " + toml_float(animation_speed(config)) + "\n";
    out += "sliver_width = 10\n";
    out += "center_mode = \"" + std::string(core::word(config.center_mode)) + "\"\n";
    out += "window_resize_cycle = false\n";
    out += "new_window_width_ratio = " + toml_float(config.new_window_width) + "\n";
    out += "\n[padding]\n";
    out += "top = " + edge + "\nright = " + edge + "\nbottom = " + edge + "\nleft = " + edge + "\n";
    out += "\n[decorations]\n";
    // These two keys must stay above the subtable headers that follow, because a TOML key belongs
    // to the nearest header before it.
    out += "workspace_menu_status = false\n";
    out += "workspace_popup_status = false\n";
    out += "[decorations.active.border]\n";
    out += "enabled = " + std::string(boolean(config.border_enabled)) + "\n";
    out += "color = \"" + config.border_color + "\"\n";  // validation made it "#RRGGBB"
    out += "width = 2.0\n";
    out += "[decorations.inactive.dim]\n";
    out += "opacity = " + toml_float(config.dim_inactive ? 0.12 : 0.0) + "\n";
    out += config.dim_inactive ? "color = \"#000000\"\n" : "\n";
    out += "\n[swipe]\n";
    out += "snap = " + std::string(boolean(config.snap_to_windows)) + "\n";
    out += "[swipe.gesture]\n";
    out += "fingers_count = " + std::to_string(fingers) + "\n";
    out += "vertical = " + std::string(boolean(config.trackpad_gestures && vertical_somewhere(config))) + "\n";
    out += "[swipe.scroll]\n";
    // A modifier is written in either case; switching modifier_scroll off only replaces the
    // two-key combination with all four keys.
    out += "modifier = \"" + std::string(config.modifier_scroll ? "ctrl + alt" : "ctrl + alt + cmd + shift") + "\"\n";
    out += "window_step = false\n";
    if (const std::string_view drag = drag_modifier_words(config.drag_modifier); !drag.empty()) {
        out += "[drag]\nmodifier = \"" + std::string(drag) + "\"\n";
    }
    out += "\n[bindings]\n";
}

void append_windows(std::string& out, const Config& config) {
    // Two neighbouring windows add up to the full gap. The halving rounds down, so a gap of 9
    // gives 4 on each side.
    const std::string half_gap = std::to_string(config.gap / 2);
    out += "\n[windows.default]\ntitle = \".*\"\n";
    out += "horizontal_padding = " + half_gap + "\nvertical_padding = " + half_gap + "\n";
    char number[24];
    for (std::size_t i = 0; i < config.rules.size(); ++i) {
        const core::Rule& rule = config.rules[i];
        // Zero padding keeps the table names in rule order even when they are sorted as text:
        // rule002 comes before rule010. This holds for the first 1000 rules.
        std::snprintf(number, sizeof number, "%03zu", i);
        out += "\n[windows.rule" + std::string(number) + "]\n";
        // A rule without a title pattern gets one that accepts any title, which leaves the choice
        // to its bundle id.
        out += "title = " + (rule.title_regex ? toml_string(*rule.title_regex) : std::string("\".*\"")) + "\n";
        out += "bundle_id = " + toml_string(rule.bundle_id) + "\n";
        out += "floating = " + std::string(boolean(rule.floating)) + "\n";
        if (rule.index) out += "index = " + std::to_string(*rule.index) + "\n";
        if (rule.grid) out += "grid = " + toml_string(*rule.grid) + "\n";
        out += "dont_focus = " + std::string(boolean(rule.dont_focus)) + "\n";
        if (rule.width_ratio) out += "width = " + toml_float(*rule.width_ratio) + "\n";
    }
}

// The first shortcut whose binding line alone does not read back, named with
// the reader's reason; else the whole text's failure.
std::string culprit_message(const Config& config, const core::EngineError& whole,
                            config::KeyboardLayoutService& layouts) {
    // Each shortcut is parsed in a document of its own, so a fault that needs two bindings
    // together, or one in another table, is not found here and ends in the general message.
    for (const auto& [action, shortcut] : config.shortcuts) {
        if (!core::command_for_shortcut(action)) continue;
        auto alone = config::parse_config_toml_text("[bindings]\n" + binding_line(action, shortcut).value_or(""), layouts);
        if (alone) continue;
        const std::string reason = alone.error().display();
        constexpr std::string_view kPrefix = "Invalid configuration: ";
        // The prefix is stripped as often as it repeats. The view points into reason, which must
        // live until the message is built.
        std::string_view rest = reason;
        while (rest.starts_with(kPrefix)) rest.remove_prefix(kPrefix.size());
        return "shortcuts." + action + ": " + std::string(rest);
    }
    return "configuration: " + whole.display();
}

}  // namespace

std::string toml_string(std::string_view text) {
    const std::string quoted = korvix::json::quote(text);
    if (quoted.find('\x7f') == std::string::npos) return quoted;
    // 0x7F is never part of a longer UTF-8 sequence, so bytes can be replaced.
    std::string out;
    // A replaced byte grows from one to six, so the spare 8 covers one replacement; with more, the
    // string simply grows.
    out.reserve(quoted.size() + 8);
    for (char c : quoted) {
        if (c == '\x7f') out += "\\u007f";
        else out += c;
    }
    return out;
}

std::string toml_float(double value) {
    char buffer[400];  // the longest fixed form of a double fits
    // Leaving out a precision selects the shortest digits that read back exactly. No terminator is
    // written, so the string is built from the end pointer. Whole values come out as TOML
    // integers, which read_f64 accepts.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr;
    return std::string(buffer, end);
}

// Runs the full render and read back and keeps just the text, so both entry points refuse the same
// configs.
korvix::Result<std::string> render_upstream_config(const Config& config, config::KeyboardLayoutService& layouts) {
    auto rendered = render_and_read_upstream_config(config, layouts);
    if (!rendered) return korvix::fail(std::move(rendered).error());
    return std::move(rendered->text);
}

korvix::Result<RenderedConfig> render_and_read_upstream_config(const Config& config,
                                                               config::KeyboardLayoutService& layouts) {
    // The layout in force, read once: the check that refuses two spellings of
    // one key and the bindings read back resolve keys through the same keymap.
    // An unreadable layout leaves the fixed tables alone (the read back logs it).
    config::FixedKeyboardLayoutService in_force(layouts.current_layout());
    const config::VirtualKeymap keymap = config::generate_virtual_keymap(in_force).value_or(config::VirtualKeymap{});
    // This must run before append_options, which puts border_color between quotes without escaping
    // it and relies on the check for its form.
    if (korvix::Status valid = config.validate(keymap); !valid) return korvix::fail(valid.error());

    std::string text;
    text.reserve(4096);
    append_options(text, config);
    // These lines belong to the [bindings] header that append_options leaves open at its end, so
    // nothing may be appended between the two, and append_windows, which opens new tables, has to
    // come afterwards.
    for (const auto& [action, shortcut] : config.shortcuts) {
        if (std::optional<std::string> line = binding_line(action, shortcut)) text += *line;
    }
    append_windows(text, config);

    auto read_back = config::parse_config_toml_text(text, in_force);
    if (read_back) return RenderedConfig{std::move(text), std::move(*read_back)};
    return korvix::fail(culprit_message(config, read_back.error(), in_force));
}

}  // namespace korvix_engine::formats
