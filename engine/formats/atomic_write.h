#pragma once
// Replacing a file whole, so a reader never sees half of it: the bytes go to a
// sibling staging file that is synced to disk and then renamed over the target.

#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace korvix_engine::formats {

// The sibling that stages `target`: the target's own name followed by ".tmp"
// ("engine-config.json" -> "engine-config.json.tmp"). Each target has its own
// staging name, so two files written side by side never share one.
std::filesystem::path staging_path_for(const std::filesystem::path& target);

// Writes `bytes` exactly (no line feed added) to the staging sibling, created
// 0600, syncs it and renames it over the target. A target that is a symbolic
// link is written through: the file the link points at is replaced and the
// link stays. Fails with the operating system's error text; on failure the
// target is untouched and no staging file is left behind.
korvix::Status write_atomically(const std::filesystem::path& target, std::string_view bytes);

}  // namespace korvix_engine::formats
