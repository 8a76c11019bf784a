// The engine's virtual workspaces as the store offers them: switching to one
// and naming it.

#include "app/core/store/app_store.h"
#include "app/core/workspaces/workspace_names.h"

namespace korvix_app::store {

void AppStore::switchWorkspace(std::int64_t number) {
    if (number < workspaces::WorkspaceNames::firstNumber || number > workspaces::WorkspaceNames::lastNumber) return;
    korvix::json::Object args;
    args.set("number", korvix::json::Value(number));
    startTask([args](AppStore& store) { return store.commandIgnoringResult("workspace", args); });
}

void AppStore::renameWorkspace(std::int64_t number, std::string_view name) {
    auto names = workspaces::WorkspaceNames::renaming(number, name, settings_.workspaceNames);
    if (names == settings_.workspaceNames) return;
    updateSettings([&](settings::PersistedSettings& s) { s.workspaceNames = std::move(names); });
}

}  // namespace korvix_app::store
