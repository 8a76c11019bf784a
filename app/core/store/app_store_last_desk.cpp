// The desk on screen, recorded while management runs ("last-desk.json") and
// put back after the Mac has restarted, as the applications open again. No
// application is opened or quit for it; while a recorded desk waits for its
// replay, the file is not rewritten.

#include <fstream>
#include <iterator>

#include "app/core/desks/desk_capture.h"
#include "app/core/logging/log.h"
#include "app/core/runtime/on_queue.h"
#include "app/core/store/app_store.h"
#include "app/core/store/app_store_parts.h"
#include "base/spdlog.h"

namespace korvix_app::store {

using logging::Log;

namespace {

// The store while the replay may go on.
std::shared_ptr<AppStore> replayHolds(const std::weak_ptr<AppStore>& weak, std::uint64_t epoch) {
    auto store = weak.lock();
    if (!store || store->quitting() || store->managementEpoch.value() != epoch || !store->settings().restoreLastDesk)
        return nullptr;
    return store;
}

}  // namespace

runtime::Task<void> AppStore::prepareLastDesk() {
    auto self = shared_from_this();
    if (!settings_.restoreLastDesk) co_return;
    const std::filesystem::path file = repository_.directory() / std::string(desks::LastDesk::fileName);
    // Read on the file queue: after any record still being written, and not on
    // the main executor. (The task is made first, then awaited: GCC 12 mishandles
    // temporaries inside a co_await expression.)
    std::function<std::optional<std::string>()> readFile = [file]() -> std::optional<std::string> {
        // The file is small and read once; its size is checked before it is read.
        std::error_code error;
        const auto size = std::filesystem::file_size(file, error);
        if (error || size > desks::LastDesk::maxFileSize) return std::nullopt;
        std::ifstream in(file, std::ios::binary);
        if (!in) return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    auto read = runtime::onQueue(fileQueue(), executor(), std::move(readFile));
    const std::optional<std::string> bytes = co_await std::move(read);
    if (!bytes || quitting_) co_return;
    auto record = desks::LastDesk::decode(*bytes);
    if (!record) co_return;
    const auto boot = environment_.desk.bootTime();
    if (!desks::LastDeskPolicy::shouldReplay(record->savedAt, boot, settings_.restoreLastDesk)) co_return;
    lastDeskReplay_ = std::move(*record);
    lastDeskHolding_ = true;
}

void AppStore::noteLastDesk(const engine_link::EngineState* state, bool whileQuitting) {
    if (state == nullptr || !state->running || state->paused) return;
    if (quitting_) {
        // A replay never starts while quitting; only the final record is taken.
        if (!whileQuitting || lastDeskReplay_) return;
    }
    if (lastDeskReplay_) {
        if (!lastDeskReplayTask_.valid() || lastDeskReplayTask_.done()) startLastDeskReplay(state->undoCount);
        return;
    }
    if (!settings_.restoreLastDesk || lastDeskHolding_) return;
    auto desk = desks::DeskCapture::from(state);
    if (!desk) return;
    desk->launch.clear();
    if (lastDeskWritten_ == desk) return;
    lastDeskWritten_ = desk;
    if (!lastDeskWriter_) {
        lastDeskWriter_ = std::make_unique<settings::DebouncedFileWriter>(
            repository_.directory() / std::string(desks::LastDesk::fileName), runtime::seconds(2.0),
            fileQueue(),
            [](const korvix::Error& error) { Log::settings().error("last desk not written: {}", error.message); });
    }
    auto bytes = desks::LastDesk{std::move(*desk), environment_.clock->wallNow()}.encoded();
    if (!bytes) {
        logging::logFailure(logging::Category::settings, "encode last desk", bytes.error().message);
        return;
    }
    lastDeskWriter_->submit(std::move(*bytes));
}

void AppStore::flushLastDesk() {
    // A record that waits for its replay is from before the restart: it stays.
    const bool keepRecord = lastDeskReplay_.has_value();
    lastDeskReplayTask_.cancel();
    if (!keepRecord) noteLastDesk(live_.state() ? &*live_.state() : nullptr, true);
    if (lastDeskWriter_) {
        logging::attempt(logging::Category::settings, "write last desk", [&] { return lastDeskWriter_->flush(); });
    }
}

void AppStore::startLastDeskReplay(std::int64_t baseline) {
    if (!lastDeskReplay_) return;
    lastDeskReplayTask_ = runtime::spawn(executor(), lastDeskReplay(weak_from_this(), *lastDeskReplay_, baseline));
}

runtime::Task<void> AppStore::lastDeskReplay(std::weak_ptr<AppStore> weak, desks::LastDesk record,
                                             std::int64_t baseline) {
    std::uint64_t epoch = 0;
    if (auto store = weak.lock()) {
        epoch = store->managementEpoch.value();
    } else {
        co_return;
    }
    // However the replay ends (given up, arranged, stopped, cancelled), recording resumes.
    parts::OnExit stop{[weak] {
        auto store = weak.lock();
        if (!store) return;
        store->lastDeskReplay_.reset();
        store->lastDeskHolding_ = false;
    }};
    for (int attempt = 0; attempt < desks::LastDeskPolicy::patienceSeconds; ++attempt) {
        if (attempt > 0) {
            if (!replayHolds(weak, epoch)) co_return;
            co_await runtime::sleepFor(runtime::seconds(1.0));
        }
        auto store = replayHolds(weak, epoch);
        if (!store) co_return;
        auto reply = co_await store->engine_->request("status", {}, 2);
        store = weak.lock();
        if (!store) co_return;
        if (!reply) {
            if (!reply.error().isCancelled())
                logging::logFailure(logging::Category::engine, "desk status", reply.error().errorDescription());
            continue;
        }
        if (!*reply) continue;
        const engine_link::EngineState state = **reply;
        store->apply(state);
        if (state.undoCount > baseline || state.paused || !state.running) co_return;
        auto matching = desks::DeskMatcher::match(record.desk, &state, {});
        if (matching.isComplete()) {
            co_await store->arrange(record.desk, std::move(matching), state);
            co_return;
        }
    }
}

}  // namespace korvix_app::store
