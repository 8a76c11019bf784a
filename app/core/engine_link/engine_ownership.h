#pragma once
// Who an engine found at the socket belongs to, read from /proc: its parent,
// whether a process exists, what program a process runs and as which user.
// The takeover of a stale engine signals a process only after these checks.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace korvix_app::engine_link {

class EngineOwnership {
public:
    // The engine program's file name.
    static constexpr std::string_view engineProgramName = "korvix-engine";

    // The parent process id, or absent for a process that cannot be read.
    static std::optional<pid_t> parent(pid_t pid);
    // Whether a process with that id exists (also when it belongs to another
    // user and cannot be signalled).
    static bool exists(pid_t pid);
    // Exists and has not ended (an ended process its parent has not reaped yet
    // still exists, as a zombie).
    static bool isRunning(pid_t pid);
    // Whether an engine whose parent is `parent` may be taken over by `own`:
    // no parent, 0 or 1, ourselves, or a parent that is not a live host.
    static bool isAbandoned(std::optional<pid_t> parent, pid_t own, const std::function<bool(pid_t)>& parentIsLiveHost);

    // The program a process runs, or absent when it cannot be read.
    static std::optional<std::filesystem::path> executable(pid_t pid);
    // The effective user a process runs as, or absent.
    static std::optional<uid_t> user(pid_t pid);
    // A process of `owner` that runs the engine program.
    static bool isEngineProcess(pid_t pid, uid_t owner);
};

}  // namespace korvix_app::engine_link
