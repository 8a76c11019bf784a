#pragma once
// The engine request a catalog command sends. A command's id names the
// shortcut action it shares with the key bindings ("focus-right",
// "workspace-2"), but the engine takes verbs with arguments (focus with the
// direction right, workspace with the number 2). The automation table's
// shortcut map is the one translation, so a menu item, the panel's command
// list and the shortcut of the same name ask the engine the same thing.

#include <optional>
#include <string>

#include "app/core/catalog/command_catalog.h"
#include "base/json/value.h"

namespace korvix_app::catalog {

struct CommandRequest {
    std::string action;
    korvix::json::Object args;
    // The window the store targets goes with it as "id", when there is one.
    bool targeted = false;

    // The request of an engine or targeted command; absent for every other
    // effect and for an action the shortcut map does not know.
    static std::optional<CommandRequest> of(const AppCommand& command);

    friend bool operator==(const CommandRequest&, const CommandRequest&) = default;
};

}  // namespace korvix_app::catalog
