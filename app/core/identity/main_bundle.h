#pragma once
// The running application's bundle as the program describes it at start: its
// folder, its resources folder, its identifier and its information dictionary
// (the keys macOS keeps in Info.plist: CFBundleURLTypes, KorvixWebsiteURL, ...).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.h"

namespace korvix_app::identity {

struct BundleInfo {
    std::filesystem::path bundlePath;
    std::optional<std::filesystem::path> resourcesPath;
    std::optional<std::string> identifier;
    korvix::json::Value info;  // an object, or null when there is none

    // The dictionary's text under `key`; absent when missing, empty or not a text.
    std::optional<std::string> text(std::string_view key) const;
};

class MainBundle {
public:
    // The information dictionary's file in a bundle's "Contents" folder: a
    // JSON object, the build's stand-in for Info.plist.
    static constexpr std::string_view infoFileName = "Info.json";
    // Larger than any dictionary a build writes; a bigger file is not read.
    static constexpr std::uintmax_t infoFileLimit = 1 << 20;

    struct Described {
        BundleInfo bundle;
        // Why an information file that is there was not taken; none when it
        // was, or when there is none.
        std::optional<std::string> problem;
    };

    // The bundle a program at `executable` runs from. One in
    // "<bundle>/Contents/MacOS" belongs to that bundle: its resources are in
    // "Contents/Resources" and its dictionary in "Contents/Info.json". Any
    // other program is a bundle of its own folder, without a dictionary. The
    // identifier is the dictionary's CFBundleIdentifier when it is a text.
    static Described describe(const std::filesystem::path& executable);

    // A copy of the installed description; until one is installed, a bundle
    // without identifier or information at the current folder.
    static BundleInfo current();
    // The program calls this once at start, before anything reads the bundle.
    static void install(BundleInfo info);
};

}  // namespace korvix_app::identity
