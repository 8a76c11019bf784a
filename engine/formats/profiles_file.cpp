/*
 * Reads and writes the stored profile list and keeps a file it could not read from being
 * overwritten unseen. load() tries the file and falls back to builtin_profiles(); any failure
 * other than a missing file sets keep_before_overwrite_, and the next save() acts on that flag.
 * save() then has keep_unreadable_file() put the old file under a free name by way of keep_as()
 * before the new text is written. load() therefore has to run before the first save() for the
 * protection to apply.
 */
#include "engine/formats/profiles_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "base/os_error.h"
#include "base/spdlog.h"
#include "engine/core/config_json.h"
#include "engine/formats/atomic_write.h"
#include "engine/formats/file_bytes.h"
#include "base/json/decode.h"
#include "base/json/reader.h"
#include "base/json/writer.h"
#include "engine/formats/record_fields.h"
#include "engine/types/text_escape.h"

namespace korvix_engine::formats {

namespace fs = std::filesystem;

namespace {

using korvix::json::DecodeStatus;
using korvix::json::Node;

// The switch in read_profile goes by position in this list, so the two change together; the
// required bits cover the first three names, leaving full and layouts optional.
constexpr std::array<std::string_view, 5> kProfileFields = {"id", "name", "config", "full", "layouts"};
constexpr korvix::json::RecordShape kProfileShape = {
    .name = "StoredProfile",
    .fields = kProfileFields,
    .required = 0b00111,
    .min_array_length = 3,
    .unknown = korvix::json::UnknownFields::Skip,
};

korvix::Result<StoredProfile> read_profile(const Node& node) {
    StoredProfile profile;
    korvix::json::Value config;
    // Kept apart from the profile until the record is done: layouts may be absent, and its default
    // depends on config, which can come later in the object.
    std::optional<bool> layouts;
    auto status = korvix::json::read_record(node, kProfileShape, [&](std::size_t field, const Node& value) -> DecodeStatus {
        switch (field) {
            case 0: return store(profile.id, korvix::json::read_string(value));
            case 1: return store(profile.name, korvix::json::read_string(value));
            case 2:
                config = korvix::json::to_value(value);
                return {};
            case 3: {
                std::optional<bool> full;
                auto stored = store(full, korvix::json::read_optional(value, korvix::json::read_bool));
                // A missing "full" leaves the member at its default of false, and an empty
                // optional gives false too.
                profile.full = full.value_or(false);
                return stored;
            }
            default: return store(layouts, korvix::json::read_optional(value, korvix::json::read_bool));
        }
    });
    if (!status) return korvix::fail(status.error().text());
    // Files from before the flag existed: layouts came along when the stored
    // configuration named a layout mode.
    profile.layouts = layouts.value_or(config.find("layoutMode") != nullptr);
    // Takes config by move, so the layoutMode lookup has to come first.
    auto parsed = core::Config::from_value(std::move(config));
    if (!parsed) return korvix::fail(std::move(parsed).error());
    profile.config = std::move(*parsed);
    return profile;
}

StoredProfile builtin(std::string id, std::string name, std::uint16_t gap,
                      core::LayoutAxis axis = core::LayoutAxis::Horizontal) {
    // config is left out here and so starts as a default core::Config; only gap and axis are then
    // set on it.
    StoredProfile profile{.id = std::move(id), .name = std::move(name), .full = false, .layouts = true};
    profile.config.gap = gap;
    profile.config.axis = axis;
    return profile;
}

// Path text for the log, escaped so that a control character in a file name, such as a newline,
// cannot split the line.
std::string shown(const fs::path& path) { return types::escape_control_characters(path.string()); }

// Keeps `original` under `copy` without replacing anything at `copy`: a hard
// link where the file system has them, else a byte copy. EEXIST means `copy`
// is taken.
korvix::Result<void, int> keep_as(const fs::path& original, const fs::path& copy) {
    // link() fails with EEXIST when the name is taken, so checking the name and claiming it are
    // one step.
    if (::link(original.c_str(), copy.c_str()) == 0) return {};
    int code = errno;
    // These two are answers for the caller: try the next name, or nothing is there to keep. Other
    // codes, such as those of a file system without hard links, lead to the byte copy.
    if (code == EEXIST || code == ENOENT) return korvix::fail(code);
    auto bytes = read_file_bytes(original);
    if (!bytes) return korvix::fail(bytes.error().code);
    // O_EXCL makes open() fail with EEXIST if the name appeared since the link attempt, so nothing
    // is replaced here either; mode 0600 limits the copy to its owner.
    int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return korvix::fail(errno);
    std::string_view rest = *bytes;
    while (!rest.empty()) {
        ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes sets no errno, so it is reported as EIO instead of looping forever.
        if (n <= 0) {
            code = n < 0 ? errno : EIO;
            ::close(fd);
            ::unlink(copy.c_str());
            return korvix::fail(code);
        }
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        code = errno;
        ::unlink(copy.c_str());
        return korvix::fail(code);
    }
    return {};
}

}  // namespace

fs::path profiles_path_for(const fs::path& config_path) {
    fs::path path = config_path;
    path.replace_extension("profiles.json");
    return path;
}

std::string profiles_to_pretty_json(const std::vector<StoredProfile>& profiles) {
    std::string out;
    korvix::json::StringSink sink(out);
    korvix::json::Writer writer(sink, korvix::json::Layout::Indented);
    writer.begin_array();
    for (const StoredProfile& profile : profiles) {
        writer.begin_object();
        writer.key("id");
        writer.string(profile.id);
        writer.key("name");
        writer.string(profile.name);
        writer.key("config");
        core::write_config_pretty(profile.config, writer);
        writer.key("full");
        writer.boolean(profile.full);
        writer.key("layouts");
        writer.boolean(profile.layouts);
        writer.end_object();
    }
    writer.end_array();
    return out;
}

korvix::Result<std::vector<StoredProfile>> read_profiles(std::string_view bytes) {
    auto document = korvix::json::parse_document(bytes);
    if (!document) return korvix::fail(document.error().text());
    if (!document->is_array()) return korvix::fail(korvix::json::invalid_type(*document, "a sequence").text());
    std::vector<StoredProfile> profiles;
    profiles.reserve(document->items.size());
    for (const Node& item : document->items) {
        auto profile = read_profile(item);
        if (!profile) return korvix::fail(std::move(profile).error());
        profiles.push_back(std::move(*profile));
    }
    return profiles;
}

std::vector<StoredProfile> builtin_profiles() {
    std::vector<StoredProfile> profiles;
    profiles.push_back(builtin("coding", "Coding", 10));
    profiles.push_back(builtin("writing", "Writing", 24));
    profiles.push_back(builtin("research", "Research", 14));
    profiles.push_back(builtin("portrait", "Portrait", 12, core::LayoutAxis::Vertical));
    return profiles;
}

std::vector<StoredProfile> ProfilesFile::load() {
    auto bytes = read_file_bytes(path_);
    if (!bytes) {
        if (bytes.error().code == ENOENT) return builtin_profiles();
        // Only this and the decode failure below set the flag. A missing file does not, since
        // there is nothing to keep.
        keep_before_overwrite_ = true;
        spdlog::warn("profiles file {} cannot be read ({}); using the built-in profiles", shown(path_),
                     bytes.error().message);
        return builtin_profiles();
    }
    auto profiles = read_profiles(*bytes);
    if (!profiles) {
        keep_before_overwrite_ = true;
        spdlog::warn("profiles file {} cannot be decoded ({}); using the built-in profiles", shown(path_),
                     profiles.error().message);
        return builtin_profiles();
    }
    return std::move(*profiles);
}

korvix::Status ProfilesFile::keep_unreadable_file() {
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        fs::path copy = path_;
        copy += attempt == 1 ? ".unreadable" : ".unreadable-" + std::to_string(attempt);
        auto kept = keep_as(path_, copy);
        if (kept) {
            kept_copy_ = copy;
            spdlog::warn("kept the unreadable profiles file at {}", shown(copy));
            return {};
        }
        if (kept.error() == ENOENT) return {};  // gone meanwhile: nothing left to lose
        if (kept.error() != EEXIST) return cannot_keep(kept.error());
    }
    return cannot_keep(EEXIST);  // every name taken
}

korvix::Status ProfilesFile::cannot_keep(int code) const {
    // The requester hears the system's own words; the log says which file it was about.
    const std::string text = korvix::os_error_text(code);
    spdlog::warn("cannot keep a copy of the unreadable profiles file {}: {}", shown(path_), text);
    return korvix::fail(text);
}

korvix::Status ProfilesFile::save(const std::vector<StoredProfile>& profiles) {
    if (keep_before_overwrite_) {
        if (auto kept = keep_unreadable_file(); !kept) return kept;
        // Cleared only after the copy was made or the file was found gone, so a failed attempt
        // leaves it set, while later saves after a success make no further copies.
        keep_before_overwrite_ = false;
    }
    return write_atomically(path_, profiles_to_pretty_json(profiles));
}

}  // namespace korvix_engine::formats
