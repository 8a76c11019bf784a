#include "ecs/fan_out.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

namespace ecs {

namespace {

// Shared with the workers: a task that starts after the caller has returned
// finds nothing left to claim and touches only this.
struct Items {
    std::size_t count = 0;
    const std::function<void(std::size_t)>* work = nullptr;
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable finished;
    std::size_t done = 0;
    std::exception_ptr failure;  // the first item that threw; the caller rethrows it

    void run_claimed() {
        for (std::size_t i = next++; i < count; i = next++) {
            std::exception_ptr thrown;
            try {
                (*work)(i);
            } catch (...) {
                thrown = std::current_exception();
            }
            std::lock_guard lock(mutex);
            if (thrown && !failure) failure = thrown;
            if (++done == count) finished.notify_all();
        }
    }
};

}  // namespace

void fan_out(const TaskPool* pool, std::size_t count, const std::function<void(std::size_t)>& work) {
    if (count == 0) return;
    if (pool == nullptr || count == 1) {
        for (std::size_t i = 0; i < count; ++i) work(i);
        return;
    }
    auto items = std::make_shared<Items>();
    items->count = count;
    items->work = &work;
    std::vector<Task<void>> helpers;
    const std::size_t wanted = std::min(pool->worker_count(), count - 1);
    helpers.reserve(wanted);
    for (std::size_t i = 0; i < wanted; ++i) helpers.push_back(pool->spawn([items] { items->run_claimed(); }));
    items->run_claimed();
    std::unique_lock lock(items->mutex);
    items->finished.wait(lock, [&] { return items->done == count; });
    if (items->failure) std::rethrow_exception(items->failure);
    // Helpers still queued are dropped with their handles: they would find nothing to do.
}

}  // namespace ecs
