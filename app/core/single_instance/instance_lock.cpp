/*
 * Takes an exclusive, non-waiting flock on a per-user file and records the holder's process id in
 * it. The open descriptor is the lock: it is stored only after the file checks and the flock have
 * passed, and closing it in the destructor lets the lock go. Reading the owner opens the file
 * afresh without locking, so it works while another holder has it; the number tells who wrote
 * last, not that the lock is still held.
 */
#include "app/core/single_instance/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <string>

namespace korvix_app::single_instance {

InstanceLock::InstanceLock(std::string_view name, const std::filesystem::path& runtimeFolder)
    : path_(runtimeFolder / (std::string(name) + "-" + std::to_string(::getuid()) + ".lock")) {}

InstanceLock::InstanceLock(std::filesystem::path path) : path_(std::move(path)) {}

InstanceLock::~InstanceLock() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

InstanceLock::Outcome InstanceLock::acquire() {
    // To flock, a second open would be a separate holder and find the lock busy, so a held lock
    // answers from its descriptor.
    if (descriptor_ >= 0) return Outcome::held;
    // No links followed, nothing inherited by children, and a FIFO planted
    // under the name cannot block the open.
    unavailableBecause_ = 0;
    const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        unavailableBecause_ = errno;
        return Outcome::unavailable;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(fd);
        return Outcome::unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // close() may change errno, so the reason is kept first.
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return Outcome::busy;
        unavailableBecause_ = error;
        return Outcome::unavailable;
    }
    const std::string text = std::to_string(::getpid()) + "\n";
    // Reached only with the lock won, so a busy copy leaves the holder's id alone. Without the
    // truncation, "77\n" over "12345\n" would leave "77\n45\n".
    if (::ftruncate(fd, 0) == 0) {
        // A short write leaves the owner unknown to a second copy; the lock holds all the same.
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, text.data(), text.size(), 0);
    }
    descriptor_ = fd;
    return Outcome::held;
}

std::optional<pid_t> InstanceLock::ownerPID() const {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    char buffer[64];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (got <= 0) return std::nullopt;
    std::string_view text(buffer, static_cast<std::size_t>(got));
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    // from_chars accepts a minus but no plus, so one plus is dropped here; "+-5" keeps its plus
    // and is refused.
    if (text.starts_with('+') && !text.substr(1).starts_with('-')) text.remove_prefix(1);
    std::int32_t pid = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
    // The whole trimmed text must be the number: "12a" stops early, and "99999999999" does not fit
    // 32 bits.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return static_cast<pid_t>(pid);
}

}  // namespace korvix_app::single_instance
