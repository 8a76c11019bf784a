/*
 * Builds the failures of the script commands by pairing an error number with a message looked up
 * through L. Several of them share eventFailed, so there only the message tells the causes apart.
 */
#include "app/core/automation/scripting_failure.h"

#include "app/core/localization/localizer.h"

namespace korvix_app::automation {

using localization::L;

// ScriptingArguments::profileSelector reuses this message under missingParameter and wrongType, so
// new wording shows up in all three failures.
ScriptingFailure ScriptingFailure::noProfile() { return {noSuchObject, L("No profile matches that name or ID.")}; }
ScriptingFailure ScriptingFailure::ambiguousProfile() {
    return {eventFailed, L("More than one profile has that name.")};
}
ScriptingFailure ScriptingFailure::notManaging() {
    return {eventFailed, L("Korvix is not managing windows right now.")};
}
// One failure covers every refused layout argument, so its text lists all the rules. The 1 to 4
// repeats the table's slot range and must change with it.
ScriptingFailure ScriptingFailure::invalidLayout() {
    return {wrongType, L("Choose Strip, Grid or Columns and 1 to 4 slots. A Space also needs a display ID.")};
}
ScriptingFailure ScriptingFailure::unknownDisplay() {
    return {noSuchObject, L("Korvix knows no display with that ID.")};
}
ScriptingFailure ScriptingFailure::unsupportedLayout() {
    return {eventFailed, L("Update Korvix to use this layout action.")};
}
ScriptingFailure ScriptingFailure::noDesk() { return {eventFailed, L("That profile has no saved desk.")}; }
ScriptingFailure ScriptingFailure::nothingApplied() { return {eventFailed, L("No work mode has been applied yet.")}; }
ScriptingFailure ScriptingFailure::hasDesk() {
    return {eventFailed, L("That profile already has a desk. Capture it from Profiles to replace it.")};
}
ScriptingFailure ScriptingFailure::noWindowsToCapture() {
    return {eventFailed, L("There are no windows to capture. Turn Korvix on and open the windows you want.")};
}

}  // namespace korvix_app::automation
