#pragma once
// The running application's bundle as the program describes it at start: its
// folder, its resources folder, its identifier and its information dictionary
// (the keys macOS keeps in Info.plist: CFBundleURLTypes, KorvixWebsiteURL, ...).

#include <filesystem>
#include <optional>
#include <string>

#include "base/json/value.h"

namespace korvix_app::identity {

struct BundleInfo {
    std::filesystem::path bundlePath;
    std::optional<std::filesystem::path> resourcesPath;
    std::optional<std::string> identifier;
    korvix::json::Value info;  // an object, or null when there is none
};

class MainBundle {
public:
    // A copy of the installed description; until one is installed, a bundle
    // without identifier or information at the current folder.
    static BundleInfo current();
    // The program calls this once at start, before anything reads the bundle.
    static void install(BundleInfo info);
};

}  // namespace korvix_app::identity
