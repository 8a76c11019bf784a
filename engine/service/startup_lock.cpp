#include "engine/service/startup_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "base/os_error.h"
#include "engine/service/socket_path.h"

namespace korvix_engine::service {

std::filesystem::path startup_lock_path(const std::filesystem::path& socket_path) {
    return std::filesystem::path(socket_path.native() + ".lock");
}

StartupLock::StartupLock(StartupLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

StartupLock& StartupLock::operator=(StartupLock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

StartupLock::~StartupLock() { release(); }

void StartupLock::release() {
    // Closing the only descriptor of the open file lets go of the lock.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

korvix::Result<StartupLock, core::EngineError> take_startup_lock(const std::filesystem::path& socket_path) {
    using core::EngineError;
    const std::filesystem::path path = startup_lock_path(socket_path);
    // No link is followed and a FIFO put under the name cannot hold the open.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        // A link, a folder, a socket or a FIFO at the lock path.
        if (errno == ELOOP || errno == EISDIR || errno == ENXIO) {
            return korvix::fail(EngineError::invalid_input(std::string(kUnusableLockRefusal)));
        }
        return korvix::fail(EngineError::io(korvix::os_error_text(errno)));
    }
    StartupLock lock(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0) return korvix::fail(EngineError::io(korvix::os_error_text(errno)));
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        return korvix::fail(EngineError::invalid_input(std::string(kUnusableLockRefusal)));
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) {
            return korvix::fail(EngineError::invalid_input(std::string(kEngineRunningRefusal)));
        }
        return korvix::fail(EngineError::io(korvix::os_error_text(errno)));
    }
    return lock;
}

}  // namespace korvix_engine::service
