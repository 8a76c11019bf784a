#pragma once
// Replacing a file whole, so a reader never sees half of it: the bytes go to a
// sibling staging file that is synced to disk and then renamed over the target.
// Shared by the engine's files and the application's.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/os_error.h"
#include "base/result.h"

namespace korvix {

namespace atomic_write_detail {
namespace fs = std::filesystem;

inline korvix::Failure<korvix::Error> os_failure(int code) {
    return korvix::fail(korvix::os_error_text(code));
}

// Follows a chain of symbolic links to the path that will really be replaced.
// A dangling link resolves to the path it names, which is then created.
inline korvix::Result<fs::path> resolve_links(fs::path path) {
    constexpr int kMaxLinks = 40;  // the usual system limit; more is a loop
    for (int hops = 0; hops < kMaxLinks; ++hops) {
        std::error_code error;
        const fs::file_status status = fs::symlink_status(path, error);
        if (error || status.type() != fs::file_type::symlink) return path;
        fs::path link_target = fs::read_symlink(path, error);
        if (error) return os_failure(error.value());
        path = link_target.is_absolute() ? link_target : path.parent_path() / link_target;
    }
    return os_failure(ELOOP);
}

inline korvix::Status write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return os_failure(errno);
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return {};
}

inline korvix::Status sync_to_disk(int fd) {
#ifdef F_FULLFSYNC
    // macOS: plain fsync leaves the data in the drive's cache.
    if (::fcntl(fd, F_FULLFSYNC) == 0) return {};
#endif
    while (::fsync(fd) != 0) {
        if (errno != EINTR) return os_failure(errno);
    }
    return {};
}

inline korvix::Status write_and_sync(const fs::path& staging, std::string_view bytes) {
    // A leftover staging file (or a link planted at its name) is discarded, so
    // the file we write is always a fresh one with our permissions.
    if (::unlink(staging.c_str()) != 0 && errno != ENOENT) return os_failure(errno);
    const int fd = ::open(staging.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return os_failure(errno);
    korvix::Status status = write_all(fd, bytes);
    if (status) status = sync_to_disk(fd);
    if (::close(fd) != 0 && status && errno != EINTR) status = os_failure(errno);
    return status;
}

}  // namespace atomic_write_detail

// The sibling that stages `target`: the target's own name followed by ".tmp"
// ("engine-config.json" -> "engine-config.json.tmp"). Each target has its own
// staging name, so two files written side by side never share one.
inline std::filesystem::path staging_path_for(const std::filesystem::path& target) {
    std::filesystem::path staging = target;
    staging += ".tmp";
    return staging;
}

// The first half of write_atomically, for changes that span several files:
// the bytes are written and synced beside the target; commit() moves them into
// place. A staged file that is never committed is removed when it goes away.
class StagedFile {
public:
    static korvix::Result<StagedFile> stage(const std::filesystem::path& target, std::string_view bytes) {
        using namespace atomic_write_detail;
        korvix::Result<fs::path> resolved = resolve_links(target);
        if (!resolved) return korvix::fail(resolved.error());
        StagedFile staged;
        staged.destination_ = std::move(*resolved);
        staged.staging_ = staging_path_for(staged.destination_);
        if (korvix::Status written = write_and_sync(staged.staging_, bytes); !written) {
            ::unlink(staged.staging_.c_str());
            return korvix::fail(written.error());
        }
        staged.pending_ = true;
        return staged;
    }

    StagedFile(StagedFile&& other) noexcept
        : destination_(std::move(other.destination_)), staging_(std::move(other.staging_)), pending_(other.pending_) {
        other.pending_ = false;
    }
    StagedFile& operator=(StagedFile&& other) noexcept {
        if (this != &other) {
            discard();
            destination_ = std::move(other.destination_);
            staging_ = std::move(other.staging_);
            pending_ = other.pending_;
            other.pending_ = false;
        }
        return *this;
    }
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    ~StagedFile() { discard(); }

    // Renames the staged bytes over the target; once only.
    korvix::Status commit() {
        if (!pending_) return atomic_write_detail::os_failure(ENOENT);
        pending_ = false;
        if (::rename(staging_.c_str(), destination_.c_str()) == 0) return {};
        const int code = errno;
        ::unlink(staging_.c_str());
        return atomic_write_detail::os_failure(code);
    }
    void discard() {
        if (pending_) ::unlink(staging_.c_str());
        pending_ = false;
    }

private:
    StagedFile() = default;
    std::filesystem::path destination_;
    std::filesystem::path staging_;
    bool pending_ = false;
};

// Writes `bytes` exactly (no line feed added) to the staging sibling, created
// 0600, syncs it and renames it over the target. A target that is a symbolic
// link is written through: the file the link points at is replaced and the
// link stays. Fails with the operating system's error text; on failure the
// target is untouched and no staging file is left behind.
inline korvix::Status write_atomically(const std::filesystem::path& target, std::string_view bytes) {
    auto staged = StagedFile::stage(target, bytes);
    if (!staged) return korvix::fail(staged.error());
    return staged->commit();
}

// Whether `target` (through its links) already is what write_atomically would
// leave there: a regular file of ours, private (0600), holding exactly `bytes`.
inline bool holds_exactly(const std::filesystem::path& target, std::string_view bytes) {
    using namespace atomic_write_detail;
    korvix::Result<fs::path> resolved = resolve_links(target);
    if (!resolved) return false;
    const int fd = ::open(resolved->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    struct stat info {};
    bool same = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 07777) == 0600 &&
                info.st_uid == ::geteuid() && static_cast<std::size_t>(info.st_size) == bytes.size();
    std::string held(same ? bytes.size() : 0, '\0');
    std::size_t got = 0;
    while (same && got < held.size()) {
        const ssize_t n = ::read(fd, held.data() + got, held.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) same = false;
        else got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return same && held == bytes;
}

// Removes `file` when it is a regular file of this user (not a link, a
// folder or someone else's file); true when it was removed.
inline bool remove_own_file(const std::filesystem::path& file) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) return false;
    return ::unlink(file.c_str()) == 0;
}

// Removes what a write of `target` leaves when its process is killed between
// writing the staging file and renaming it: the staging sibling of the file
// the write would replace (through the target's links, as the writer stages
// it). The target itself is never touched. Only for a target that no running
// process may be writing at this moment. True when a leftover was removed.
inline bool remove_leftover_staging(const std::filesystem::path& target) {
    korvix::Result<std::filesystem::path> resolved = atomic_write_detail::resolve_links(target);
    return resolved && remove_own_file(staging_path_for(*resolved));
}

// write_atomically, skipped when the target already holds exactly `bytes`
// privately: an unchanged file costs a read instead of a flush to the disk,
// which on a busy disk takes from a millisecond to a fifth of a second.
inline korvix::Status write_atomically_if_changed(const std::filesystem::path& target, std::string_view bytes) {
    if (holds_exactly(target, bytes)) return {};
    return write_atomically(target, bytes);
}

}  // namespace korvix
