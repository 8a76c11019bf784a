#pragma once
// Where the application keeps its files on Linux, in place of the macOS
// folders:
//   data      $XDG_DATA_HOME/Korvix, else ~/.local/share/Korvix (settings.json,
//             engine-config.json, the Dock backup, the last desk); created 0700
//             by whoever writes into it first
//   logs      $XDG_STATE_HOME/Korvix, else ~/.local/state/Korvix (engine.log)
//   runtime   $XDG_RUNTIME_DIR, else <temporary folder>/korvix-<uid>: the engine
//             socket, the single-instance lock and the hand-off socket.
// The runtime folder must be private: a real folder (not a link), owned by the
// user, with no access for group or others. A shared /tmp name is never used
// directly, so no other user can plant or squat the socket or the lock.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace korvix_app::places {

// What the places are computed from; `current()` reads the process's own.
struct UserEnvironment {
    std::function<std::optional<std::string>(std::string_view)> variable;
    uid_t uid = 0;
    // The home folder when HOME is not set.
    std::filesystem::path accountHome;

    static UserEnvironment current();
    std::filesystem::path home() const;
};

std::filesystem::path dataFolder(const UserEnvironment& environment);
std::filesystem::path logFolder(const UserEnvironment& environment);

// The private per-user runtime folder, created (0700) when it is our own
// fallback. Fails when no folder that passes the privacy check can be had.
korvix::Result<std::filesystem::path> runtimeFolder(const UserEnvironment& environment);

// Whether `folder` is a real directory owned by `uid` with no group or other
// permission bits; the failure names what is wrong.
korvix::Status checkPrivateFolder(const std::filesystem::path& folder, uid_t uid);

// "korvix-<uid>.sock" and "korvix-<uid>.lock" in the runtime folder.
std::filesystem::path engineSocketPath(const std::filesystem::path& runtime, uid_t uid);
std::filesystem::path instanceLockPath(const std::filesystem::path& runtime, uid_t uid);

}  // namespace korvix_app::places
