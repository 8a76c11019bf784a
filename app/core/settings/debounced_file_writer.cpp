/*
 * Holds one slot of pending bytes behind a mutex and empties it to disk from a timer job or from
 * flush(). submit() fills the slot and restarts the timer; both routes end in
 * writePendingLocked(), and a failure there reuses the timer for a retry. The state is shared, so
 * a job already running can outlast the writer object. Methods ending in Locked expect the caller
 * to hold the mutex, while the error handler is called after its release.
 */
#include "app/core/settings/debounced_file_writer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <optional>

#include "base/atomic_write.h"
#include "base/os_error.h"

namespace korvix_app::settings {

namespace fs = std::filesystem;

korvix::Status createPrivateFolders(const fs::path& folder) {
    fs::path built;
    for (const fs::path& part : folder) {
        built /= part;
        // Creating first and accepting EEXIST leaves no gap between a test and the creation in
        // which another process could make the same folder.
        if (::mkdir(built.c_str(), 0700) == 0 || errno == EEXIST) continue;
        return korvix::fail(built.string() + ": " + korvix::os_error_text(errno));
    }
    std::error_code ec;
    // EEXIST is also the answer for a plain file of that name, so the final path is checked to be
    // a folder.
    if (!fs::is_directory(folder, ec)) return korvix::fail(folder.string() + " is not a folder");
    return {};
}

struct DebouncedFileWriter::State {
    fs::path url;
    runtime::Duration delay;
    runtime::Executor& queue;
    ErrorHandler onError;
    WriteCheck beforeWrite;

    std::mutex mutex;
    std::optional<std::string> pending;
    std::optional<std::string> written;
    runtime::TimerId timer;
    // Renewed by every (re)scheduling, so a job that was already on its way
    // when it was replaced does nothing.
    std::uint64_t generation = 0;
    // Zero means that the next failure starts the series of pauses afresh.
    runtime::Duration retryPause{};

    State(fs::path u, runtime::Duration d, runtime::Executor& q, ErrorHandler e, WriteCheck check)
        : url(std::move(u)), delay(d), queue(q), onError(std::move(e)), beforeWrite(std::move(check)) {}

    // Under the lock: replaces the scheduled write by one after `pause`.
    void scheduleLocked(const std::shared_ptr<State>& self, runtime::Duration pause) {
        if (timer) queue.cancel(timer);
        const std::uint64_t mine = ++generation;
        // The job holds the state weakly, so a scheduled write does not keep it alive once the
        // writer is gone.
        timer = queue.postAfter(pause, [weak = std::weak_ptr<State>(self), mine] {
            if (auto state = weak.lock()) state->timerFired(state, mine);
        });
    }

    void timerFired(const std::shared_ptr<State>& self, std::uint64_t mine) {
        std::optional<korvix::Error> failure;
        {
            std::lock_guard lock(mutex);
            if (mine != generation) return;
            timer = {};
            failure = writePendingLocked();
            if (failure) scheduleRetryLocked(self);
        }
        // Called without the lock, so the handler may itself call submit() or hasPending().
        if (failure && onError) onError(*failure);
    }

    // Under the lock: keeps the failed bytes and tries again after a pause
    // that starts at the delay (at least a tenth of a second) and doubles.
    void scheduleRetryLocked(const std::shared_ptr<State>& self) {
        constexpr runtime::Duration kShortestRetryPause = std::chrono::milliseconds(100);
        // A delay of 500 ms gives pauses of 0.5, 1, 2, 4, 8, 16 and 32 seconds, then 60; a delay
        // of 20 ms starts at 0.1.
        retryPause = retryPause == runtime::Duration{} ? std::max(delay, kShortestRetryPause)
                                                       : std::min(retryPause * 2, kLongestRetryPause);
        scheduleLocked(self, retryPause);
    }

    // Under the lock: writes `pending` if there is something to write. A
    // failure leaves `pending` in place.
    std::optional<korvix::Error> writePendingLocked() {
        if (!pending) return std::nullopt;
        std::error_code ec;
        // `written` is empty until this object's first successful write, so the first submission
        // is written even if the file already holds the same bytes.
        if (written && *written == *pending && fs::exists(url, ec)) {
            pending.reset();
            return std::nullopt;
        }
        // Runs with the mutex held, so the check must not call back into this writer.
        if (beforeWrite) {
            if (auto allowed = beforeWrite(); !allowed) return allowed.error();
        }
        if (auto folders = createPrivateFolders(url.parent_path()); !folders) return folders.error();
        if (auto write = korvix::write_atomically(url, *pending); !write) return write.error();
        written = std::move(pending);
        // Moving from an optional leaves it engaged, so without the reset hasPending() would stay
        // true.
        pending.reset();
        retryPause = {};
        return std::nullopt;
    }
};

DebouncedFileWriter::DebouncedFileWriter(fs::path url, runtime::Duration delay, runtime::Executor& queue,
                                         ErrorHandler onError, WriteCheck beforeWrite)
    : state_(std::make_shared<State>(std::move(url), delay, queue, std::move(onError), std::move(beforeWrite))) {}

// Taking the mutex waits for a write in progress; a job queued behind it then meets a new
// generation and returns.
DebouncedFileWriter::~DebouncedFileWriter() {
    std::lock_guard lock(state_->mutex);
    ++state_->generation;
    if (state_->timer) state_->queue.cancel(state_->timer);
}

const fs::path& DebouncedFileWriter::url() const { return state_->url; }

void DebouncedFileWriter::submit(std::string bytes) {
    std::lock_guard lock(state_->mutex);
    state_->pending = std::move(bytes);
    state_->retryPause = {};
    state_->scheduleLocked(state_, state_->delay);
}

korvix::Status DebouncedFileWriter::flush() {
    std::optional<korvix::Error> failure;
    {
        std::lock_guard lock(state_->mutex);
        // Makes a timer job already waiting for the mutex return without writing, as this call
        // takes over its bytes.
        ++state_->generation;
        if (state_->timer) state_->queue.cancel(state_->timer);
        state_->timer = {};
        failure = state_->writePendingLocked();
        if (failure) state_->scheduleRetryLocked(state_);
    }
    if (failure) {
        if (state_->onError) state_->onError(*failure);
        return korvix::fail(*failure);
    }
    return {};
}

bool DebouncedFileWriter::hasPending() const {
    std::lock_guard lock(state_->mutex);
    return state_->pending.has_value();
}

}  // namespace korvix_app::settings
