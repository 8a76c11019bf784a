/*
 * Opens both ends of a Unix stream socket, checks who is on the other end, and moves
 * newline-terminated messages across. The listening side uses the connecting side as a probe, to
 * tell a live server from a leftover socket file. A descriptor that is returned belongs to the
 * caller. Reading hands out views into one buffer that is refilled as needed, while writing loops
 * until the kernel has taken every byte or sending fails.
 */
#include "sim/wire/socket_io.h"

#include <errno.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace korvix::sim::wire {

namespace {

// Takes the error number as a parameter, so a caller can save errno before a close overwrites it.
std::string os_error(const char* what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

korvix::Result<sockaddr_un> address_of(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The terminating zero needs a byte too: where sun_path holds 108 bytes, a path of 107
    // characters fits and one of 108 is refused.
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return korvix::fail("socket path \"" + path + "\" is empty or too long");
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

korvix::Status ensure_private_folder(const std::string& folder) {
    struct stat info {};
    // lstat does not follow a symbolic link, so a link put in the folder's place fails the
    // directory test below.
    if (::lstat(folder.c_str(), &info) != 0) {
        if (errno != ENOENT)
            return korvix::fail(os_error(("cannot inspect " + folder).c_str(), errno));
        // Another process may create the folder first, so EEXIST is accepted and the second lstat
        // checks whatever is there now. Only the last level is made; its parent must exist.
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return korvix::fail(os_error(("cannot create " + folder).c_str(), errno));
        if (::lstat(folder.c_str(), &info) != 0)
            return korvix::fail(os_error(("cannot inspect " + folder).c_str(), errno));
    }
    // Any group or other permission bit refuses the folder: 0750 & 077 leaves 050, while 0700
    // leaves 0.
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
        return korvix::fail("the socket folder " + folder +
                            " must be a folder of yours that only you can open (mode 0700)");
    return {};
}

}  // namespace

std::string default_socket_path() {
    if (const char* path = std::getenv("KORVIX_SIM_SOCKET"); path && *path) return path;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return std::string(runtime) + "/korvix-sim/sim.sock";
    // The socket gets a subfolder of its own because listen_on demands a private folder, which
    // /tmp itself is not.
    return "/tmp/korvix-sim-" + std::to_string(::geteuid()) + "/sim.sock";
}

bool peer_is_same_user(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    // The kernel supplies these credentials, not the peer. If they cannot be read, the peer counts
    // as a stranger.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
    return credentials.uid == ::geteuid();
}

int peer_pid(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return 0;
    return credentials.pid;
}

korvix::Result<int> listen_on(const std::string& path) {
    auto address = address_of(path);
    if (!address) return korvix::fail(address.error().message);
    std::string folder = std::filesystem::path(path).parent_path().string();
    // A bare name such as "sim.sock" has no parent part, and lstat fails on an empty path.
    if (folder.empty()) folder = ".";
    if (auto ok = ensure_private_folder(folder); !ok) return korvix::fail(ok.error().message);

    struct stat info {};
    // A socket file outlives its server and would make bind fail, so one that nobody answers on is
    // removed first.
    if (::lstat(path.c_str(), &info) == 0) {
        if (!S_ISSOCK(info.st_mode))
            return korvix::fail(path + " exists and is not a socket; not replacing it");
        if (auto live = connect_to(path)) {
            ::close(*live);
            return korvix::fail("another korvix-sim already serves " + path);
        }
        ::unlink(path.c_str());
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return korvix::fail(os_error("cannot make a socket", errno));
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
        ::listen(fd, 16) != 0) {
        int error = errno;
        ::close(fd);
        return korvix::fail(os_error(("cannot listen on " + path).c_str(), error));
    }
    ::chmod(path.c_str(), 0600);
    return fd;
}

korvix::Result<int> connect_to(const std::string& path) {
    auto address = address_of(path);
    if (!address) return korvix::fail(address.error().message);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return korvix::fail(os_error("cannot make a socket", errno));
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
        int error = errno;
        ::close(fd);
        return korvix::fail(os_error(("cannot connect to " + path).c_str(), error));
    }
    if (!peer_is_same_user(fd)) {
        ::close(fd);
        return korvix::fail(path + " is served by another user; not using it");
    }
    return fd;
}

// Unread bytes lie in [begin_, end_), and the first scanned_ of them hold no newline. A returned
// view lasts only until the next call, which may move or reallocate the buffer. A blank line comes
// back as an empty view, whereas an empty optional means no whole line is there.
korvix::Result<std::optional<std::string_view>> LineReader::next(Fill fill) {
    constexpr std::size_t kChunk = 65536;
    while (true) {
        const char* from = buffer_.data() + begin_ + scanned_;
        if (const void* found = std::memchr(from, '\n', end_ - begin_ - scanned_)) {
            std::size_t newline = std::size_t(static_cast<const char*>(found) - buffer_.data());
            std::string_view line(buffer_.data() + begin_, newline - begin_);
            begin_ = newline + 1;
            scanned_ = 0;
            return std::optional<std::string_view>(line);
        }
        // Counted from begin_, so it stays right after the move below. With "ab\ncd" buffered,
        // "ab" is returned, then "cd" sets this to 2 and the next search starts at the bytes after
        // it.
        scanned_ = end_ - begin_;
        if (scanned_ > max_line_) return korvix::fail("message too long");
        if (fill == Fill::none || ended_) return std::optional<std::string_view>();
        // The unread bytes move to the front; the buffer grows only for a longer line.
        if (begin_ > 0) {
            std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
            end_ -= begin_;
            begin_ = 0;
        }
        // Leaves room for at least one chunk: with end_ at 10000 in a 65536-byte buffer, 75536 is
        // needed and doubling gives 131072.
        if (buffer_.size() < end_ + kChunk) buffer_.resize(std::max(end_ + kChunk, buffer_.size() * 2));
        ssize_t n = ::recv(fd_, buffer_.data() + end_, buffer_.size() - end_,
                           fill == Fill::available ? MSG_DONTWAIT : 0);
        if (n == 0) {
            // Text left without a newline is never returned as a line.
            ended_ = true;
            return std::optional<std::string_view>();
        }
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return std::optional<std::string_view>();
            return korvix::fail(os_error("read failed", errno));
        }
        end_ += std::size_t(n);
    }
}

