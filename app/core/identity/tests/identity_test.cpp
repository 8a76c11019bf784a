#include <gtest/gtest.h>

#include "app/core/identity/accessibility_trust.h"
#include "app/core/identity/app_identity.h"
#include "app/core/identity/guide_links.h"
#include "base/testing/scratch_folder.h"
#include "base/json/reader.h"

namespace korvix_app::identity {
namespace {

BundleInfo bundleWithInfo(std::string_view infoJson) {
    return BundleInfo{"/Applications/Korvix.app", std::nullopt, "com.example.korvix",
                      *korvix::json::parse_value(infoJson)};
}

TEST(AppIdentity, UrlSchemeIsTheFirstSchemeOfTheFirstTypeOrTheDefault) {
    struct Case {
        std::string_view info;
        std::string_view scheme;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"{}", "korvix"},
             {"null", "korvix"},
             {R"({"CFBundleURLTypes": []})", "korvix"},
             {R"({"CFBundleURLTypes": {"CFBundleURLSchemes": ["a"]}})", "korvix"},
             {R"({"CFBundleURLTypes": [{"CFBundleURLSchemes": []}, {"CFBundleURLSchemes": ["b"]}]})", "korvix"},
             {R"({"CFBundleURLTypes": [{"CFBundleURLSchemes": ["a", "b"]}, {"CFBundleURLSchemes": ["c"]}]})", "a"},
             {R"({"CFBundleURLTypes": [{"CFBundleURLSchemes": [1]}]})", "korvix"},
             {R"({"CFBundleURLTypes": [{"CFBundleURLSchemes": ["a"]}, 5]})", "korvix"},
             {R"({"CFBundleURLTypes": [{"CFBundleURLName": "x"}]})", "korvix"},
         }) {
        EXPECT_EQ(AppIdentity::urlScheme(bundleWithInfo(c.info)), c.scheme) << c.info;
    }
    BundleInfo anonymous = bundleWithInfo("{}");
    EXPECT_EQ(AppIdentity::bundleID(anonymous), "com.example.korvix");
    anonymous.identifier.reset();
    EXPECT_EQ(AppIdentity::bundleID(anonymous), "com.korvix.mac");
}

TEST(ResourceBundle, FoundInTheResourcesBesideTheBundleOrFromTheBuild) {
    korvix::testing::ScratchFolder root;
    const auto app = root.path() / "Korvix.app";
    const auto resources = app / "Contents/Resources";
    std::filesystem::create_directories(resources);
    BundleInfo bundle{app, resources, std::nullopt, nullptr};
    const std::filesystem::path build = root.path() / "build-resources";

    EXPECT_EQ(ResourceBundle::locate(bundle, build), resources);  // an .app without the bundle: itself
    std::filesystem::create_directories(app / ResourceBundle::bundleName);
    EXPECT_EQ(ResourceBundle::locate(bundle, build), app / ResourceBundle::bundleName);
    std::filesystem::create_directories(resources / ResourceBundle::bundleName);
    EXPECT_EQ(ResourceBundle::locate(bundle, build), resources / ResourceBundle::bundleName);

    BundleInfo development{root.path() / "bin", std::nullopt, std::nullopt, nullptr};
    EXPECT_EQ(ResourceBundle::locate(development, build), build);
}

TEST(GuideLinks, AddressesOnlyOverHttpsOrLocallyAndOnlyForCleanSlugs) {
    ASSERT_EQ(GuideLinks::guides().size(), 6u);
    EXPECT_EQ(GuideLinks::guides()[2], (GuideLinks::Guide{"Stacks and tabs", "guides/stacks-and-tabs"}));
    struct Case {
        std::string_view base, language, slug;
        std::optional<std::string> url;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"https://korvix.app", "de", "guides/stacks-and-tabs", "https://korvix.app/de/guides/stacks-and-tabs"},
             {"https://korvix.app/", "en", "guides/gestures", "https://korvix.app/en/guides/gestures"},
             {"https://korvix.app/docs", "fr", "//guides//gestures/", "https://korvix.app/docs/fr/guides/gestures"},
             {"https://korvix.app/docs/?v=2", "fr", "guides", "https://korvix.app/docs/fr/guides?v=2"},
             {"http://localhost:8080", "en", "a", "http://localhost:8080/en/a"},
             {"http://127.0.0.1", "en", "a", "http://127.0.0.1/en/a"},
             {"HTTPS://Korvix.app", "en", "a", "HTTPS://Korvix.app/en/a"},
             {"https://korvix.app", "pt-BR", "v1.2/notes", "https://korvix.app/pt-BR/v1.2/notes"},
             {"https://korvix.app", "en", "a b", "https://korvix.app/en/a%20b"},
             {"http://korvix.app", "en", "a", std::nullopt},
             {"http://localhost.evil.com", "en", "a", std::nullopt},
             {"ftp://localhost", "en", "a", "ftp://localhost/en/a"},
             {"korvix.app", "en", "a", std::nullopt},
             {"https://", "en", "a", std::nullopt},
             {"https://korvix.app/a b", "en", "a", std::nullopt},
             {"https://korvix.app", "en", "", std::nullopt},
             {"https://korvix.app", "en", "///", std::nullopt},
             {"https://korvix.app", "en", "guides/../secret", std::nullopt},
             {"https://korvix.app", "en", "./guides", std::nullopt},
         }) {
        EXPECT_EQ(GuideLinks::url(c.base, c.language, c.slug), c.url) << c.base << " " << c.slug;
    }
}

TEST(AccessibilityTrust, RefusalsCountOnlyWhileTrustedAndChooseTheRepair) {
    using Need = AccessibilityTrust::Need;
    AccessibilityTrust trust(true);
    EXPECT_EQ(trust.need(), Need::none);
    trust.engineRefused();
    EXPECT_EQ(trust.need(), Need::retry);
    trust.engineRefused();
    EXPECT_EQ(trust.need(), Need::reset);
    EXPECT_FALSE(trust.observeHost(true));  // already trusted: keeps the count
    EXPECT_EQ(trust.refusals, 2);
    EXPECT_FALSE(trust.observeHost(false));
    EXPECT_EQ(trust.need(), Need::grant);
    trust.engineRefused();
    EXPECT_EQ(trust.refusals, 0);
    EXPECT_TRUE(trust.observeHost(true));
    EXPECT_EQ(trust.need(), Need::none);
    trust.engineRefused();
    trust.engineStarted();
    EXPECT_EQ(trust, AccessibilityTrust(true));
}

}  // namespace
}  // namespace korvix_app::identity
