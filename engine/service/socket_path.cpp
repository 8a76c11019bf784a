/*
 * Readies the folder for a Unix socket, clears a leftover socket file, binds the listener and
 * later removes its file. The folder has to exist and the old file has to be gone before
 * bind_listener runs, because bind fails on a path that is taken. The BoundListener it returns
 * carries the device and inode by which remove_bound_socket recognises the file as its own.
 */
#include "engine/service/socket_path.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>

#include "base/os_error.h"
#include "base/spdlog.h"
#include "engine/service/socket_support.h"

namespace korvix_engine::service {

namespace {

using core::EngineError;

EngineError io_error(int code) { return EngineError::io(korvix::os_error_text(code)); }

// The address for the path, or the error bind would report.
ServiceResult<sockaddr_un> socket_address(const std::filesystem::path& path) {
    const std::string& text = path.native();
    if (text.find('\0') != std::string::npos) {
        return korvix::fail(EngineError::io("paths must not contain interior null bytes"));
    }
    if (text.size() >= kSocketPathLimit) {
        return korvix::fail(EngineError::io("path must be shorter than SUN_LEN"));
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The terminating null isn't copied; the address was zeroed when it was made.
    std::memcpy(address.sun_path, text.data(), text.size());
    return address;
}

}  // namespace

ServiceResult<void> check_socket_address(const std::filesystem::path& path) {
    if (auto address = socket_address(path); !address) return korvix::fail(std::move(address).error());
    return {};
}

ServiceResult<void> prepare_socket_folder(const std::filesystem::path& path) {
    // The parent of the root is the root itself, so without this the root would be judged as the
    // socket's folder. An empty path also equals its root path and succeeds here.
    if (path == path.root_path()) return {};
    const std::filesystem::path folder = path.parent_path();
    if (!folder.empty()) {
        struct stat info {};
        if (::stat(folder.c_str(), &info) == 0) {
            // An existing folder is judged but never changed: with the right owner, mode 0755
            // passes and 0775 is refused. stat follows a symbolic link, so the target is what
            // counts.
            if (info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
                return korvix::fail(EngineError::invalid_input(std::string(kOpenFolderRefusal)));
            }
            return {};
        }
        std::error_code error;
        // Missing parents are created too, but only the last folder gets mode 0700 below.
        std::filesystem::create_directories(folder, error);
        if (error) return korvix::fail(io_error(error.value()));
    }
    // An empty folder part fails here: a bare file name gives no folder to secure.
    if (::chmod(folder.c_str(), 0700) != 0) return korvix::fail(io_error(errno));
    return {};
}

namespace {

enum class Probe { Answered, Refused };

// Connects without waiting: a listener with a full backlog is still alive.
ServiceResult<Probe> probe(const sockaddr_un& address) {
    int fd = open_stream_socket();
    if (fd < 0) return korvix::fail(io_error(errno));
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    int result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // errno is saved before close, which may overwrite it.
    int code = result == 0 ? 0 : errno;
    ::close(fd);
    if (result == 0 || code == EAGAIN || code == EINPROGRESS) return Probe::Answered;
    // A refused connection means the socket file is there but nobody listens on it. Any other
    // error is passed on as a failure, so the caller doesn't unlink a path whose state is unclear.
    if (code == ECONNREFUSED) return Probe::Refused;
    return korvix::fail(io_error(code));
}

}  // namespace

ServiceResult<void> clear_socket_path(const std::filesystem::path& path, uid_t owner) {
    struct stat info {};
    // lstat looks at the path itself, so a symbolic link is refused below as not being a socket,
    // even if it points to one. Any lstat failure counts as nothing to clear.
    if (::lstat(path.c_str(), &info) != 0) return {};
    if (!S_ISSOCK(info.st_mode) || info.st_uid != owner) {
        return korvix::fail(EngineError::invalid_input(std::string(kUnownedPathRefusal)));
    }
    auto address = socket_address(path);
    if (!address) return korvix::fail(std::move(address).error());
    auto answer = probe(*address);
    if (!answer) return korvix::fail(std::move(answer).error());
    if (*answer == Probe::Answered) {
        return korvix::fail(EngineError::invalid_input(std::string(kEngineRunningRefusal)));
    }
    spdlog::warn("removing stale socket {}", path.string());
    // A file that has vanished since the probe is the result wanted, so ENOENT is no error.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return korvix::fail(io_error(errno));
    return {};
}

ServiceResult<BoundListener> bind_listener(const std::filesystem::path& path) {
    auto address = socket_address(path);
    if (!address) return korvix::fail(std::move(address).error());
    BoundListener bound;
    bound.fd = open_stream_socket();
    if (bound.fd < 0) return korvix::fail(io_error(errno));
    auto give_up = [&](int code) -> ServiceResult<BoundListener> {
        ::close(bound.fd);
        return korvix::fail(io_error(code));
    };
    // A failed bind closes the descriptor but leaves the path alone, since whatever is there
    // wasn't made by this call.
    if (::bind(bound.fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
        return give_up(errno);
    }
    // Identity is read from the path, right after bind has created the file.
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) {
        bound.device = info.st_dev;
        bound.inode = info.st_ino;
    }
    if (::listen(bound.fd, SOMAXCONN) != 0) {
        // Saved first, because the lstat and unlink inside remove_bound_socket can overwrite
        // errno.
        int code = errno;
        remove_bound_socket(path, bound);
        return give_up(code);
    }
    if (::chmod(path.c_str(), 0600) != 0) {
        int code = errno;
        remove_bound_socket(path, bound);
        return give_up(code);
    }
    return bound;
}

bool remove_bound_socket(const std::filesystem::path& path, const BoundListener& bound) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return false;
    // If another process has since put its own socket at this path, the inode or device differs
    // and that file is left in place.
    if (!S_ISSOCK(info.st_mode) || info.st_dev != bound.device || info.st_ino != bound.inode) return false;
    return ::unlink(path.c_str()) == 0;
}

}  // namespace korvix_engine::service
