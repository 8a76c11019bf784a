/*
 * Works out which bundle an executable belongs to and holds one description for the whole process.
 * describe() judges the path by its folder names, reads the information file through readInfo(),
 * and returns the result without storing it. install() puts a description into a single
 * mutex-guarded slot, and current() hands out copies of it. Because describe() leaves the slot
 * alone, a caller has to pass its result to install() before current() can return it.
 */
#include "app/core/identity/main_bundle.h"

#include <fstream>
#include <iterator>
#include <mutex>

#include "base/json/reader.h"
#include "base/result.h"

namespace korvix_app::identity {

namespace {

namespace json = korvix::json;

struct InstalledBundle {
    std::mutex mutex;
    std::optional<BundleInfo> info;
};

// The slot is created on first use, so it is ready even for a caller that runs during static
// initialization.
InstalledBundle& installedBundle() {
    static InstalledBundle bundle;
    return bundle;
}

// The dictionary in `file`: none when there is no file; a problem when it
// cannot be read or holds no JSON object.
korvix::Result<json::Value> readInfo(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return json::Value();
    const auto size = std::filesystem::file_size(file, ec);
    // On failure file_size returns the largest uintmax_t, so the error has to be tested before the
    // limit; otherwise an unreadable file would be reported as too large.
    if (ec) return korvix::fail(file.string() + " cannot be read: " + ec.message());
    if (size > MainBundle::infoFileLimit) return korvix::fail(file.string() + " is too large to be an information file");
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The buffer iterators leave the stream's state as it was, so what shows up here is a file
    // that could not be opened.
    if (!in && !in.eof()) return korvix::fail(file.string() + " cannot be read");
    auto parsed = json::parse_value(text);
    if (!parsed) return korvix::fail(file.string() + " is not JSON: " + parsed.error().text());
    if (!parsed->is_object()) return korvix::fail(file.string() + " holds no JSON object");
    return std::move(*parsed);
}

}  // namespace

std::optional<std::string> BundleInfo::text(std::string_view key) const {
    const json::Value* value = info.find(key);
    if (!value || !value->is_string() || value->as_string().empty()) return std::nullopt;
    return value->as_string();
}

MainBundle::Described MainBundle::describe(const std::filesystem::path& executable) {
    Described described;
    BundleInfo& bundle = described.bundle;
    const std::filesystem::path folder = executable.parent_path();
    const std::filesystem::path contents = folder.parent_path();
    // "/A/K.app/Contents/MacOS/K" passes and gives "/A/K.app"; a relative "Contents/MacOS/K" has
    // nothing above "Contents" and is treated as a plain folder.
    if (folder.filename() != "MacOS" || contents.filename() != "Contents" || contents.parent_path().empty()) {
        bundle.bundlePath = folder;
        bundle.info = nullptr;
        return described;
    }
    bundle.bundlePath = contents.parent_path();
    bundle.resourcesPath = contents / "Resources";
    auto info = readInfo(contents / infoFileName);
    if (!info) {
        described.problem = info.error().message;
        bundle.info = nullptr;
        return described;
    }
    bundle.info = std::move(*info);
    // text() searches bundle.info, so the dictionary must be moved in first.
    bundle.identifier = bundle.text("CFBundleIdentifier");
    return described;
}

BundleInfo MainBundle::current() {
    InstalledBundle& installed = installedBundle();
    std::lock_guard lock(installed.mutex);
    if (installed.info) return *installed.info;
    std::error_code ec;
    // With an error code, current_path gives an empty path on failure instead of throwing.
    return BundleInfo{std::filesystem::current_path(ec), std::nullopt, std::nullopt, nullptr};
}

void MainBundle::install(BundleInfo info) {
    InstalledBundle& installed = installedBundle();
    std::lock_guard lock(installed.mutex);
    installed.info = std::move(info);
}

}  // namespace korvix_app::identity
