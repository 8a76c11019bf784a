/*
 * Clears half-written files out of a folder by offering each entry's name to a set of name tests
 * and deleting the entries they claim.
 */
#include "app/core/places/leftover_files.h"

#include <algorithm>
#include <system_error>

#include "base/atomic_write.h"

namespace korvix_app::places {

namespace fs = std::filesystem;

bool isStagingCopyOf(std::string_view name, std::string_view file) {
    return !file.empty() && korvix::staging_path_for(fs::path(file)).native() == name;
}

std::vector<std::string> removeLeftovers(const fs::path& folder, std::span<const LeftoverTest> tests) {
    std::vector<std::string> removed;
    std::error_code unreadable;
    for (fs::directory_iterator entry(folder, unreadable), end; !unreadable && entry != end;
         entry.increment(unreadable)) {
        std::string name = entry->path().filename().string();
        const bool leftover = std::any_of(tests.begin(), tests.end(), [&](LeftoverTest test) { return test(name); });
        // A name is reported only when remove_own_file succeeds; a claimed entry it turns down
        // goes unreported.
        if (leftover && korvix::remove_own_file(entry->path())) removed.push_back(std::move(name));
    }
    // Directory order is unspecified, so sorting makes the result repeatable.
    std::sort(removed.begin(), removed.end());
    return removed;
}

}  // namespace korvix_app::places
