// The engine's virtual workspaces as the store offers them: the summary the
// panel and the overview draw, switching to one, naming it, and the notice of
// a switch.

#include "app/core/store/app_store.h"
#include "app/core/store/app_store_parts.h"
#include "app/core/workspaces/workspace_change.h"
#include "app/core/workspaces/workspace_names.h"

namespace korvix_app::store {

// Joins the engine's live state with the workspace names kept in the settings. Names are looked up
// by number at the moment of use, so the summary and the switch notice follow a rename without a
// copy to refresh. Switching sends a "workspace" command in a task of its own, while renaming
// edits the settings and sends no command here.
std::optional<workspaces::WorkspaceSummary> AppStore::workspaceSummary() const {
    return workspaces::WorkspaceSummary::make(live_.state() ? &*live_.state() : nullptr,
                                              workspaces::WorkspaceNames::byNumber(settings_.workspaceNames));
}

void AppStore::announceWorkspaceChange(const engine_link::EngineState* old, const engine_link::EngineState* current) {
    const auto change = workspaces::WorkspaceChange::detect(old, current);
    if (!change || environment_.isApplicationActive()) return;
    const auto names = workspaces::WorkspaceNames::byNumber(settings_.workspaceNames);
    const auto name = names.find(change->number);
    announceChange(notices::ChangeHUDEvent::Workspace{
        change->number, name == names.end() ? std::nullopt : std::optional(name->second), change->moved});
}

void AppStore::switchWorkspace(std::int64_t number) {
    // Both ends are valid numbers; anything outside is dropped before a task starts.
    if (number < workspaces::WorkspaceNames::firstNumber || number > workspaces::WorkspaceNames::lastNumber) return;
    korvix::json::Object args;
    args.set("number", korvix::json::Value(number));
    // args is captured by value, since the local is gone once this method returns.
    startTask([args](AppStore& store) { return parts::ignoringResult(store.command("workspace", args)); });
}

void AppStore::renameWorkspace(std::int64_t number, std::string_view name) {
    auto names = workspaces::WorkspaceNames::renaming(number, name, settings_.workspaceNames);
    // An unchanged set of names stops here, so no settings update follows.
    if (names == settings_.workspaceNames) return;
    updateSettings([&](settings::PersistedSettings& s) { s.workspaceNames = std::move(names); });
}

}  // namespace korvix_app::store
