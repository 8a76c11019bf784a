/*
 * Turns facts about the engine, the permission and the layout into the texts, symbols and enabled
 * states of a settings pane. The functions keep no state between calls and work from their
 * arguments, with the wording looked up through the localizer. A running engine takes precedence
 * over the permission in both the status texts and the blocked state, so the two have to change
 * together.
 */
#include "app/core/general_pane/general_status.h"

#include "app/core/localization/localizer.h"
#include "app/core/store/app_store.h"

namespace korvix_app::general_pane {

using localization::L;
using localization::LPlural;
using store::Readiness;

// The order of the tests is the rule: running first, then the permission, then the connection. A
// connected engine that is not running and lacks the permission therefore gets the permission
// text, not "Paused".
StatusTexts statusTexts(const StatusFacts& facts) {
    const std::string off = L("Turn it on and your windows line up in a strip.");
    if (facts.running) {
        // Floating windows are not counted, and the permission is not consulted.
        if (facts.windowCount > 0) return {L("Korvix is on"), LPlural("Arranging %d windows", facts.windowCount)};
        return {L("Korvix is on"), L("No windows yet")};
    }
    switch (facts.readiness) {
        case Readiness::needsAccessibility:
            return {L("Allow Korvix to arrange your windows"),
                    L("Korvix moves and resizes windows. It reads window titles only to label tabs, and they never "
                      "leave this Mac.")};
        case Readiness::accessibilityRefused:
            return {L("macOS is holding an old permission"),
                    L("Reset it, then switch Korvix on again in Accessibility settings.")};
        // Leaves the switch so that the connection decides between paused and off.
        case Readiness::ready: break;
    }
    if (facts.connected) return {L("Paused"), off};
    return {L("Korvix is off"), off};
}

// True in just the cases where statusTexts returns one of its two permission texts.
bool showsBlockedState(bool running, Readiness readiness) { return !running && readiness != Readiness::ready; }

// Looks at the permission only; whether the engine runs is for showsBlockedState to weigh.
std::optional<BlockedAction> blockedAction(Readiness readiness) {
    switch (readiness) {
        case Readiness::needsAccessibility: return BlockedAction::grantAccess;
        case Readiness::accessibilityRefused: return BlockedAction::repair;
        case Readiness::ready: break;
    }
    return std::nullopt;
}

bool waitsForPermission(bool hostTrusted, bool enableWhenTrusted, bool onboarded) {
    // Gaining trust ends the wait at once. Without it, a user who has finished onboarding waits
    // only if enableWhenTrusted is set.
    return !hostTrusted && (enableWhenTrusted || !onboarded);
}

bool revealsAdvanced(const std::optional<std::string>& anchor) {
    if (!anchor) return false;
    // The updates row belongs to Learn, which is always open.
    if (anchor->starts_with("diagnostics.")) return *anchor != "diagnostics.updates";
    // Any other anchor, a bare "diagnostics" without the dot included, leaves the section closed.
    return *anchor == "general.restore-last-desk" || *anchor == "appearance.minimap";
}

HealthLabel accessibilityHealth(bool hostTrusted) {
    if (hostTrusted) return {L("Granted"), "checkmark.circle.fill", false};
    // The last member marks a caution and is set together with the warning symbol.
    return {L("Not granted"), "exclamationmark.triangle.fill", true};
}

HealthLabel engineHealth(bool connected, bool running) {
    // A paused engine is healthy: only a missing one is a caution.
    if (!connected) return {L("Stopped"), "exclamationmark.triangle.fill", true};
    return {running ? L("Active") : L("Paused"), "checkmark.circle.fill", false};
}

bool canPauseAndRestore(bool connected) { return connected; }

// Any operation still under way blocks a restart, and so does a running engine; a paused or
// stopped one can be restarted.
bool canRestartEngine(int busyOperations, bool running) { return busyOperations == 0 && !running; }

std::string macCheckLabel(bool hasFindings) {
    return hasFindings ? L("Worth fixing on this Mac") : L("Nothing here will get in Korvix\u2019s way.");
}

std::string conflictsText(const std::vector<std::string>& names) {
    std::string text;
    // The separator goes before a name once there is text, so "A" and "B" give "A, B" and an empty
    // list gives an empty string.
    for (const auto& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

TutorialRow tutorialRow(settings::LayoutMode mode) {
    // Every mode other than strip gets the practice row, so a mode added later would land there
    // too.
    if (mode == settings::LayoutMode::strip)
        return {"Focus, move, resize, stack and tabs, one at a time, on your own windows.", L("Start"), false};
    return {"The tutorial is for the Scroll layout. Practice Grid and Columns here instead; your windows stay where "
            "they are.",
            L("Practice"), true};
}

}  // namespace korvix_app::general_pane
