#pragma once
// What the application's own writers leave in its data folder when it is
// killed part-way: the scratch copy of a configuration handed to the engine's
// check ("validate-<request id>.json", and the staging copy of its write),
// and the staging copies (".tmp") of the files it replaces whole: the
// settings, the Dock backup and lease, the last desk. The files themselves
// are always whole. The engine's files in the folder (its configuration,
// session, profiles and parked frames) are the engine's to clean up, at its
// own start: one may still be ending while the application starts.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace korvix_app::places {

// Whether a file of this name in the data folder is such a leftover.
bool isApplicationLeftover(std::string_view name);

// Removes the leftovers in `folder` (regular files of this user only) and
// returns their names. Only while no other copy of the application runs.
std::vector<std::string> removeApplicationLeftovers(const std::filesystem::path& folder);

}  // namespace korvix_app::places
