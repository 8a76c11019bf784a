#pragma once
// How the panel's controls start store work: a task on the store's executor
// that holds the store while it runs and returns at once to the control. The
// panel may be gone by the time the task ends.

#include <functional>
#include <memory>

#include "app/core/runtime/task.h"

namespace korvix_app::store {
class AppStore;
}

namespace korvix_app::menu_panel {

using StoreWork = std::function<runtime::Task<void>(store::AppStore&)>;

// Nothing when the store is gone.
void startStoreTask(const std::weak_ptr<store::AppStore>& store, StoreWork work);

// The task, for a control that wants it done and nothing more.
template <class T>
runtime::Task<void> ignoring(runtime::Task<T> task) {
    co_await std::move(task);
}

// The tutorial row: management on first, then the tutorial on a strip, else
// the settings (at General when management runs).
runtime::Task<void> runTutorialRow(store::AppStore& store);

}  // namespace korvix_app::menu_panel
