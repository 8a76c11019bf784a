// Reading a configuration document: the typed reading of each key, migration
// from schema 1, the search for the key to blame when reading fails, and the
// shallow merge of a patch.

#include <array>

#include "engine/core/config.h"
#include "engine/core/config_json.h"
#include "base/json/decode.h"
#include "base/json/messages.h"
#include "base/json/reader.h"

namespace korvix_engine::core {

namespace {

using korvix::json::DecodeStatus;
using korvix::json::Node;

// A name's position is the field number that read_config_field switches on: "gap" stands at index
// 6 and is handled by case 6. Inserting or moving a name means renumbering the cases as well, or
// values are stored in the wrong member.
constexpr std::array<std::string_view, 27> kConfigFields = {
    "schemaVersion", "layoutMode",       "layoutSlots",      "displayLayouts",  "workspaceLayouts",
    "axis",          "gap",              "animationMs",      "focusFollowsMouse", "borderEnabled",
    "dimInactive",   "reducedMotion",    "trackpadGestures", "modifierScroll",  "enabledDisplays",
    "displayAxes",   "workspaceAxes",    "mouseFollowsFocus", "centerMode",     "edgePadding",
    "gestureFingers", "snapToWindows",   "dragModifier",     "newWindowWidth",  "borderColor",
    "shortcuts",     "rules"};
// Positions are the case numbers in read_rule, so "displayId" at index 5 goes with case 5, and the
// last name, "workspace", is taken by the default branch.
constexpr std::array<std::string_view, 10> kRuleFields = {
    "bundleId", "floating", "widthRatio", "heightRatio", "titleRegex",
    "displayId", "index",   "grid",       "dontFocus",   "workspace"};
constexpr std::array<std::string_view, 2> kPolicyFields = {"mode", "slots"};

// Unknown keys are refused in all three shapes, so a misspelt setting is reported instead of being
// silently dropped. blame() gives such a key its own wording.
constexpr korvix::json::RecordShape kConfigShape{"Config", kConfigFields, 0, 0, korvix::json::UnknownFields::Refuse};
constexpr korvix::json::RecordShape kRuleShape{"Rule", kRuleFields, 0b1, 1, korvix::json::UnknownFields::Refuse};
constexpr korvix::json::RecordShape kPolicyShape{"LayoutPolicy", kPolicyFields, 0b11, 2,
                                         korvix::json::UnknownFields::Refuse};

// Four words stand for three modes. The order must stay parallel to the value list given to
// read_layout_mode below, because only the index links the two.
constexpr std::array<std::string_view, 4> kLayoutModeWords = {"scroll", "strip", "grid", "columns"};
constexpr std::array<std::string_view, 2> kAxisWords = {"horizontal", "vertical"};
constexpr std::array<std::string_view, 3> kCenterModeWords = {"never", "overflow", "always"};
constexpr std::array<std::string_view, 4> kDragModifierWords = {"off", "ctrlCmd", "altCmd", "ctrlAlt"};

// Stores a successfully read value into its field, or passes the fault on.
template <class T, class Read>
DecodeStatus store(T& field, const Node& node, Read&& read) {
    // The field is assigned only after the read succeeded, so a fault leaves its old value in
    // place.
    auto value = read(node);
    if (!value) return korvix::fail(std::move(value).error());
    field = static_cast<T>(std::move(*value));
    return {};
}

// Pairs a word list with an equally long value list and looks up the value by the word's index:
// "grid" is index 2 in kLayoutModeWords and yields LayoutMode::Grid. The shared N makes a length
// mismatch a compile error. The words are captured by reference, so they must outlive the reader,
// as the namespace constants do; the values are copied into it.
template <class Enum, std::size_t N>
auto word_reader(const std::array<std::string_view, N>& words, std::array<Enum, N> values) {
    return [&words, values](const Node& node) -> korvix::json::Decoded<Enum> {
        auto index = korvix::json::read_word(node, words);
        if (!index) return korvix::fail(std::move(index).error());
        return values[*index];
    };
}

// "scroll" and "strip" both become LayoutMode::Strip, so a document that says "scroll" is written
// back with "strip".
const auto read_layout_mode = word_reader<LayoutMode>(
    kLayoutModeWords, {LayoutMode::Strip, LayoutMode::Strip, LayoutMode::Grid, LayoutMode::Columns});
const auto read_axis = word_reader<LayoutAxis>(kAxisWords, {LayoutAxis::Horizontal, LayoutAxis::Vertical});
const auto read_center_mode = word_reader<CenterMode>(
    kCenterModeWords, {CenterMode::Never, CenterMode::Overflow, CenterMode::Always});
const auto read_drag_modifier = word_reader<DragModifier>(
    kDragModifierWords,
    {DragModifier::Off, DragModifier::CtrlCmd, DragModifier::AltCmd, DragModifier::CtrlAlt});

// Checks form only: a slots value of 9 fits read_u8 and passes here, and Config::validate refuses
// it later.
korvix::json::Decoded<LayoutPolicy> read_policy(const Node& node) {
    LayoutPolicy policy;
    auto status = korvix::json::read_record(node, kPolicyShape, [&](std::size_t field, const Node& value) {
        return field == 0 ? store(policy.mode, value, read_layout_mode)
                          : store(policy.slots, value, korvix::json::read_u8);
    });
    if (!status) return korvix::fail(std::move(status).error());
    return policy;
}

korvix::json::Decoded<Rule> read_rule(const Node& node) {
    Rule rule;
    // Wraps a plain reader in read_optional to suit the std::optional members. The reader is
    // captured by value because the wrapper is returned and outlives this lambda's parameter.
    auto optional = [](auto read) {
        return [read](const Node& value) { return korvix::json::read_optional(value, read); };
    };
    auto status = korvix::json::read_record(node, kRuleShape, [&](std::size_t field, const Node& value) -> DecodeStatus {
        switch (field) {
            case 0: return store(rule.bundle_id, value, korvix::json::read_string);
            case 1: return store(rule.floating, value, korvix::json::read_bool);
            case 2: return store(rule.width_ratio, value, optional(korvix::json::read_f64));
            case 3: return store(rule.height_ratio, value, optional(korvix::json::read_f64));
            case 4: return store(rule.title_regex, value, optional(korvix::json::read_string));
            case 5: return store(rule.display_id, value, optional(korvix::json::read_u32));
            case 6: return store(rule.index, value, optional(korvix::json::read_u16));
            case 7: return store(rule.grid, value, optional(korvix::json::read_string));
            case 8: return store(rule.dont_focus, value, korvix::json::read_bool);
            // Takes index 9, "workspace", the one name left over. A name appended to kRuleFields
            // would land here too unless it gets its own case.
            default: return store(rule.workspace, value, optional(korvix::json::read_u8));
        }
    });
    if (!status) return korvix::fail(std::move(status).error());
    return rule;
}

// Replaces the map as a whole: entries the field held before, defaults included, are gone once the
// node proves to be an object. A bad entry stops the loop with the map partly filled, which does
// no harm because read_config then drops the Config it belongs to.
template <class Map, class Read>
DecodeStatus read_map(Map& map, const Node& node, Read&& read) {
    if (!node.is_object()) return korvix::fail(korvix::json::invalid_type(node, "a map"));
    map.clear();
    for (const korvix::json::NodeMember& member : node.members) {
        auto value = read(member.value);
        if (!value) return korvix::fail(std::move(value).error());
        // If a key comes twice, the later value wins.
        map.insert_or_assign(member.key, std::move(*value));
    }
    return {};
}

// Works like read_map: the old items are replaced, and the first bad item ends the read with its
// own fault.
template <class Item, class Read>
DecodeStatus read_list(std::vector<Item>& list, const Node& node, Read&& read) {
    if (!node.is_array()) return korvix::fail(korvix::json::invalid_type(node, "a sequence"));
    list.clear();
    list.reserve(node.items.size());
    for (const Node& item : node.items) {
        auto value = read(item);
        if (!value) return korvix::fail(std::move(value).error());
        list.push_back(std::move(*value));
    }
    return {};
}

// Accepts one string or an array made up of strings. An empty array also passes, as a shortcut
// with no chords.
korvix::json::Decoded<Shortcut> read_shortcut(const Node& node) {
    if (node.is_string()) return Shortcut(node.text);
    if (node.is_array()) {
        std::vector<std::string> chords;
        chords.reserve(node.items.size());
        for (const Node& item : node.items) {
            // Stopping early leaves fewer chords than items, which the size comparison below
            // detects: ["a", 3] gives one chord for two items and ends in the error.
            if (!item.is_string()) break;
            chords.push_back(item.text);
        }
        if (chords.size() == node.items.size()) return Shortcut(std::move(chords));
    }
    // The fault points at the whole shortcut, not at the item that was not a string.
    return korvix::fail(korvix::json::Error{"data did not match any variant of untagged enum Shortcut", node.position});
}

// The numbers are positions in kConfigFields. Scalars go through store, while maps and lists use
// read_map and read_list, which fill the member in place.
DecodeStatus read_config_field(Config& c, std::size_t field, const Node& value) {
    switch (field) {
        case 0: return store(c.schema_version, value, korvix::json::read_u32);
        case 1: return store(c.layout_mode, value, read_layout_mode);
        case 2: return store(c.layout_slots, value, korvix::json::read_u8);
        case 3: return read_map(c.display_layouts, value, read_policy);
        case 4: return read_map(c.workspace_layouts, value, read_policy);
        case 5: return store(c.axis, value, read_axis);
        case 6: return store(c.gap, value, korvix::json::read_u16);
        case 7: return store(c.animation_ms, value, korvix::json::read_u16);
        case 8: return store(c.focus_follows_mouse, value, korvix::json::read_bool);
        case 9: return store(c.border_enabled, value, korvix::json::read_bool);
        case 10: return store(c.dim_inactive, value, korvix::json::read_bool);
        case 11: return store(c.reduced_motion, value, korvix::json::read_bool);
        case 12: return store(c.trackpad_gestures, value, korvix::json::read_bool);
        case 13: return store(c.modifier_scroll, value, korvix::json::read_bool);
        case 14: return read_list(c.enabled_displays, value, korvix::json::read_u32);
        case 15: return read_map(c.display_axes, value, read_axis);
        case 16: return read_map(c.workspace_axes, value, read_axis);
        case 17: return store(c.mouse_follows_focus, value, korvix::json::read_bool);
        case 18: return store(c.center_mode, value, read_center_mode);
        case 19: return store(c.edge_padding, value, korvix::json::read_u16);
        case 20: return store(c.gesture_fingers, value, korvix::json::read_u8);
        case 21: return store(c.snap_to_windows, value, korvix::json::read_bool);
        case 22: return store(c.drag_modifier, value, read_drag_modifier);
        case 23: return store(c.new_window_width, value, korvix::json::read_f64);
        case 24: return store(c.border_color, value, korvix::json::read_string);
        case 25: return read_map(c.shortcuts, value, read_shortcut);
        // Takes index 26, "rules", the last name in kConfigFields. A name appended after it needs
        // its own case, or its value would be read as a list of rules.
        default: return read_list(c.rules, value, read_rule);
    }
}

// Starts from a default-constructed Config and overwrites the members read_record hands over, so a
// short document is filled up with defaults. blame() relies on this when it reads documents
// holding a single key.
korvix::json::Decoded<Config> read_config(const Node& node) {
    Config config;
    auto status = korvix::json::read_record(node, kConfigShape, [&](std::size_t field, const Node& value) {
        return read_config_field(config, field, value);
    });
    if (!status) return korvix::fail(std::move(status).error());
    return config;
}

// When the whole document fails, the first key in byte order that fails on its
// own names the fault.
std::string blame(const Node& document, const std::string& whole_message) {
    // Each member is read again by itself, which costs a second pass but is done only after a
    // failure.
    for (const korvix::json::NodeMember& member : document.members) {
        // Rules are tried one by one so that the message can carry the index: a fault in the
        // second rule begins with "rules[1]: ". If they all read well, the loop goes on to the
        // general test below.
        if (member.key == "rules" && member.value.is_array()) {
            for (std::size_t i = 0; i < member.value.items.size(); ++i) {
                auto rule = read_rule(member.value.items[i]);
                if (!rule) return "rules[" + std::to_string(i) + "]: " + rule.error().text();
            }
        }
        // Wrapping the member in an object of its own sends it through the same shape and field
        // readers as the full document, so the fault found is the one a full read would meet at
        // that key.
        Node alone;
        alone.kind = Node::Kind::Object;
        alone.members.push_back(member);
        auto config = read_config(alone);
        if (config) continue;
        std::string message = config.error().text();
        std::string key = korvix::json::quote_for_message(member.key);
        // The test depends on the wording the JSON decoder uses for a refused key; if that text
        // changes, this falls back to the plain form below.
        if (message.starts_with("unknown field")) return key + ": unknown setting (" + message + ")";
        return key + ": " + message;
    }
    // Reached when no member fails by itself, leaving the message of the full read as the best
    // account.
    return "configuration: " + whole_message;
}

}  // namespace

// Takes the value by copy or move because the migration edits it. Only the form is checked here;
// ranges are left to validate(), which parse and merged call afterwards.
korvix::Result<Config> Config::from_value(korvix::json::Value value) {
    if (!value.is_object()) return korvix::fail("configuration: must be a JSON object");
    korvix::json::Value* version = value.as_object().find("schemaVersion");
    // Migration from schema 1 changes nothing but the number. Other versions, such as 3, are read
    // as they are and refused later by validate().
    if (version && version->kind() == korvix::json::Value::Kind::Unsigned && version->as_unsigned() == 1) {
        *version = korvix::json::Value(2);
    }
    // Objects of a Value iterate in byte order, so the blame walk below takes
    // the keys in that order too.
    Node document = korvix::json::to_node(value);
    auto config = read_config(document);
    if (config) return std::move(*config);
    return korvix::fail(blame(document, config.error().text()));
}

// Faults surface in stages: JSON syntax first, then types and keys, then ranges. A document with a
// syntax error and a bad gap reports only the syntax error.
korvix::Result<Config> Config::parse(std::string_view text) {
    auto value = korvix::json::parse_value(text);
    if (!value) return korvix::fail("configuration: not valid JSON (" + value.error().text() + ")");
    auto config = from_value(std::move(*value));
    if (!config) return config;
    if (auto valid = config->validate(); !valid) return korvix::fail(valid.error());
    return config;
}

// Builds a new Config and leaves this one unchanged, so a refused patch has no effect. The result
// passes through the same reading and validation as a parsed document.
korvix::Result<Config> Config::merged(const korvix::json::Value& patch) const {
    korvix::json::Value document = config_to_value(*this);
    if (!patch.is_object()) return korvix::fail("Configuration must be a JSON object");
    // Top-level keys are replaced whole, not merged deeper: a patch with "displayAxes" holding one
    // display drops the other displays' entries, while {"gap": 8} leaves all other settings alone.
    // An unknown key is also set here and then refused by from_value.
    for (const auto& [key, value] : patch.as_object()) document.as_object().set(key, value);
    auto config = from_value(std::move(document));
    if (!config) return config;
    if (auto valid = config->validate(); !valid) return korvix::fail(valid.error());
    return config;
}

}  // namespace korvix_engine::core
