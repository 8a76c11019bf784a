// The Dock's edge while the main display's strip runs vertically: moved to
// the left when the user wants it, put back on its own edge when the strip is
// no longer vertical, when the engine stops, when the option goes off and at
// quit; a lease left by an earlier run is repaired at start-up.

#include <algorithm>

#include "app/core/logging/log.h"
#include "app/core/store/app_store.h"
#include "app/core/store/app_store_parts.h"
#include "app/core/store/dock_calls.h"
#include "base/spdlog.h"

namespace korvix_app::store {

using logging::Log;
using Want = dock::DockEdgePlan::Want;

void AppStore::reconcileDockEdge(bool force) {
    if (quitting_) return;
    const Want want =
        dock::DockEdgePlan::want(live_.state() ? &*live_.state() : nullptr, settings_.moveDockInVerticalMode);
    if (want == Want::leave) return;
    if (!force && dockEdgeWanted_ == want) return;
    dockEdgeWanted_ = want;
    enqueueDock([vertical = want == Want::left](std::weak_ptr<AppStore> weak) -> runtime::Task<void> {
        auto store = weak.lock();
        if (!store || store->quitting_) co_return;
        auto move = onDockQueue<dock::DockResult<void>>(
            store->dockQueue(), store->executor(), store->dock_,
            [vertical](dock::DockManager& manager) { return manager.setVerticalLayout(vertical); });
        store.reset();
        const auto moved = co_await std::move(move);
        if (!moved) {
            if (auto again = weak.lock()) again->dockProblem(dock::localizedDescription(moved.error()));
        }
    });
}

void AppStore::setMoveDockInVerticalMode(bool on) {
    if (settings_.moveDockInVerticalMode == on) return;
    settings_.moveDockInVerticalMode = on;
    announce(StoreField::settings);
    persist();
    reconcileDockEdge(true);
}

void AppStore::cleanUpStaleDockLease() {
    if (!dock_->hasOrientationLease()) return;
    const std::vector<std::uint32_t> displays = connectedDisplays();
    const settings::AppConfiguration& configuration = settings_.configuration;
    const bool startsVertical =
        !displays.empty()
            ? configuration.hasVerticalStrip(displays.front(), std::nullopt)
            : configuration.layoutMode == settings::LayoutMode::strip && configuration.axis == settings::LayoutAxis::vertical;
    if (settings_.manageAtLaunch && startsVertical && settings_.moveDockInVerticalMode) return;
    reconcileDockEdge(true);
}

namespace {

runtime::Task<void> putDockBack(runtime::Executor& queue, runtime::Executor& main,
                                std::shared_ptr<dock::DockManager> manager) {
    std::function<dock::DockResult<void>(dock::DockManager&)> back = [](dock::DockManager& m) {
        return m.setVerticalLayout(false);
    };
    const auto moved = co_await onDockQueue(queue, main, std::move(manager), std::move(back));
    if (!moved) Log::app().error("Dock: not put back on quit: {}", dock::localizedDescription(moved.error()));
}

runtime::Task<void> waitForEither(runtime::TaskHandle<void> work, runtime::Duration limit) {
    // The put-back is not stopped when the time runs out; only the wait ends.
    runtime::Completion<bool> done;
    runtime::Executor& executor = co_await runtime::currentExecutor();
    const runtime::TimerId timer = executor.postAfter(limit, [done]() mutable { done.complete(false); });
    runtime::TaskHandle<void> watcher = runtime::spawn(executor, [](runtime::TaskHandle<void> w, runtime::Completion<bool> d) -> runtime::Task<void> {
        co_await w;
        d.complete(true);
    }(work, done));
    co_await done.future();
    executor.cancel(timer);
    watcher.cancel();
}

}  // namespace

runtime::Task<void> AppStore::restoreDockEdgeBeforeQuit(double limitSeconds) {
    // The earlier Dock jobs first, but not for ever: a Dock that hangs must
    // not hold the quit beyond its limit.
    const runtime::SteadyTime deadline = now() + runtime::seconds(limitSeconds);
    runtime::TaskHandle<void> earlier = runtime::spawn(executor(), dockJobsDone());
    co_await waitForEither(earlier, runtime::seconds(limitSeconds));
    runtime::TaskHandle<void> back = runtime::spawn(executor(), putDockBack(dockQueue(), executor(), dock_));
    co_await waitForEither(back, std::max(deadline - now(), runtime::Duration::zero()));
}

}  // namespace korvix_app::store
