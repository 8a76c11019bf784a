/*
 * Turns the configuration into JSON and back, mends stored shortcuts on the way in, and maps gap
 * presets to numbers. Decoding fills a fresh configuration field by field and hands back the first
 * error or the whole object, so a caller never gets a half-read one. Shortcuts take a detour
 * through the repair step, which drops unusable chords and then lets the shortcut editing code
 * complete the list. The preset functions work on gap and edge padding together.
 */
#include "app/core/settings/app_configuration.h"

#include <set>

#include "app/core/catalog/shortcut_catalog.h"
#include "app/core/catalog/shortcut_editing.h"
#include "app/core/keys/key_catalog.h"
#include "app/core/keys/key_chord.h"

namespace korvix_app::settings {

namespace json = korvix::json;

std::vector<ShortcutBinding> AppConfiguration::defaultShortcuts() {
    return catalog::ShortcutCatalog::defaultBindings();
}

// Cleans the chords inside each binding but removes no binding: one that loses all its chords goes
// on to the completing step with an empty key.
std::vector<ShortcutBinding> repairedShortcuts(std::vector<ShortcutBinding> bindings) {
    for (ShortcutBinding& binding : bindings) {
        std::vector<std::string> kept;
        // Made anew for each binding, so the same chord in two different bindings is not treated
        // as a duplicate here.
        std::set<std::string, std::less<>> identities;
        for (const std::string& text : binding.chords()) {
            auto chord = keys::KeyChord::parsing(text);
            // Text that does not parse is skipped without an error, so one bad chord does not cost
            // the user the rest of the configuration.
            if (!chord || chord->modifiers().size() > 4) continue;
            // Without a primary modifier a chord would take an ordinary key away from typing, so
            // only function keys may stand without one.
            if (!chord->hasPrimaryModifier() && !keys::KeyCatalog::functionKeys().contains(chord->key())) continue;
            // Duplicates are judged by identity and not by spelling: two texts for the same chord
            // count once, and the first one wins.
            if (!identities.insert(chord->identity()).second) continue;
            // Stores the serialized form of the chord, not the text as it was read, so the
            // spelling becomes uniform.
            kept.push_back(chord->serialized());
        }
        binding.key.clear();
        for (const std::string& chord : kept) {
            // The separator goes in only between chords: kept chords A and B give "A;B", a single
            // one gives "A", and none leaves the key empty.
            if (!binding.key.empty()) binding.key += ';';
            binding.key += chord;
        }
    }
    return catalog::ShortcutEditing::completing(std::move(bindings));
}

namespace {

// dragModifier is read as text: an unknown word is the default, not a failure.
coding::Decoded<DragModifier> readDragModifierWord(const json::Node& node) {
    auto word = coding::readString(node);
    // Only an unknown word is forgiven; a node that is not a string at all is still an error.
    if (!word) return korvix::fail(std::move(word).error());
    return coding::fromRawValue<DragModifier>(*word).value_or(DragModifier::controlCommand);
}

// The value type picks the branch at compile time: policies encode themselves, flags are stored as
// they are, and anything else must be an enumeration with a raw value. A new map type that fits
// none of these needs a branch of its own.
template <class T>
json::Value encodeConfigurationMap(const std::map<std::string, T>& map) {
    json::Object object;
    for (const auto& [key, value] : map) {
        if constexpr (std::is_same_v<T, LayoutPolicy>) {
            object.set(key, value.encode());
        } else if constexpr (std::is_same_v<T, bool>) {
            object.set(key, value);
        } else {
            object.set(key, coding::rawValue(value));
        }
    }
    return object;
}

template <class T>
json::Value encodeConfigurationArray(const std::vector<T>& items) {
    json::Array array;
    array.reserve(items.size());
    for (const T& item : items) array.push_back(item.encode());
    return array;
}

}  // namespace

coding::Decoded<AppConfiguration> AppConfiguration::decode(const json::Node& node) {
    // Checked before the fields, so a root of the wrong type is reported as such and not as
    // trouble with its first field.
    if (auto object = coding::expectObject(node); !object) return korvix::fail(std::move(object).error());
    AppConfiguration c;
    auto policies = [](const json::Node& n) { return coding::readMap(n, LayoutPolicy::decode); };
    auto axes = [](const json::Node& n) { return coding::readMap(n, coding::readEnum<LayoutAxis>); };
    auto flags = [](const json::Node& n) { return coding::readMap(n, coding::readBool); };
    auto rules = [](const json::Node& n) { return coding::readArray(n, WindowRule::decode); };
    auto bindings = [](const json::Node& n) { return coding::readArray(n, ShortcutBinding::decode); };
    // Kept apart from c.shortcuts so that a list that was read can be told from none at all; an
    // empty stored list still goes through the repair.
    std::optional<std::vector<ShortcutBinding>> storedShortcuts;

    // In declaration order, so the first unreadable field is the one reported.
    for (auto status : {
             // The braced list is evaluated in full, left to right, before the loop looks at the
             // first status. Later fields are thus read even after a failure, which does no harm
             // because c is local and is dropped on the error return.
             coding::readField(node, "axis", c.axis, coding::readEnum<LayoutAxis>),
             coding::readField(node, "layoutMode", c.layoutMode, coding::readEnum<LayoutMode>),
             coding::readField(node, "layoutSlots", c.layoutSlots, coding::readInteger),
             coding::readField(node, "displayLayouts", c.displayLayouts, policies),
             coding::readField(node, "workspaceLayouts", c.workspaceLayouts, policies),
             coding::readField(node, "gap", c.gap, coding::readNumber),
             coding::readField(node, "animationMilliseconds", c.animationMilliseconds, coding::readNumber),
             coding::readField(node, "focusFollowsMouse", c.focusFollowsMouse, coding::readBool),
             coding::readField(node, "mouseFollowsFocus", c.mouseFollowsFocus, coding::readBool),
             coding::readField(node, "centerMode", c.centerMode, coding::readEnum<CenterMode>),
             coding::readField(node, "edgePadding", c.edgePadding, coding::readNumber),
             coding::readField(node, "gestureFingers", c.gestureFingers, coding::readInteger),
             coding::readField(node, "snapToWindows", c.snapToWindows, coding::readBool),
             coding::readField(node, "dragModifier", c.dragModifier, readDragModifierWord),
             coding::readField(node, "borderColor", c.borderColor, coding::readString),
             coding::readField(node, "newWindowWidth", c.newWindowWidth, coding::readNumber),
             coding::readField(node, "focusBorder", c.focusBorder, coding::readBool),
             coding::readField(node, "dimInactive", c.dimInactive, coding::readBool),
             coding::readField(node, "modifierScroll", c.modifierScroll, coding::readBool),
             coding::readField(node, "trackpadGestures", c.trackpadGestures, coding::readBool),
             coding::readField(node, "reducedMotion", c.reducedMotion, coding::readBool),
             coding::readField(node, "enabledDisplays", c.enabledDisplays, flags),
             coding::readField(node, "displayAxes", c.displayAxes, axes),
             coding::readField(node, "workspaceAxes", c.workspaceAxes, axes),
             coding::readField(node, "rules", c.rules, rules),
             coding::readOptionalField(node, "shortcuts", storedShortcuts, bindings),
         }) {
        // status is the loop's own copy of the list element, which is why its error can be moved
        // out.
        if (!status) return korvix::fail(std::move(status).error());
    }
    // With no stored list, c.shortcuts stays as a new AppConfiguration has it, and no repair is
    // run.
    if (storedShortcuts) c.shortcuts = repairedShortcuts(std::move(*storedShortcuts));
    return c;
}

// Writes each field that decode reads, under the same key; a field added to one must be added to
// the other, or its value is lost between saving and loading. Shortcuts are written as they stand,
// since repair happens only on reading.
json::Value AppConfiguration::encode() const {
    json::Object o;
    o.set("axis", coding::rawValue(axis));
    o.set("layoutMode", coding::rawValue(layoutMode));
    o.set("layoutSlots", layoutSlots);
    o.set("displayLayouts", encodeConfigurationMap(displayLayouts));
    o.set("workspaceLayouts", encodeConfigurationMap(workspaceLayouts));
    o.set("gap", gap);
    o.set("animationMilliseconds", animationMilliseconds);
    o.set("focusFollowsMouse", focusFollowsMouse);
    o.set("mouseFollowsFocus", mouseFollowsFocus);
    o.set("centerMode", coding::rawValue(centerMode));
    o.set("edgePadding", edgePadding);
    o.set("gestureFingers", gestureFingers);
    o.set("snapToWindows", snapToWindows);
    o.set("dragModifier", coding::rawValue(dragModifier));
    o.set("borderColor", borderColor);
    o.set("newWindowWidth", newWindowWidth);
    o.set("focusBorder", focusBorder);
    o.set("dimInactive", dimInactive);
    o.set("modifierScroll", modifierScroll);
    o.set("trackpadGestures", trackpadGestures);
    o.set("reducedMotion", reducedMotion);
    o.set("enabledDisplays", encodeConfigurationMap(enabledDisplays));
    o.set("displayAxes", encodeConfigurationMap(displayAxes));
    o.set("workspaceAxes", encodeConfigurationMap(workspaceAxes));
    o.set("rules", encodeConfigurationArray(rules));
    o.set("shortcuts", encodeConfigurationArray(shortcuts));
    return o;
}

std::string_view title(GapPreset preset) {
    switch (preset) {
        case GapPreset::none: return "None";
        case GapPreset::comfortable: return "Comfortable";
        case GapPreset::roomy: return "Roomy";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so compilers can
    // warn when a new preset is not handled.
    return "";
}

double points(GapPreset preset) {
    switch (preset) {
        case GapPreset::none: return 0;
        case GapPreset::comfortable: return 12;
        case GapPreset::roomy: return 24;
    }
    return 0;
}

std::optional<GapPreset> matchingGapPreset(const AppConfiguration& configuration) {
    // A preset stands for a gap with no edge padding: gap 12 with padding 0 is comfortable, while
    // gap 12 with padding 8 matches none.
    if (configuration.edgePadding != 0) return std::nullopt;
    for (GapPreset preset : coding::allCases<GapPreset>()) {
        // Exact comparison of doubles works here because apply stores the very constants that
        // points returns; a hand-set gap of 12.5 matches no preset.
        if (configuration.gap == points(preset)) return preset;
    }
    return std::nullopt;
}

void apply(GapPreset preset, AppConfiguration& configuration) {
    configuration.gap = points(preset);
    // Without this reset an old padding would remain and matchingGapPreset would not recognise the
    // preset just applied.
    configuration.edgePadding = 0;
}

}  // namespace korvix_app::settings
