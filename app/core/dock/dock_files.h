#pragma once
// The small file chores of the Dock's notes: dates as ISO 8601 text, whole
// files read with a limit, and moving an unreadable file aside without ever
// replacing another one.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/runtime/clock.h"
#include "base/result.h"

namespace korvix_app::dock {

// "2025-03-01T09:30:00Z": UTC, to the second.
std::string iso8601(runtime::WallTime time);
std::optional<runtime::WallTime> parseIso8601(std::string_view text);

// The whole file when it exists, can be read and holds at most `limit` bytes.
korvix::Result<std::string> readFileLimited(const std::filesystem::path& file, std::size_t limit);

// Moves `file` to "<stem>.unreadable-<stamp>.json" beside it (a random suffix
// when that name is taken); never replaces an existing file. The new path, or
// the reason it stayed where it is.
korvix::Result<std::filesystem::path> setAside(const std::filesystem::path& file, runtime::WallTime now);

}  // namespace korvix_app::dock
