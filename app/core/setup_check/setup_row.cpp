/*
 * Maps a finding and the recorded outcomes to the localised text and state of its row. Fixed wins
 * over working and returns early, so a fixed row carries neither detail nor failure. Outcomes are
 * looked up by the kind's raw value.
 */
#include "app/core/setup_check/setup_row.h"

#include "app/core/localization/localizer.h"
#include "app/core/localization/safe_format.h"

namespace korvix_app::setup_check {

using localization::L;

namespace {

// Translates first and fills in the argument afterwards, so the lookup uses the key with its "%@"
// still in it: "Quit %@" is looked up, never "Quit Moom".
std::string filled(const std::string& text, const std::optional<std::string>& argument) {
    const std::string localized = L(text);
    return argument ? localization::formatText(localized, *argument) : localized;
}

}  // namespace

SetupRow SetupRow::of(const SetupFinding& finding, const SetupOutcomes& outcomes) {
    const std::string key(SetupFinding::rawValue(finding.kind));
    SetupRow row;
    row.title = L(finding.title);
    if (outcomes.isFixed(finding.kind)) {
        row.form = SetupRowForm::fixed;
        row.undoable = outcomes.undo.contains(key);
        return row;
    }
    row.form = outcomes.working.contains(key) ? SetupRowForm::working : SetupRowForm::open;
    // A rival tool's detail is the names found: data, not a text to look up.
    row.detail = finding.kind == SetupFinding::Kind::competitor
                     ? finding.detail + ". " + L("Pause them before enabling Korvix.")
                     : L(finding.detail);
    // A failure can show beside an open or a working form.
    if (const auto failed = outcomes.failed.find(key); failed != outcomes.failed.end()) row.failure = failed->second;
    return row;
}

std::string fixTitle(const SetupFix& fix) { return filled(fix.title, fix.titleArgument); }

std::optional<std::string> fixConfirmation(const SetupFix& fix) {
    if (!fix.confirmation) return std::nullopt;
    return filled(*fix.confirmation, fix.titleArgument);
}

}  // namespace korvix_app::setup_check
