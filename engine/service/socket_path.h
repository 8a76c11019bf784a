#pragma once
// Making the socket path ready for a new engine, binding the listener there, and
// taking the socket file away again at exit.
//
// The path comes from the command line, so nothing found there is removed on a
// guess: only a socket owned by the engine's user that refuses connections (an
// engine that died without cleaning up) is replaced. A socket that answers, or
// anything else, stops start-up and is left alone.
//
// The folder must be the engine user's and closed to everyone else's writes:
// in a folder where another user can rename and create files, that user could
// put a socket of their own in the engine's place and answer its clients.

#include <sys/types.h>

#include <filesystem>

#include "base/result.h"
#include "engine/core/engine_error.h"

namespace korvix_engine::service {

inline constexpr std::string_view kUnownedPathRefusal = "Refusing to replace an unowned or non-socket path";
inline constexpr std::string_view kEngineRunningRefusal = "A Korvix engine is already running at this socket";
inline constexpr std::string_view kOpenFolderRefusal =
    "Refusing a socket folder that another user owns or can write to";
// The longest socket address on the engine's home platform is 104 bytes,
// terminating NUL included; Linux would take 108, but one limit is kept.
inline constexpr std::size_t kSocketPathLimit = 104;

template <class T>
using ServiceResult = korvix::Result<T, core::EngineError>;

// A listening socket and which file it made, so that exit removes that file
// and never a newer engine's socket at the same path.
struct BoundListener {
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
};

// Creates the missing folder (0700), or checks that the existing one belongs
// to this process's user and is writable by nobody else (left as it is).
ServiceResult<void> prepare_socket_folder(const std::filesystem::path& path);

// Whether the path can name a socket: no NUL byte, under 104 bytes. Fails
// with the error binding would give.
ServiceResult<void> check_socket_address(const std::filesystem::path& path);

// Clears the path for binding: nothing there, or a stale socket of `owner`
// that was removed.
ServiceResult<void> clear_socket_path(const std::filesystem::path& path, uid_t owner);


// Binds and listens at the path (largest backlog) and sets the file to 0600.
ServiceResult<BoundListener> bind_listener(const std::filesystem::path& path);

// Removes the file at `path` only when it is still the socket `bound` made.
// True when it was removed.
bool remove_bound_socket(const std::filesystem::path& path, const BoundListener& bound);

}  // namespace korvix_engine::service
