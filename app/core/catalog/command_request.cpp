/*
 * Looks a command's action up in the automation table's shortcut map and copies the engine verb
 * and arguments found there; a lookup that yields nothing ends without a request.
 */
#include "app/core/catalog/command_request.h"

#include <variant>

#include "app/core/automation/automation_table.h"

namespace korvix_app::catalog {

std::optional<CommandRequest> CommandRequest::of(const AppCommand& command) {
    const auto action = command.engineAction();
    if (!action) return std::nullopt;
    const auto& shortcuts = automation::AutomationTable::shortcuts();
    const auto invocation = shortcuts.find(*action);
    if (invocation == shortcuts.end()) return std::nullopt;
    auto engineAction = invocation->second.engineAction();
    // An action can be in the map and still have no engine verb.
    if (!engineAction) return std::nullopt;
    return CommandRequest{std::move(*engineAction), invocation->second.engineArguments(),
                          std::holds_alternative<CommandEffect::Targeted>(command.effect.value)};
}

}  // namespace korvix_app::catalog
