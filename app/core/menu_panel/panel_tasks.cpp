/*
 * Runs a control's work on the store as a spawned coroutine that shares ownership of the store,
 * and decides where the tutorial row leads.
 */
#include "app/core/menu_panel/panel_tasks.h"

#include "app/core/store/app_store.h"

namespace korvix_app::menu_panel {

namespace {

runtime::Task<void> holdingStore(std::shared_ptr<store::AppStore> store, StoreWork work) {
    co_await work(*store);
}

}  // namespace

void startStoreTask(const std::weak_ptr<store::AppStore>& weak, StoreWork work) {
    auto store = weak.lock();
    if (!store) return;
    // Taken before the spawn, because the spawn's second argument moves the store pointer away.
    auto& executor = *store->environment().executor;
    runtime::spawn(executor, holdingStore(std::move(store), std::move(work)));
}

runtime::Task<void> runTutorialRow(store::AppStore& store) {
    if (!store.live().running()) co_await store.enable(false);
    // Asked again, since enable may return without management running.
    if (store.live().running() && store.tutorialLayoutMode() == settings::LayoutMode::strip) {
        store.startTutorial();
        co_return;
    }
    if (store.live().running()) store.openSection(settings_index::SettingsSectionID::general);
    if (store.presentSettings) store.presentSettings();
}

}  // namespace korvix_app::menu_panel
