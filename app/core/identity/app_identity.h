#pragma once
// Facts about the running application that links, the single-instance
// hand-off, the permission repair and the about panel use: its bundle
// identifier, URL scheme and version, with built-in fallbacks; where the core library's resources are; the
// product's name and support address.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/identity/main_bundle.h"

namespace korvix_app::identity {

struct AppIdentity {
    static constexpr std::string_view defaultBundleID = "com.korvix.mac";
    static constexpr std::string_view defaultURLScheme = "korvix";

    // The main bundle's values, read on every call.
    static std::string bundleID();
    static std::string urlScheme();

    // The same rules for a given bundle.
    static std::string bundleID(const BundleInfo& bundle);
    // CFBundleDisplayName, else CFBundleName (non-empty texts), else the product's name.
    static std::string displayName(const BundleInfo& bundle);
    // CFBundleShortVersionString, the version people see; 0.1.0 without one.
    static std::string shortVersion(const BundleInfo& bundle);
    // CFBundleVersion, the build; absent when it is missing or empty.
    static std::optional<std::string> buildVersion(const BundleInfo& bundle);
    // The first scheme of the first URL type, used unchanged; the default when
    // CFBundleURLTypes is missing or not an array of objects, is empty, or its
    // first entry has no non-empty CFBundleURLSchemes array of texts.
    static std::string urlScheme(const BundleInfo& bundle);
};

struct ResourceBundle {
    static constexpr std::string_view bundleName = "Korvix_KorvixCore.bundle";
    // The folder of the core library's resources (language folders, fonts),
    // found once for the main bundle and kept.
    static const std::filesystem::path& current();
    // The rule behind it: the named bundle in the main bundle's resources, else
    // beside the bundle's own folder, else (outside an ".app", as during
    // development) the build's resource folder, else the main bundle itself.
    static std::filesystem::path locate(const BundleInfo& bundle, const std::filesystem::path& buildResources);
};

struct ProductInfo {
    static constexpr std::string_view name = "Korvix";
    // Used when the information dictionary names no KorvixSupportEmail.
    static constexpr std::string_view supportEmail = "support@korvix.app";
};

}  // namespace korvix_app::identity
