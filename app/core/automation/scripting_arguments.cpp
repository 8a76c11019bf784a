/*
 * Turns the loosely typed values of a script command into an invocation the automation table
 * accepts, or into a profile selector. The layout conversions gather the given values as texts
 * under the table's argument keys and leave ranges and combinations to
 * AutomationTable::invocation. The profile conversions try a text as an id before they try it as a
 * name. None of them touches the store, so a caller can report a bad argument before it looks at
 * any state.
 */
#include "app/core/automation/scripting_arguments.h"

#include "app/core/text/text.h"

namespace korvix_app::automation {

namespace {

using Query = std::map<std::string, std::string>;

// Adds a numeric argument under its key; false when the value is given but
// is no number (a text, a Boolean, a list or a record).
bool addScriptNumber(Query& query, const char* key, const ScriptingArguments::Value& value) {
    // A value that is not given adds no key, so the table judges whether the argument may be left
    // out.
    if (!isGiven(value)) return true;
    // A 3.0 becomes "3" and can pass the table; 2.5 also gets through here, but the table refuses
    // it.
    auto number = value->numberText();
    if (!number) return false;
    query[key] = std::move(*number);
    return true;
}

}  // namespace

korvix::Result<AutomationTable::Invocation, ScriptingFailure> ScriptingArguments::layoutInvocation(
    const Value& mode, const Value& slots, const Value& displayID, const Value& spaceID) {
    const std::string* modeText = mode ? mode->text() : nullptr;
    if (!modeText) return korvix::fail(ScriptingFailure::invalidLayout());
    // ASCII lower-casing is enough: every mode word and alias is ASCII.
    std::string lowered = *modeText;
    // "Grid" has to become "grid", because the table matches mode words by exact case.
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    Query query{{"mode", lowered}};
    if (!addScriptNumber(query, "slots", slots) || !addScriptNumber(query, "displayId", displayID) ||
        !addScriptNumber(query, "spaceId", spaceID))
        return korvix::fail(ScriptingFailure::invalidLayout());
    // Five slots, or a spaceId without a displayId, get this far and are refused by the table.
    auto invocation = AutomationTable::invocation("layout", std::move(query));
    if (!invocation) return korvix::fail(ScriptingFailure::invalidLayout());
    return std::move(*invocation);
}

korvix::Result<AutomationTable::Invocation, ScriptingFailure> ScriptingArguments::inheritInvocation(
    const Value& displayID, const Value& spaceID) {
    Query query;
    if (!addScriptNumber(query, "displayId", displayID) || !addScriptNumber(query, "spaceId", spaceID))
        return korvix::fail(ScriptingFailure::invalidLayout());
    auto invocation = AutomationTable::invocation("inherit-layout", std::move(query));
    if (!invocation) return korvix::fail(ScriptingFailure::invalidLayout());
    return std::move(*invocation);
}

korvix::Result<settings::ProfileSelector, ScriptingFailure> ScriptingArguments::profileSelector(const Value& value) {
    const std::string noProfileMessage = ScriptingFailure::noProfile().message;
    if (!isGiven(value)) return korvix::fail(ScriptingFailure{ScriptingFailure::missingParameter, noProfileMessage});
    const std::string* textValue = value->text();
    if (!textValue) return korvix::fail(ScriptingFailure{ScriptingFailure::wrongType, noProfileMessage});
    const std::string trimmedText = text::trimmed(*textValue);
    // The id goes first, so a text accepted as an id is never looked up as a name.
    if (auto byId = settings::ProfileSelector::make(trimmedText, std::nullopt)) return std::move(*byId);
    auto selector = settings::ProfileSelector::make(std::nullopt, trimmedText);
    if (!selector) return korvix::fail(ScriptingFailure::noProfile());
    return std::move(*selector);
}

korvix::Result<std::optional<settings::ProfileSelector>, ScriptingFailure> ScriptingArguments::optionalProfileSelector(
    const Value& value) {
    // This is a success holding an empty selector, which differs from a given value that fails to
    // convert.
    if (!isGiven(value)) return std::optional<settings::ProfileSelector>{};
    auto selector = profileSelector(value);
    if (!selector) return korvix::fail(std::move(selector).error());
    return std::optional<settings::ProfileSelector>{std::move(*selector)};
}

}  // namespace korvix_app::automation
