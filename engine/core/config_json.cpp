/*
 * Turns a configuration into JSON along two routes that share one walk. visit_config and
 * visit_rule hand out key and value pairs in a fixed order, and the callback they are given
 * decides what becomes of them. config_to_value collects the pairs in an Object, while
 * write_config_pretty streams them to a Writer, which keeps the order of the walk. A key added to
 * a visitor therefore appears in both forms at once.
 */
#include "engine/core/config_json.h"

#include "base/json/value.h"
#include "base/json/writer.h"

namespace korvix_engine::core {

namespace {

using korvix::json::Value;

// An empty optional becomes a null Value instead of being left out, so its key still shows up in
// the output.
template <class T>
Value optional_value(const std::optional<T>& field) {
    return field ? Value(*field) : Value();
}

// is_list() picks the form, not the number of chords: a list holding one chord is still written as
// an array.
Value shortcut_value(const Shortcut& shortcut) {
    if (!shortcut.is_list()) return Value(shortcut.chord());
    korvix::json::Array chords(shortcut.chords().begin(), shortcut.chords().end());
    return Value(std::move(chords));
}

// Gives one entry per key, for example {"1": {"mode": "grid", "slots": 2}}, which is the shape
// read_policy takes back.
Value policy_map_value(const LayoutPolicyMap& policies) {
    korvix::json::Object object;
    for (const auto& [key, policy] : policies) {
        korvix::json::Object entry;
        entry.set("mode", layout_mode_value(policy.mode));
        entry.set("slots", policy.slots);
        object.set(key, std::move(entry));
    }
    return object;
}

Value axis_map_value(const AxisMap& axes) {
    korvix::json::Object object;
    for (const auto& [key, axis] : axes) object.set(key, word(axis));
    return object;
}

// The rule's members in declaration order.
template <class Visit>
void visit_rule(const Rule& rule, Visit&& visit) {
    // The spellings here must match kRuleFields in the reader, which refuses unknown keys: a name
    // changed on one side alone makes written rules unreadable.
    visit("bundleId", Value(rule.bundle_id));
    visit("floating", Value(rule.floating));
    visit("widthRatio", optional_value(rule.width_ratio));
    visit("heightRatio", optional_value(rule.height_ratio));
    visit("titleRegex", optional_value(rule.title_regex));
    visit("displayId", optional_value(rule.display_id));
    visit("index", optional_value(rule.index));
    visit("grid", optional_value(rule.grid));
    visit("dontFocus", Value(rule.dont_focus));
    visit("workspace", optional_value(rule.workspace));
}

// The configuration's members in declaration order; the rules are handed over
// as they are, since their two forms differ in key order.
template <class Visit, class VisitRules>
void visit_config(const Config& c, Visit&& visit, VisitRules&& visit_rules) {
    // Config::merged reads the output of this walk back in, so these names must match
    // kConfigFields and the values must be of kinds that read_config_field accepts.
    visit("schemaVersion", Value(c.schema_version));
    visit("layoutMode", layout_mode_value(c.layout_mode));
    visit("layoutSlots", Value(c.layout_slots));
    visit("displayLayouts", policy_map_value(c.display_layouts));
    visit("workspaceLayouts", policy_map_value(c.workspace_layouts));
    visit("axis", Value(word(c.axis)));
    visit("gap", Value(c.gap));
    visit("animationMs", Value(c.animation_ms));
    visit("focusFollowsMouse", Value(c.focus_follows_mouse));
    visit("borderEnabled", Value(c.border_enabled));
    visit("dimInactive", Value(c.dim_inactive));
    visit("reducedMotion", Value(c.reduced_motion));
    visit("trackpadGestures", Value(c.trackpad_gestures));
    visit("modifierScroll", Value(c.modifier_scroll));
    visit("enabledDisplays", Value(korvix::json::Array(c.enabled_displays.begin(), c.enabled_displays.end())));
    visit("displayAxes", axis_map_value(c.display_axes));
    visit("workspaceAxes", axis_map_value(c.workspace_axes));
    visit("mouseFollowsFocus", Value(c.mouse_follows_focus));
    visit("centerMode", Value(word(c.center_mode)));
    visit("edgePadding", Value(c.edge_padding));
    visit("gestureFingers", Value(c.gesture_fingers));
    visit("snapToWindows", Value(c.snap_to_windows));
    visit("dragModifier", Value(word(c.drag_modifier)));
    visit("newWindowWidth", Value(c.new_window_width));
    visit("borderColor", Value(c.border_color));
    korvix::json::Object shortcuts;
    for (const auto& [action, shortcut] : c.shortcuts) shortcuts.set(action, shortcut_value(shortcut));
    visit("shortcuts", Value(std::move(shortcuts)));
    // Rules go through their own callback because the two routes need different nesting. An Object
    // built here would already have lost the declaration order that the document form keeps.
    visit_rules("rules", c.rules);
}

}  // namespace

Value layout_mode_value(LayoutMode mode) { return Value(word(mode)); }

Value rule_to_value(const Rule& rule) {
    korvix::json::Object object;
    visit_rule(rule, [&](std::string_view key, Value value) { object.set(std::string(key), std::move(value)); });
    return object;
}

Value config_to_value(const Config& config) {
    korvix::json::Object object;
    auto set = [&](std::string_view key, Value value) { object.set(std::string(key), std::move(value)); };
    // Rules are turned into sorted Objects one by one and stored through the same set callback as
    // the other members.
    visit_config(config, set, [&](std::string_view key, const std::vector<Rule>& rules) {
        korvix::json::Array array;
        array.reserve(rules.size());
        for (const Rule& rule : rules) array.push_back(rule_to_value(rule));
        set(key, Value(std::move(array)));
    });
    return object;
}

void write_config_pretty(const Config& config, korvix::json::Writer& writer) {
    // Serves both the configuration's members and those of a rule, since each pair is a key
    // followed by its value at the writer's current depth.
    auto write = [&](std::string_view key, const Value& value) {
        writer.key(key);
        writer.value(value);
    };
    writer.begin_object();
    visit_config(config, write, [&](std::string_view key, const std::vector<Rule>& rules) {
        writer.key(key);
        writer.begin_array();
        for (const Rule& rule : rules) {
            // The rule is streamed member by member; going through rule_to_value would sort its
            // keys.
            writer.begin_object();
            visit_rule(rule, write);
            writer.end_object();
        }
        writer.end_array();
    });
    writer.end_object();
}

// Text is appended to the string through the sink as the walk proceeds, with no Value built for
// the whole configuration.
std::string config_to_pretty_json(const Config& config) {
    std::string out;
    korvix::json::StringSink sink(out);
    korvix::json::Writer writer(sink, korvix::json::Layout::Indented);
    write_config_pretty(config, writer);
    return out;
}

std::string shortcut_to_json(const Shortcut& shortcut) { return korvix::json::to_compact(shortcut_value(shortcut)); }

}  // namespace korvix_engine::core