bool write_parts(int fd, std::initializer_list<std::string_view> parts) {
    constexpr std::size_t kMostParts = 8;
    iovec pieces[kMostParts];
    std::size_t count = 0;
    std::size_t remaining = 0;
    for (std::string_view part : parts) {
        if (part.empty()) continue;
        // Refused before anything is sent, so no partial message goes out.
        if (count == kMostParts) return false;
        pieces[count++] = {const_cast<char*>(part.data()), part.size()};
        remaining += part.size();
    }
    msghdr message{};
    message.msg_iov = pieces;
    message.msg_iovlen = count;
    while (remaining > 0) {
        // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE that would
        // end the process.
        ssize_t n = ::sendmsg(fd, &message, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        remaining -= std::size_t(n);
        // Skips what went out.
        for (std::size_t done = std::size_t(n); done > 0;) {
            // One send may stop inside a part. With parts of 5 and 1 bytes and 3 sent, the first
            // keeps its last 2 bytes; with 5 sent, the second becomes the front.
            std::size_t step = std::min(done, message.msg_iov->iov_len);
            message.msg_iov->iov_base = static_cast<char*>(message.msg_iov->iov_base) + step;
            message.msg_iov->iov_len -= step;
            done -= step;
            if (message.msg_iov->iov_len == 0) {
                ++message.msg_iov;
                --message.msg_iovlen;
            }
        }
    }
    return true;
}

bool write_all(int fd, std::string_view text) { return write_parts(fd, {text}); }

}  // namespace korvix::sim::wire
