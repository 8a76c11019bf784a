#pragma once
// Writes the newest of quickly repeated changes to one file: each submission
// pushes the write back by a full delay, so a burst ends in one write; bytes
// equal to those last written (to a file still there) are not written again;
// missing folders are created 0700; the file is replaced atomically.
//
// A write that fails keeps its bytes: they are tried again after a growing
// pause (the delay, doubled each time, at most a minute) until a write works
// or newer bytes replace them, and flush() tries them once more. So a full
// disk or a read-only folder never loses the last edit while the program runs.
//
// Runs its jobs on the executor it is given (a serial queue of its own in the
// program, the ManualScheduler in tests); submit and flush may be called from
// any thread.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/core/runtime/clock.h"
#include "app/core/runtime/executor.h"
#include "base/result.h"

namespace korvix_app::settings {

class DebouncedFileWriter {
public:
    using ErrorHandler = std::function<void(const korvix::Error&)>;
    // Asked right before each write; a failure stops the write as a failed
    // write would (the bytes are kept and tried again).
    using WriteCheck = std::function<korvix::Status()>;

    static constexpr runtime::Duration kLongestRetryPause = std::chrono::minutes(1);

    // `onError` hears of every failed write, on the thread that wrote.
    DebouncedFileWriter(std::filesystem::path url, runtime::Duration delay, runtime::Executor& queue,
                        ErrorHandler onError, WriteCheck beforeWrite = nullptr);
    // Drops the scheduled write: an owner that must keep pending bytes flushes first.
    ~DebouncedFileWriter();
    DebouncedFileWriter(const DebouncedFileWriter&) = delete;
    DebouncedFileWriter& operator=(const DebouncedFileWriter&) = delete;

    const std::filesystem::path& url() const;
    // Replaces the pending bytes and (re)starts the delay; returns at once.
    void submit(std::string bytes);
    // Writes the pending bytes now, if any, after cancelling the scheduled
    // write; the outcome of that write (success when there was nothing to write).
    korvix::Status flush();
    // Whether bytes wait to be written (scheduled, or kept after a failure).
    bool hasPending() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Creates the folder and its missing parents; folders it creates get the
// permissions 0700, existing ones keep theirs.
korvix::Status createPrivateFolders(const std::filesystem::path& folder);

}  // namespace korvix_app::settings
