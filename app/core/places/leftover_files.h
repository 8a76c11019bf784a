#pragma once
// What the application's own writers leave in its data folder when it is
// killed part-way: scratch copies and the staging copies (".tmp") of the
// files they replace whole. The files themselves are always whole. Each
// writer names its own leftovers (a LeftoverTest beside the file it writes);
// the program hands the tests of every writer it has to removeLeftovers. The
// engine's files in the folder are the engine's to clean up, at its own start:
// one may still be ending while the application starts.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvix_app::places {

// Whether a file of this name in the data folder is a leftover of one writer.
using LeftoverTest = bool (*)(std::string_view name);

// Whether `name` is the staging copy of the file `file` replaces whole.
bool isStagingCopyOf(std::string_view name, std::string_view file);

// Removes the leftovers any of `tests` names in `folder` (regular files of
// this user only) and returns their names, sorted. Only while no other copy of
// the application runs.
std::vector<std::string> removeLeftovers(const std::filesystem::path& folder, std::span<const LeftoverTest> tests);

}  // namespace korvix_app::places
