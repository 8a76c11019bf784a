#pragma once
// The profiles file beside the configuration ("engine-config.profiles.json"):
// the stored profiles as a pretty JSON array, in the engine's list order.
//
// One unreadable profile makes the whole file unreadable and the engine starts
// with the built-in profiles. So that the next save cannot silently destroy
// what the user had, a file that existed but could not be read is kept beside
// the original under another name before it is first overwritten.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "engine/core/config.h"

namespace korvix_engine::formats {

struct StoredProfile {
    std::string id;    // 1 to 64 bytes when saved
    std::string name;  // 1 to 100 bytes when saved
    core::Config config;
    bool full = false;     // applies the whole portable configuration
    bool layouts = false;  // with `full`, also the layout mode and slot count
    friend bool operator==(const StoredProfile&, const StoredProfile&) = default;
};

// The configuration path with its last extension replaced by "profiles.json".
std::filesystem::path profiles_path_for(const std::filesystem::path& config_path);

std::string profiles_to_pretty_json(const std::vector<StoredProfile>& profiles);
// The whole list, or the first fault of any element (no partial list).
korvix::Result<std::vector<StoredProfile>> read_profiles(std::string_view bytes);

// coding, writing, research and portrait: the defaults with their own gap (and
// the vertical axis for portrait), `full` false, `layouts` true.
std::vector<StoredProfile> builtin_profiles();

// The profiles file of one engine run: read once at start-up, written on every
// save.
class ProfilesFile {
public:
    explicit ProfilesFile(std::filesystem::path path) : path_(std::move(path)) {}

    // The stored profiles, or the built-in ones when the file is missing or
    // cannot be read or decoded (the latter is logged as a warning).
    std::vector<StoredProfile> load();
    // Replaces the file with the list. When the file could not be read at
    // load(), it is first kept under a name of its own; if that fails, nothing
    // is written and the system's error text is returned (the next save tries
    // to keep it again).
    korvix::Status save(const std::vector<StoredProfile>& profiles);

    const std::filesystem::path& path() const { return path_; }
    // Where an unreadable file was kept, once it has been.
    const std::optional<std::filesystem::path>& kept_copy() const { return kept_copy_; }

private:
    korvix::Status keep_unreadable_file();
    korvix::Status cannot_keep(int code) const;

    std::filesystem::path path_;
    bool keep_before_overwrite_ = false;
    std::optional<std::filesystem::path> kept_copy_;
};

}  // namespace korvix_engine::formats
