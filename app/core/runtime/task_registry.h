#pragma once
// The tasks spawned on one executor that have not ended, so the executor can
// cancel them when it goes. Internal to the runtime (executor.cpp, task.cpp).

#include <memory>
#include <mutex>
#include <unordered_set>

namespace korvix_app::runtime::detail {

class RootState;

class TaskRegistry {
public:
    void add(RootState* task);
    void remove(RootState* task);
    // Takes one task out (it no longer counts as registered); null when none is
    // left. A task being destroyed at this moment is skipped.
    std::shared_ptr<RootState> takeOne();
    // Lets go of every task left, which then no longer reaches the registry.
    void forgetAll();

private:
    std::mutex mutex_;
    std::unordered_set<RootState*> tasks_;
};

}  // namespace korvix_app::runtime::detail
