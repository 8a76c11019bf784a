/*
 * Runs the script commands against the store. performScriptCommand picks the command and has its
 * arguments converted; the layout commands then go through dispatchLayout, the profile and desk
 * commands through a method that calls the store and translates its outcome. Internally a Result
 * carries either a text or a failure, and asScriptResult turns it into the variant the script side
 * receives. The store pointer may be null, so each path tests it before use.
 */
#include "app/core/automation/scripting_bridge.h"

#include <cstdint>
#include <utility>

#include "app/core/automation/scripting_arguments.h"

namespace korvix_app::automation {

namespace {

using Outcome = korvix::Result<std::string, ScriptingFailure>;

// The store's own refusals that every profile outcome shares.
template <class Variant>
std::optional<ScriptingFailure> sharedProfileFailure(const Variant& value) {
    // std::holds_alternative compiles only for a type that occurs exactly once in the variant, so
    // each outcome passed in must have all three of these alternatives.
    if (std::holds_alternative<profiles::ProfileOutcomeNotFound>(value)) return ScriptingFailure::noProfile();
    if (std::holds_alternative<profiles::ProfileOutcomeAmbiguous>(value)) return ScriptingFailure::ambiguousProfile();
    if (std::holds_alternative<profiles::ProfileOutcomeUnavailable>(value)) return ScriptingFailure::notManaging();
    // No shared refusal is not yet a success: the caller still has to test the refusals of its own
    // outcome type.
    return std::nullopt;
}

// Uses find so that a missing key adds nothing to the map. It becomes nullopt, which isGiven
// treats like the script's null.
ScriptingBridge::Value scriptArgument(const std::map<std::string, ScriptValue>& arguments, const char* key) {
    auto found = arguments.find(key);
    if (found == arguments.end()) return std::nullopt;
    return found->second;
}

// Moves whichever side the outcome holds into the variant: the error becomes its ScriptingFailure
// alternative, the value its text alternative.
ScriptResult asScriptResult(Outcome outcome) {
    if (!outcome) return std::move(outcome).error();
    return std::move(*outcome);
}

}  // namespace

bool ScriptingBridge::namesKnownDisplay(const KorvixDeepLink::Command& command, const ScriptingStore& store) {
    const korvix::json::Object arguments = command.engineArguments();
    const korvix::json::Value* display = arguments.find("displayId");
    if (display == nullptr) return true;
    // The order matters. The kind is tested before the number is read, and the range before the
    // cast, since a number above INT64_MAX has no equal std::int64_t and the store would be asked
    // about another display. A displayId of another kind counts as unknown.
    return display->kind() == korvix::json::Value::Kind::Unsigned &&
           display->as_unsigned() <= static_cast<std::uint64_t>(INT64_MAX) &&
           store.knowsDisplay(static_cast<std::int64_t>(display->as_unsigned()));
}

Outcome ScriptingBridge::dispatchLayout(const AutomationTable::Invocation& invocation, ScriptingStore* store) {
    // The null test has to lead, as the other two use the pointer. A single busy operation is
    // enough to refuse.
    if (!store || !store->engineRunning() || store->busyOperations() != 0)
        return korvix::fail(ScriptingFailure::notManaging());
    // A verb other than these two is held against the layout focus capability. That suits
    // toggle-focus and exit-focus; a further verb with needs of its own would need its own case
    // here.
    const bool fixedLayout = invocation.verb == "layout" || invocation.verb == "inherit-layout";
    if (fixedLayout ? !store->supportsFixedLayouts() : !store->supportsLayoutFocus())
        return korvix::fail(ScriptingFailure::unsupportedLayout());
    // Only a verb of the table with valid arguments reaches the engine.
    auto command = KorvixDeepLink::Command::make(invocation);
    if (!command) return korvix::fail(ScriptingFailure::invalidLayout());
    // Each display id named would stay in the settings: only displays that
    // exist or are remembered may get a layout of their own.
    if (!namesKnownDisplay(*command, *store)) return korvix::fail(ScriptingFailure::unknownDisplay());
    // The command is given away here, so the display check has to come before, and the reply is
    // read from the invocation.
    store->startAutomation(std::move(*command));
    return invocation.verb;
}

Outcome ScriptingBridge::applyProfile(const Value& value, ScriptingStore* store) {
    auto selector = ScriptingArguments::profileSelector(value);
    if (!selector) return korvix::fail(std::move(selector).error());
    // The store is tested after the argument: with no value and no store the script gets
    // missingParameter, not notManaging.
    if (!store) return korvix::fail(ScriptingFailure::notManaging());
    auto outcome = store->applyProfile(*selector);
    if (auto failure = sharedProfileFailure(outcome.value)) return korvix::fail(std::move(*failure));
    // std::get throws std::bad_variant_access for another alternative, so a new refusal in the
    // outcome type needs a branch above this line.
    return std::get<profiles::ProfileRequestOutcome::Applied>(outcome.value).name;
}

Outcome ScriptingBridge::captureDesk(const Value& value, ScriptingStore* store) {
    auto selector = ScriptingArguments::profileSelector(value);
    if (!selector) return korvix::fail(std::move(selector).error());
    if (!store) return korvix::fail(ScriptingFailure::notManaging());
    auto outcome = store->captureDesk(*selector);
    if (auto failure = sharedProfileFailure(outcome.value)) return korvix::fail(std::move(*failure));
    // These two refusals belong to capturing alone. They have to be handled before the std::get
    // below, which expects Captured.
    if (std::holds_alternative<profiles::DeskCaptureOutcome::AlreadyHasDesk>(outcome.value))
        return korvix::fail(ScriptingFailure::hasDesk());
    if (std::holds_alternative<profiles::DeskCaptureOutcome::NoWindows>(outcome.value))
        return korvix::fail(ScriptingFailure::noWindowsToCapture());
    return std::get<profiles::DeskCaptureOutcome::Captured>(outcome.value).name;
}

Outcome ScriptingBridge::restoreDesk(const Value& value, ScriptingStore* store) {
    // Unlike the two methods above, this one accepts a missing value. A value that is given but
    // wrong still fails.
    auto selector = ScriptingArguments::optionalProfileSelector(value);
    if (!selector) return korvix::fail(std::move(selector).error());
    if (!store) return korvix::fail(ScriptingFailure::notManaging());
    // The dereference unwraps the Result only; the optional inside may be empty, and the store
    // then gets no selector.
    auto outcome = store->restoreDesk(*selector);
    if (auto failure = sharedProfileFailure(outcome.value)) return korvix::fail(std::move(*failure));
    if (std::holds_alternative<profiles::DeskRestoreOutcome::NoDesk>(outcome.value))
        return korvix::fail(ScriptingFailure::noDesk());
    if (std::holds_alternative<profiles::DeskRestoreOutcome::NothingApplied>(outcome.value))
        return korvix::fail(ScriptingFailure::nothingApplied());
    return std::get<profiles::DeskRestoreOutcome::Restored>(outcome.value).name;
}

std::vector<std::string> ScriptingBridge::profileNames(const ScriptingStore* store) {
    std::vector<std::string> names;
    // No store gives an empty list and not a failure, so a script sees the same as when there are
    // no profiles.
    if (!store) return names;
    for (const auto& profile : store->profiles()) names.push_back(profile.displayName());
    return names;
}

std::string_view runtimeClassName(ScriptCommand command) {
    // The switch has no default, so compilers that check enum switches can warn when a new command
    // lacks a name.
    switch (command) {
        case ScriptCommand::setLayout: return "KXSetLayoutCommand";
        case ScriptCommand::resetLayout: return "KXResetLayoutCommand";
        case ScriptCommand::toggleLayoutFocus: return "KXToggleLayoutFocusCommand";
        case ScriptCommand::exitLayoutFocus: return "KXExitLayoutFocusCommand";
        case ScriptCommand::applyProfile: return "KXApplyProfileCommand";
        case ScriptCommand::listProfiles: return "KXListProfilesCommand";
        case ScriptCommand::captureDesk: return "KXCaptureDeskCommand";
        case ScriptCommand::restoreDesk: return "KXRestoreDeskCommand";
    }
    return "";
}

// Finds the command by comparing the name with runtimeClassName of each one, so every name is
// spelled in one place. The match is exact, letter case included. A new command must be added to
// this list too, or its name yields nullopt.
std::optional<ScriptCommand> scriptCommandFromRuntimeClassName(std::string_view name) {
    for (ScriptCommand command :
         {ScriptCommand::setLayout, ScriptCommand::resetLayout, ScriptCommand::toggleLayoutFocus,
          ScriptCommand::exitLayoutFocus, ScriptCommand::applyProfile, ScriptCommand::listProfiles,
          ScriptCommand::captureDesk, ScriptCommand::restoreDesk})
        if (runtimeClassName(command) == name) return command;
    return std::nullopt;
}

ScriptResult performScriptCommand(ScriptCommand command, const ScriptingBridge::Value& directParameter,
                                  const std::map<std::string, ScriptValue>& arguments, ScriptingStore* store) {
    switch (command) {
        case ScriptCommand::setLayout: {
            // The direct parameter is the mode; the other three values come from the named
            // arguments.
            auto invocation = ScriptingArguments::layoutInvocation(directParameter, scriptArgument(arguments, "slots"),
                                                                   scriptArgument(arguments, "displayId"),
                                                                   scriptArgument(arguments, "spaceId"));
            if (!invocation) return std::move(invocation).error();
            return asScriptResult(ScriptingBridge::dispatchLayout(*invocation, store));
        }
        case ScriptCommand::resetLayout: {
            // The direct parameter plays no part here: the display has to come as the named
            // argument "displayId".
            auto invocation = ScriptingArguments::inheritInvocation(scriptArgument(arguments, "displayId"),
                                                                    scriptArgument(arguments, "spaceId"));
            if (!invocation) return std::move(invocation).error();
            return asScriptResult(ScriptingBridge::dispatchLayout(*invocation, store));
        }
        case ScriptCommand::toggleLayoutFocus:
            // Neither focus command reads the direct parameter or the named arguments; the verb
            // goes out with an empty argument map.
            return asScriptResult(ScriptingBridge::dispatchLayout({"toggle-focus", {}}, store));
        case ScriptCommand::exitLayoutFocus:
            return asScriptResult(ScriptingBridge::dispatchLayout({"exit-focus", {}}, store));
        case ScriptCommand::applyProfile:
            return asScriptResult(ScriptingBridge::applyProfile(directParameter, store));
        case ScriptCommand::listProfiles:
            // The vector becomes the list alternative of the result, so this command never reports
            // a failure.
            return ScriptingBridge::profileNames(store);
        case ScriptCommand::captureDesk:
            return asScriptResult(ScriptingBridge::captureDesk(directParameter, store));
        case ScriptCommand::restoreDesk:
            return asScriptResult(ScriptingBridge::restoreDesk(directParameter, store));
    }
    // Reached only by a command value outside the enumerators, as each case above returns.
    return ScriptingFailure::notManaging();
}

}  // namespace korvix_app::automation
