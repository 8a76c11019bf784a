#pragma once
// Checks and converts the loosely typed arguments of script commands. Every
// conversion succeeds completely or fails with one ScriptingFailure; nothing
// partial reaches the store. Absent and the script's missing value count alike.

#include <optional>

#include "app/core/automation/automation_table.h"
#include "app/core/automation/script_value.h"
#include "app/core/automation/scripting_failure.h"
#include "app/core/settings/profile_lookup.h"
#include "base/result.h"

namespace korvix_app::automation {

class ScriptingArguments {
public:
    ScriptingArguments() = delete;

    using Value = std::optional<ScriptValue>;

    // An invocation of "layout": the mode must be a text (any letter case);
    // slots, display and Space ids must be numbers when given.
    static korvix::Result<AutomationTable::Invocation, ScriptingFailure> layoutInvocation(
        const Value& mode, const Value& slots, const Value& displayID, const Value& spaceID);
    // An invocation of "inherit-layout", which needs the display id.
    static korvix::Result<AutomationTable::Invocation, ScriptingFailure> inheritInvocation(const Value& displayID,
                                                                                         const Value& spaceID);
    // A profile by its id (a UUID text) or its name.
    static korvix::Result<settings::ProfileSelector, ScriptingFailure> profileSelector(const Value& value);
    // As profileSelector, but nothing given selects nothing.
    static korvix::Result<std::optional<settings::ProfileSelector>, ScriptingFailure> optionalProfileSelector(
        const Value& value);
};

}  // namespace korvix_app::automation
