#include "app/core/engine_link/log_rotation.h"

#include <sys/stat.h>

#include <cstdio>

namespace korvix_app::engine_link {

std::filesystem::path LogRotation::olderGeneration(const std::filesystem::path& log) {
    return std::filesystem::path(log.string() + ".1");
}

bool LogRotation::rotateIfNeeded(const std::filesystem::path& log) {
    struct stat info {};
    // The link itself is looked at: a link planted at the log's name is not
    // rotated (and opening it later refuses to follow it).
    if (::lstat(log.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (!needsRotation(static_cast<std::uint64_t>(info.st_size))) return false;
    const auto older = olderGeneration(log);
    std::error_code ignored;
    std::filesystem::remove(older, ignored);
    return std::rename(log.c_str(), older.c_str()) == 0;
}

}  // namespace korvix_app::engine_link
