/*
 * Turns the engine's report into an application configuration by starting from a copy of the
 * preserved one and overwriting it field by field. Rules and shortcuts are rebuilt as whole lists:
 * rules follow the engine's order and borrow ids from matching kept rules, while shortcuts follow
 * the preserved order, with newly reported actions at the end.
 */
#include "app/core/engine_link/engine_configuration.h"

#include <algorithm>
#include <set>

#include "app/core/keys/key_chord.h"

namespace korvix_app::engine_link {

namespace {

// One engine chord ("ctrl + alt - h") in the application's chord text.
std::string applicationChord(std::string chord) {
    // Spaces go first, then the dash becomes a plus: "ctrl + alt - h" turns into "ctrl+alt+h",
    // which is then parsed and written in the application's own spelling. Text that does not parse
    // is kept in this altered form, not dropped.
    std::erase(chord, ' ');
    std::replace(chord.begin(), chord.end(), '-', '+');
    if (auto parsed = keys::KeyChord::parsing(chord)) return parsed->serialized();
    return chord;
}

std::string joinedChords(const EngineConfiguration::Bindings* bindings) {
    std::string key;
    if (bindings == nullptr) return key;
    for (const std::string& chord : bindings->values) {
        // Two chords give "first;second"; no chords give an empty key.
        if (!key.empty()) key += ';';
        key += applicationChord(chord);
    }
    return key;
}

settings::WindowRule foldedRule(const EngineConfiguration::Rule& rule, const std::vector<settings::WindowRule>& kept,
                                std::set<ids::Uuid>& used) {
    settings::WindowRule folded;
    folded.id = ids::Uuid::random();
    for (const auto& keptRule : kept) {
        // Identifier and title pattern must both be equal, and two absent patterns count as equal.
        // The search ends at the first such rule, whether or not its id is still free.
        if (keptRule.bundleIdentifier == rule.bundleId && keptRule.titleRegex == rule.titleRegex) {
            // A second folded rule matching the same kept rule gets an id of its own.
            if (!used.contains(keptRule.id)) folded.id = keptRule.id;
            break;
        }
    }
    used.insert(folded.id);
    folded.bundleIdentifier = rule.bundleId;
    folded.floating = rule.floating;
    folded.preferredWidth = rule.widthRatio.value_or(0.6);
    folded.index = rule.index;
    folded.grid = rule.grid;
    folded.dontFocus = rule.dontFocus;
    folded.titleRegex = rule.titleRegex;
    folded.displayId = rule.displayId;
    folded.heightRatio = rule.heightRatio;
    folded.workspace = rule.workspace;
    return folded;
}

}  // namespace

settings::AppConfiguration EngineConfiguration::appConfiguration(const settings::AppConfiguration& preserving) const {
    settings::AppConfiguration folded = preserving;
    folded.axis = axis;
    // For these four fields an absent value means the default, so a preserved value is replaced.
    // The optional fields further down keep the preserved value instead.
    folded.layoutMode = layoutMode.value_or(settings::LayoutMode::strip);
    folded.layoutSlots = layoutSlots.value_or(4);
    folded.displayLayouts = displayLayouts.value_or(std::map<std::string, settings::LayoutPolicy>{});
    folded.workspaceLayouts = workspaceLayouts.value_or(std::map<std::string, settings::LayoutPolicy>{});
    folded.gap = gap;
    // Under reduced motion the engine runs (and reports) no animation; the
    // user's own time stays for when reduced motion is off again.
    if (!reducedMotion) folded.animationMilliseconds = animationMs;
    folded.focusFollowsMouse = focusFollowsMouse;
    if (mouseFollowsFocus) folded.mouseFollowsFocus = *mouseFollowsFocus;
    if (centerMode) folded.centerMode = *centerMode;
    if (edgePadding) folded.edgePadding = *edgePadding;
    if (gestureFingers) folded.gestureFingers = *gestureFingers;
    if (snapToWindows) folded.snapToWindows = *snapToWindows;
    if (dragModifier) {
        // A modifier name that is not known leaves the preserved one in place.
        if (auto modifier = coding::fromRawValue<settings::DragModifier>(*dragModifier)) folded.dragModifier = *modifier;
    }
    if (borderColor) folded.borderColor = *borderColor;
    if (newWindowWidth) folded.newWindowWidth = *newWindowWidth;
    folded.focusBorder = borderEnabled;
    folded.dimInactive = dimInactive;
    folded.modifierScroll = modifierScroll;
    folded.trackpadGestures = trackpadGestures;
    folded.reducedMotion = reducedMotion;
    folded.displayAxes = displayAxes;
    if (workspaceAxes) folded.workspaceAxes = *workspaceAxes;

    folded.rules.clear();
    std::set<ids::Uuid> used;
    // Matches against the preserved rules, since the folded list has just been emptied.
    for (const Rule& rule : rules) folded.rules.push_back(foldedRule(rule, preserving.rules, used));

    folded.shortcuts.clear();
    std::set<std::string, std::less<>> named;
    for (const auto& binding : preserving.shortcuts) {
        named.insert(binding.action);
        // A reported action with no chords clears the key, unlike an action that is missing from
        // the report.
        const auto entry = shortcuts.find(binding.action);
        // An engine that does not report an action says nothing about its chords.
        folded.shortcuts.push_back(
            {binding.action, entry == shortcuts.end() ? binding.key : joinedChords(&entry->second)});
    }
    // Adds the actions the preserved list did not name, in the map's key order.
    for (const auto& [action, bindings] : shortcuts) {
        if (!named.contains(action)) folded.shortcuts.push_back({action, joinedChords(&bindings)});
    }
    return folded;
}

}  // namespace korvix_app::engine_link
