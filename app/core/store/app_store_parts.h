#pragma once
// What the store's own files share and nobody else uses: the busy counter's
// guard, the announcing assignment, and the wrapper that keeps the store alive
// for as long as a task started for it runs.

#include <functional>
#include <memory>
#include <utility>

#include "app/core/store/app_store.h"

namespace korvix_app::store {

class AppStore::Busy {
public:
    explicit Busy(AppStore& store) : store_(store) { store_.setBusy(store_.busyOperations_ + 1); }
    ~Busy() {
        if (store_.destroying_)
            --store_.busyOperations_;
        else
            store_.setBusy(store_.busyOperations_ - 1);
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    AppStore& store_;
};

template <class T>
void AppStore::assign(T& field, T value, StoreField name) {
    if (field == value) return;
    field = std::move(value);
    if (!destroying_) announce(name);
}

namespace parts {

// Runs the task while holding the store: a task handed to a queue or started
// on its own may run after its starter stopped caring.
template <class T>
runtime::Task<T> keepingAlive([[maybe_unused]] std::shared_ptr<AppStore> store, runtime::Task<T> task) {
    co_return co_await std::move(task);
}

// The task, for a caller that wants it done and nothing more.
template <class T>
runtime::Task<void> ignoringResult(runtime::Task<T> task) {
    co_await std::move(task);
}

// A flag that is down again on every way out of a scope.
struct Raised {
    bool& flag;
    explicit Raised(bool& f) : flag(f) { flag = true; }
    ~Raised() { flag = false; }
    Raised(const Raised&) = delete;
    Raised& operator=(const Raised&) = delete;
};

// Runs its action on every way out of a scope (also when a task is cancelled
// at a suspension and its frame destroyed).
struct OnExit {
    std::function<void()> action;
    ~OnExit() {
        if (action) action();
    }
};

}  // namespace parts
}  // namespace korvix_app::store
