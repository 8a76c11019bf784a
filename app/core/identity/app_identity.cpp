/*
 * Answers identity questions from a BundleInfo, with a built-in fallback for most values that are
 * absent or of the wrong shape. The overloads without an argument pass the main bundle to the ones
 * that hold the rules, so the rules can be applied to any bundle. The resource folder is found by
 * probing the disk, and the result for the main bundle is kept.
 */
#include "app/core/identity/app_identity.h"

#ifndef KORVIX_APP_CORE_RESOURCES
#define KORVIX_APP_CORE_RESOURCES ""
#endif

namespace korvix_app::identity {

namespace json = korvix::json;

std::string AppIdentity::bundleID() { return bundleID(MainBundle::current()); }

std::string AppIdentity::urlScheme() { return urlScheme(MainBundle::current()); }

std::string AppIdentity::bundleID(const BundleInfo& bundle) {
    return bundle.identifier ? *bundle.identifier : std::string(defaultBundleID);
}

std::string AppIdentity::urlScheme(const BundleInfo& bundle) {
    const json::Value* types = bundle.info.find("CFBundleURLTypes");
    if (!types || !types->is_array() || types->as_array().empty()) return std::string(defaultURLScheme);
    // Every entry is checked, though just the first is used: one that is not an object, even the
    // last, discards the whole list in favour of the default.
    for (const json::Value& type : types->as_array()) {
        if (!type.is_object()) return std::string(defaultURLScheme);
    }
    const json::Value* schemes = types->as_array().front().find("CFBundleURLSchemes");
    if (!schemes || !schemes->is_array() || schemes->as_array().empty()) return std::string(defaultURLScheme);
    // The same all-or-nothing rule: a first scheme that is a text is not used if a later one is a
    // number.
    for (const json::Value& scheme : schemes->as_array()) {
        if (!scheme.is_string()) return std::string(defaultURLScheme);
    }
    return schemes->as_array().front().as_string();
}

std::string AppIdentity::displayName(const BundleInfo& bundle) {
    for (std::string_view key : {"CFBundleDisplayName", "CFBundleName"})
        if (auto name = bundle.text(key)) return *name;
    return std::string(ProductInfo::name);
}

std::string AppIdentity::shortVersion(const BundleInfo& bundle) {
    if (const json::Value* version = bundle.info.find("CFBundleShortVersionString"); version && version->is_string())
        return version->as_string();
    return "0.1.0";
}

std::optional<std::string> AppIdentity::buildVersion(const BundleInfo& bundle) {
    return bundle.text("CFBundleVersion");
}

std::filesystem::path ResourceBundle::locate(const BundleInfo& bundle,
                                             const std::filesystem::path& buildResources) {
    // With an error code, is_directory reports a failed probe as false instead of throwing, so the
    // search moves on to the next place.
    std::error_code ec;
    if (bundle.resourcesPath) {
        const std::filesystem::path inResources = *bundle.resourcesPath / bundleName;
        if (std::filesystem::is_directory(inResources, ec)) return inResources;
    }
    const std::filesystem::path beside = bundle.bundlePath / bundleName;
    if (std::filesystem::is_directory(beside, ec)) return beside;
    // Both probes have failed by now, and the build's folder is returned without checking that it
    // exists.
    if (bundle.bundlePath.extension() != ".app") return buildResources;
    return bundle.resourcesPath ? *bundle.resourcesPath : bundle.bundlePath;
}

const std::filesystem::path& ResourceBundle::current() {
    // Initialised on the first call and once even with several threads, so the returned reference
    // stays valid and later changes on disk go unnoticed.
    static const std::filesystem::path folder =
        locate(MainBundle::current(), std::filesystem::path(KORVIX_APP_CORE_RESOURCES));
    return folder;
}

}  // namespace korvix_app::identity
