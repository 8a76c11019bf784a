#pragma once
// The script commands' logic: convert the arguments, check the store and the
// engine, then hand the work to the store. Argument failures come first, then
// the state checks, then the store's own outcome; the first failure wins.
// Layout commands only start the work: nothing the engine does afterwards is
// reported to the script.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/core/automation/automation_table.h"
#include "app/core/automation/script_value.h"
#include "app/core/automation/scripting_failure.h"
#include "app/core/automation/scripting_store.h"
#include "base/result.h"

namespace korvix_app::automation {

class ScriptingBridge {
public:
    ScriptingBridge() = delete;

    using Value = std::optional<ScriptValue>;

    // Each returns the verb name (layout) or the profile's name on success.
    static korvix::Result<std::string, ScriptingFailure> dispatchLayout(const AutomationTable::Invocation& invocation,
                                                                        ScriptingStore* store);
    static korvix::Result<std::string, ScriptingFailure> applyProfile(const Value& value, ScriptingStore* store);
    static korvix::Result<std::string, ScriptingFailure> captureDesk(const Value& value, ScriptingStore* store);
    static korvix::Result<std::string, ScriptingFailure> restoreDesk(const Value& value, ScriptingStore* store);
    // False when the command names a display (its "displayId") that the
    // store neither sees now nor remembers.
    static bool namesKnownDisplay(const KorvixDeepLink::Command& command, const ScriptingStore& store);
    // The profiles' names (starter names localised); empty without a store.
    static std::vector<std::string> profileNames(const ScriptingStore* store);
};

// The eight commands of the scripting dictionary, by the class names it gives them.
enum class ScriptCommand {
    setLayout,
    resetLayout,
    toggleLayoutFocus,
    exitLayoutFocus,
    applyProfile,
    listProfiles,
    captureDesk,
    restoreDesk,
};

// "KXSetLayoutCommand" and so on.
std::string_view runtimeClassName(ScriptCommand command);
std::optional<ScriptCommand> scriptCommandFromRuntimeClassName(std::string_view name);

// What a script gets back: a text, a list of texts, or an error number and message.
using ScriptResult = std::variant<std::string, std::vector<std::string>, ScriptingFailure>;

// Runs one command with its direct parameter and its named arguments
// ("slots", "displayId", "spaceId").
ScriptResult performScriptCommand(ScriptCommand command, const ScriptingBridge::Value& directParameter,
                                  const std::map<std::string, ScriptValue>& arguments, ScriptingStore* store);

}  // namespace korvix_app::automation
