#include "app/ui/runtime/qt_executor.h"

#include <QCoreApplication>
#include <QTimer>
#include <chrono>

namespace korvix_ui::runtime {

QtExecutor::QtExecutor(QObject* parent) : QObject(parent) {}

QtExecutor::~QtExecutor() {
    // Jobs still waiting go without running, and with them the tasks spawned
    // here: nothing can resume them any more.
    endTasks([this] {
        const bool queued = queuedJobs_.use_count() > 1;
        QCoreApplication::removePostedEvents(this);
        std::map<std::uint64_t, korvix_app::runtime::Job> dropped;
        {
            std::lock_guard lock(mutex_);
            dropped.swap(pending_);
        }
        return queued || !dropped.empty();
    });
}

void QtExecutor::post(korvix_app::runtime::Job job) {
    // Each queued job holds a share of queuedJobs_, so the destructor can tell
    // whether dropping the queued events let any go.
    QMetaObject::invokeMethod(this, [job = std::move(job), queued = queuedJobs_] { job(); }, Qt::QueuedConnection);
}

korvix_app::runtime::TimerId QtExecutor::postAfter(korvix_app::runtime::Duration delay,
                                                   korvix_app::runtime::Job job) {
    std::uint64_t id = next_++;
    {
        std::lock_guard lock(mutex_);
        pending_.emplace(id, std::move(job));
    }
    // Rounded up, so a job never runs before its time.
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(delay).count();
    int wait = ms <= 0 ? 0 : ms > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(ms);
    // The timer is made on the executor's thread, whichever thread asks.
    QMetaObject::invokeMethod(
        this, [this, id, wait] { QTimer::singleShot(wait, Qt::PreciseTimer, this, [this, id] { fire(id); }); },
        Qt::QueuedConnection);
    return {id};
}

bool QtExecutor::cancel(korvix_app::runtime::TimerId id) {
    korvix_app::runtime::Job dropped;
    std::lock_guard lock(mutex_);
    auto it = pending_.find(id.value);
    if (it == pending_.end()) return false;
    dropped = std::move(it->second);
    pending_.erase(it);
    return true;
}

void QtExecutor::fire(std::uint64_t id) {
    korvix_app::runtime::Job job;
    {
        std::lock_guard lock(mutex_);
        auto it = pending_.find(id);
        if (it == pending_.end()) return;
        job = std::move(it->second);
        pending_.erase(it);
    }
    job();
}

}  // namespace korvix_ui::runtime
