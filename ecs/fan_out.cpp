#include "ecs/fan_out.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>

namespace ecs {

namespace detail {

// Shared with the workers: a task that starts after the caller has finished
// finds nothing left to claim and touches only this.
struct FanOutItems {
    std::size_t count = 0;
    std::function<void(std::size_t)> work;
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable finished;
    std::size_t done = 0;
    std::exception_ptr failure;  // the first item that threw; the caller rethrows it

    void run_claimed() {
        for (std::size_t i = next++; i < count; i = next++) {
            std::exception_ptr thrown;
            try {
                work(i);
            } catch (...) {
                thrown = std::current_exception();
            }
            std::lock_guard lock(mutex);
            if (thrown && !failure) failure = thrown;
            if (++done == count) finished.notify_all();
        }
    }
};

}  // namespace detail

StartedFanOut::StartedFanOut(const TaskPool* pool, std::size_t count, std::function<void(std::size_t)> work)
    : StartedFanOut(pool, count, std::move(work), pool ? std::min(pool->worker_count(), count) : 0) {}

StartedFanOut::StartedFanOut(const TaskPool* pool, std::size_t count, std::function<void(std::size_t)> work,
                             std::size_t helpers)
    : items_(std::make_shared<detail::FanOutItems>()) {
    items_->count = count;
    items_->work = std::move(work);
    if (pool == nullptr) return;
    helpers_.reserve(helpers);
    for (std::size_t i = 0; i < helpers; ++i)
        helpers_.push_back(pool->spawn([items = items_] { items->run_claimed(); }));
}

StartedFanOut::StartedFanOut(StartedFanOut&&) noexcept = default;

StartedFanOut::~StartedFanOut() {
    if (!items_) return;
    try {
        finish();
    } catch (...) {
    }
}

void StartedFanOut::finish() {
    if (!items_) return;
    const std::shared_ptr<detail::FanOutItems> items = std::move(items_);
    items->run_claimed();
    {
        std::unique_lock lock(items->mutex);
        items->finished.wait(lock, [&] { return items->done == items->count; });
    }
    // Helpers still queued are dropped with their handles: they would find nothing to do.
    helpers_.clear();
    if (items->failure) std::rethrow_exception(items->failure);
}

void fan_out(const TaskPool* pool, std::size_t count, const std::function<void(std::size_t)>& work) {
    if (count == 0) return;
    if (pool == nullptr || count == 1) {
        for (std::size_t i = 0; i < count; ++i) work(i);
        return;
    }
    // The caller takes items too, so one helper fewer than items is enough.
    StartedFanOut started(pool, count, [&work](std::size_t i) { work(i); },
                          std::min(pool->worker_count(), count - 1));
    started.finish();
}

}  // namespace ecs
