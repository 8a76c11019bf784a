#pragma once
// The main executor of the program: jobs run on the Qt event loop of the
// thread that made it (the main thread), in the order posted; delayed jobs
// run once their delay passed and can be cancelled until they start.

#include <QObject>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "app/core/runtime/executor.h"

namespace korvix_ui::runtime {

class QtExecutor final : public QObject, public korvix_app::runtime::Executor {
public:
    explicit QtExecutor(QObject* parent = nullptr);
    ~QtExecutor() override;

    void post(korvix_app::runtime::Job job) override;
    korvix_app::runtime::TimerId postAfter(korvix_app::runtime::Duration delay,
                                           korvix_app::runtime::Job job) override;
    bool cancel(korvix_app::runtime::TimerId id) override;

private:
    void fire(std::uint64_t id);

    std::mutex mutex_;
    std::map<std::uint64_t, korvix_app::runtime::Job> pending_;
    std::atomic<std::uint64_t> next_{1};
    std::shared_ptr<int> queuedJobs_ = std::make_shared<int>(0);
};

}  // namespace korvix_ui::runtime
