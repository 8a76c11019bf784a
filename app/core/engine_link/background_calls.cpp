/*
 * Gives each body a thread of its own and keeps the handles in a list behind one mutex; a thread
 * is joined by a later start once it has finished, or else by the destructor.
 */
#include "app/core/engine_link/background_calls.h"

namespace korvix_app::engine_link {

BackgroundCalls::~BackgroundCalls() {
    std::vector<Worker> workers;
    {
        std::lock_guard lock(mutex_);
        // Emptied under the lock but joined after its release, so the wait does not hold the
        // mutex.
        workers.swap(workers_);
    }
    for (Worker& worker : workers) worker.thread.join();
}

void BackgroundCalls::start(std::function<void()> body) {
    std::lock_guard lock(mutex_);
    // Threads that have finished are joined as new ones start.
    std::erase_if(workers_, [](Worker& worker) {
        if (!worker.finished->load()) return false;
        worker.thread.join();
        return true;
    });
    // Shared, so the flag stays in place when the vector moves its entries.
    auto finished = std::make_shared<std::atomic<bool>>(false);
    workers_.push_back({std::thread([body = std::move(body), finished] {
                            body();
                            finished->store(true);
                        }),
                        finished});
}

}  // namespace korvix_app::engine_link
