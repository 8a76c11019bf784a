#pragma once
// Two threads that end the engine from outside: one woken by a termination
// signal (SIGINT, SIGTERM, SIGHUP), one that waits for the process that started
// the engine to exit. Both only post the exit event; the main loop then stops
// and puts every window back.

#include <sys/types.h>

#include <chrono>
#include <optional>

#include "base/result.h"
#include "engine/service/request_channel.h"

namespace korvix_engine::service {

// Set with any value, even empty: the engine does not watch its parent.
inline constexpr const char* kIgnoreParentVariable = "KORVIX_IGNORE_PARENT";

// Installs the handler for the three termination signals and starts the thread
// that posts the exit event once for every signal caught. The handler itself
// only wakes that thread. Once per process; a second call fails.
korvix::Status install_exit_on_signal(PostEvent post_exit);

// The process to watch: none when watching is switched off or the parent is
// already the system's launcher (id 1 or less).
std::optional<pid_t> host_process_to_watch(bool ignore_parent, pid_t parent);

// Decides from the environment and the parent id, logs the process it watches
// and starts the watcher thread. Fails only when the thread cannot start.
korvix::Status watch_parent_process(PostEvent post_exit);

struct HostWatchOptions {
    // Without a process handle the watcher checks this often whether the
    // process still exists.
    std::chrono::milliseconds poll_interval{1'000};
    bool use_process_handle = true;
};

// Blocks until process `pid` has exited, logs it and posts the exit event.
void watch_host_process(PostEvent post_exit, pid_t pid, HostWatchOptions options = {});

}  // namespace korvix_engine::service
