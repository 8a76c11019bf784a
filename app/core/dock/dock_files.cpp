/*
 * Supports the Dock's notes on disk: UTC timestamps are written and read in one fixed form, files
 * are read in chunks up to a limit, and unreadable ones are renamed out of the way. setAside
 * builds the new name with iso8601 and leaves the refusal to overwrite to renameNoReplace, so no
 * separate check for existence can go stale before the move.
 */
#include "app/core/dock/dock_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>

#include "app/core/ids/uuid.h"

namespace korvix_app::dock {

std::string iso8601(runtime::WallTime time) {
    // Rounding down matters for times before 1970, where a plain cast would round toward zero and
    // so up to the next second.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(
        std::chrono::floor<std::chrono::seconds>(time));
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

std::optional<runtime::WallTime> parseIso8601(std::string_view text) {
    // Exactly YYYY-MM-DDTHH:MM:SSZ.
    if (text.size() != 20) return std::nullopt;
    static constexpr std::string_view shape = "dddd-dd-ddTdd:dd:ddZ";
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const char c = text[i];
        // A 'd' in the shape asks for a digit and any other character for itself, so number()
        // below meets digits only.
        if (shape[i] == 'd' ? (c < '0' || c > '9') : c != shape[i]) return std::nullopt;
    }
    auto number = [&](std::size_t at, std::size_t length) {
        int n = 0;
        for (std::size_t i = at; i < at + length; ++i) n = n * 10 + (text[i] - '0');
        return n;
    };
    std::tm parts{};
    parts.tm_year = number(0, 4) - 1900;
    parts.tm_mon = number(5, 2) - 1;
    parts.tm_mday = number(8, 2);
    parts.tm_hour = number(11, 2);
    parts.tm_min = number(14, 2);
    parts.tm_sec = number(17, 2);
    if (parts.tm_mon > 11 || parts.tm_mday < 1 || parts.tm_mday > 31 || parts.tm_hour > 23 || parts.tm_min > 59 ||
        parts.tm_sec > 60) {
        return std::nullopt;
    }
    // timegm reads the parts as UTC; mktime would shift them by the local time zone.
    const std::time_t seconds = timegm(&parts);
    return std::chrono::system_clock::from_time_t(seconds);
}

korvix::Result<std::string> readFileLimited(const std::filesystem::path& file, std::size_t limit) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return korvix::fail("cannot open " + file.filename().string());
    std::string bytes;
    char buffer[16384];
    // The last chunk is usually short: read then fails, but gcount still tells how many bytes
    // arrived.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > limit) return korvix::fail(file.filename().string() + " is too large");
    }
    if (in.bad()) return korvix::fail("cannot read " + file.filename().string());
    return bytes;
}

namespace {

// Renames without replacing: renameat2 where the file system offers it,
// else a hard link (which fails on an existing name) and an unlink.
int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // Only these two errors lead on to the hard link; another one, such as EEXIST, is the final
    // answer.
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    if (::unlink(from.c_str()) != 0) {
        // The unlink below may overwrite errno, so the first error is kept before the new name is
        // taken away again.
        const int error = errno;
        ::unlink(to.c_str());
        return error;
    }
    return 0;
}

}  // namespace

korvix::Result<std::filesystem::path> setAside(const std::filesystem::path& file, runtime::WallTime now) {
    std::string stamp = iso8601(now);
    // 2025-03-01T09:30:00Z becomes 2025-03-01T093000Z, which keeps colons out of the file name.
    std::erase(stamp, ':');
    const std::string stem = file.stem().string();
    const std::filesystem::path folder = file.parent_path();
    std::filesystem::path target = folder / (stem + ".unreadable-" + stamp + ".json");
    int error = renameNoReplace(file, target);
    if (error == EEXIST) {
        target = folder / (stem + ".unreadable-" + stamp + "-" + ids::Uuid::random().text().substr(0, 6) + ".json");
        error = renameNoReplace(file, target);
    }
    if (error != 0) return korvix::fail(std::string(std::strerror(error)));
    return target;
}

}  // namespace korvix_app::dock
