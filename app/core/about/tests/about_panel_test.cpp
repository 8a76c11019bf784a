/*
 * Checks the panel made from bundle info written as JSON, once with a lookup that returns its keys
 * unchanged and once with a German one. The table test compares whole panels, so a difference in
 * one field is enough to fail a case.
 */
#include "app/core/about/about_panel.h"

#include <gtest/gtest.h>

#include "base/json/reader.h"

namespace korvix_app::about {
namespace {

identity::BundleInfo bundleWith(const std::string& info) {
    identity::BundleInfo bundle;
    // The parse result is dereferenced at once, so the info text must be valid JSON; "null" is
    // valid too and serves as the case with no entries.
    bundle.info = *korvix::json::parse_value(info);
    return bundle;
}

// With the key as its own translation, the expected texts are the English patterns with the values
// filled in.
std::string asWritten(std::string_view key) { return std::string(key); }

TEST(AboutPanel, ShowsTheBundlesNameVersionBuildAndCopyright) {
    struct Case {
        const char* info;
        AboutPanel shown;
    };
    const Case cases[] = {
        // Outside a bundle: the product's name and the version the application reports.
        {"null", {"About Korvix", "Korvix", "Version 0.1.0", std::nullopt}},
        {R"({"CFBundleName": "Korvix", "CFBundleShortVersionString": "1.2", "CFBundleVersion": "345",
             "NSHumanReadableCopyright": "© 2026 Korvix"})",
         {"About Korvix", "Korvix", "Version 1.2 (345)", "© 2026 Korvix"}},
        // A build the same as the version, or empty, is not repeated.
        {R"({"CFBundleShortVersionString": "1.2", "CFBundleVersion": "1.2"})",
         {"About Korvix", "Korvix", "Version 1.2", std::nullopt}},
        {R"({"CFBundleShortVersionString": "1.2", "CFBundleVersion": "", "NSHumanReadableCopyright": ""})",
         {"About Korvix", "Korvix", "Version 1.2", std::nullopt}},
        // The display name comes first; texts that are not text count as missing.
        {R"({"CFBundleDisplayName": "Korvix Beta", "CFBundleName": "Korvix", "CFBundleVersion": 7})",
         {"About Korvix Beta", "Korvix Beta", "Version 0.1.0", std::nullopt}},
        {R"({"CFBundleDisplayName": "", "CFBundleName": "Korvix & Co", "CFBundleVersion": "9"})",
         {"About Korvix & Co", "Korvix & Co", "Version 0.1.0 (9)", std::nullopt}},
    };
    for (const Case& c : cases) {
        // The cases share one expectation, so a failure names its case by the info text.
        SCOPED_TRACE(c.info);
        EXPECT_EQ(AboutPanel::make(bundleWith(c.info), asWritten), c.shown);
    }
}

TEST(AboutPanel, ItsTextsAreTranslated) {
    const auto german = [](std::string_view key) -> std::string {
        if (key == "About %@") return "Über %@";
        // The German pattern differs only inside the parentheses, so "(Build 12)" can appear only
        // if the two-value pattern went through the lookup.
        if (key == "Version %@ (%@)") return "Version %@ (Build %@)";
        return std::string(key);
    };
    const AboutPanel panel =
        AboutPanel::make(bundleWith(R"({"CFBundleShortVersionString": "2.0", "CFBundleVersion": "12"})"), german);
    EXPECT_EQ(panel.title, "Über Korvix");
    EXPECT_EQ(panel.version, "Version 2.0 (Build 12)");
}

}  // namespace
}  // namespace korvix_app::about
