#pragma once
// One engine per socket path. Checking for a live engine and replacing a stale
// socket cannot be made atomic by themselves: two engines starting together
// could both find the socket stale, both replace it, and leave one of them
// serving a socket file that is gone. So an engine first takes an exclusive
// lock on "<socket>.lock" and holds it until it ends; the kernel lets go of it
// when the process dies in any way, so a crash never leaves it taken.

#include <filesystem>
#include <string_view>

#include "base/result.h"
#include "engine/core/engine_error.h"

namespace korvix_engine::service {

inline constexpr std::string_view kUnusableLockRefusal = "Refusing a start-up lock that is not a file of this user";

// The lock file of a socket path: the path with ".lock" added.
std::filesystem::path startup_lock_path(const std::filesystem::path& socket_path);

class StartupLock {
public:
    StartupLock() = default;
    StartupLock(StartupLock&& other) noexcept;
    StartupLock& operator=(StartupLock&& other) noexcept;
    ~StartupLock();
    StartupLock(const StartupLock&) = delete;
    StartupLock& operator=(const StartupLock&) = delete;

    bool held() const { return fd_ >= 0; }
    void release();

private:
    friend korvix::Result<StartupLock, core::EngineError> take_startup_lock(const std::filesystem::path&);
    explicit StartupLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// Takes the lock without waiting. Fails with "Invalid input: A Korvix engine is
// already running at this socket" while another engine holds it, with the
// refusal above when something other than a regular file of this user is at
// the lock path (it is left alone), or with the system's text.
korvix::Result<StartupLock, core::EngineError> take_startup_lock(const std::filesystem::path& socket_path);

}  // namespace korvix_engine::service
