/*
 * Pins how bundle descriptions, the values derived from them, guide addresses and the
 * accessibility repair state behave. Descriptions are either built in memory or produced by
 * MainBundle::describe() from a scratch folder laid out like an application, then passed as
 * arguments to AppIdentity and ResourceBundle. None of the tests calls MainBundle::install(), so
 * they leave the process-wide description as it is. The table-driven tests attach the row's input
 * or name to a failure, which is how a failing row is found.
 */
#include <gtest/gtest.h>

#include "app/core/identity/accessibility_trust.h"
#include "app/core/identity/app_identity.h"
#include "app/core/identity/guide_links.h"
#include "app/core/identity/main_bundle.h"
#include "base/testing/scratch_folder.h"
#include "base/json/reader.h"

namespace korvix_app::identity {
namespace {

// Builds a description without touching the disk. The parse result is dereferenced unchecked, so
// `infoJson` must be valid JSON; "null" is valid and gives a description without a dictionary.
BundleInfo bundleWithInfo(std::string_view infoJson) {
    return BundleInfo{"/Applications/Korvix.app", std::nullopt, "com.example.korvix",
                      *korvix::json::parse_value(infoJson)};
}

// Only the first type counts: when its scheme list is empty, the "b" of the second type is not
// used. The array is also taken as a whole, so a stray 5 after a good first type still leads to
// the default.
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
    // The identifier comes from the description's own field here, since the dictionary is empty;
    // once the field is reset, the built-in identifier takes over.
    BundleInfo anonymous = bundleWithInfo("{}");
    EXPECT_EQ(AppIdentity::bundleID(anonymous), "com.example.korvix");
    anonymous.identifier.reset();
    EXPECT_EQ(AppIdentity::bundleID(anonymous), "com.korvix.mac");
}

// The steps build on one another: folders are added from the least preferred place to the most
// preferred, and locate() is asked again after each addition.
TEST(ResourceBundle, FoundInTheResourcesBesideTheBundleOrFromTheBuild) {
    korvix::testing::ScratchFolder root;
    const auto app = root.path() / "Korvix.app";
    const auto resources = app / "Contents/Resources";
    std::filesystem::create_directories(resources);
    BundleInfo bundle{app, resources, std::nullopt, nullptr};
    // This folder is never created, so the last expectation also shows that locate() returns the
    // build's path without requiring it to exist.
    const std::filesystem::path build = root.path() / "build-resources";

    EXPECT_EQ(ResourceBundle::locate(bundle, build), resources);  // an .app without the bundle: itself
    std::filesystem::create_directories(app / ResourceBundle::bundleName);
    EXPECT_EQ(ResourceBundle::locate(bundle, build), app / ResourceBundle::bundleName);
    std::filesystem::create_directories(resources / ResourceBundle::bundleName);
    // The copy directly under the application folder still exists at this point, so this shows
    // that the one in the resources folder wins over it.
    EXPECT_EQ(ResourceBundle::locate(bundle, build), resources / ResourceBundle::bundleName);

    // With no resources folder in the description, the build's folder is the answer.
    BundleInfo development{root.path() / "bin", std::nullopt, std::nullopt, nullptr};
    EXPECT_EQ(ResourceBundle::locate(development, build), build);
}

// Follows a complete dictionary from the file through describe() to the AppIdentity getters. The
// values differ from the built-in ones, so a getter that ignored the dictionary would fail; the
// scheme, for instance, is "korvix-beta" and not "korvix".
TEST(MainBundle, AProgramInContentsMacOSRunsFromItsBundleWithItsDictionary) {
    korvix::testing::ScratchFolder root;
    const auto app = root.path() / "Korvix.app";
    std::filesystem::create_directories(app / "Contents/MacOS");
    korvix::testing::put_file(app / "Contents/Info.json", R"({
        "CFBundleIdentifier": "com.example.korvix", "CFBundleName": "Korvix",
        "CFBundleShortVersionString": "2.1", "CFBundleVersion": "77",
        "CFBundleURLTypes": [{"CFBundleURLSchemes": ["korvix-beta"]}]})");
    // The executable itself is not created: describe() looks only at its path and at the
    // information file.
    const auto described = MainBundle::describe(app / "Contents/MacOS/Korvix");
    // The message is evaluated only when the expectation fails, which is when `problem` holds a
    // value, so the dereference never meets an empty optional.
    EXPECT_FALSE(described.problem) << *described.problem;
    const BundleInfo& bundle = described.bundle;
    EXPECT_EQ(bundle.bundlePath, app);
    EXPECT_EQ(bundle.resourcesPath, app / "Contents/Resources");
    EXPECT_EQ(AppIdentity::bundleID(bundle), "com.example.korvix");
    EXPECT_EQ(AppIdentity::urlScheme(bundle), "korvix-beta");
    EXPECT_EQ(AppIdentity::shortVersion(bundle), "2.1");
    EXPECT_EQ(AppIdentity::buildVersion(bundle), "77");
}

// A build whose bundle has no dictionary, one that cannot be read, or one
// that lacks keys: every value falls back to the built-in one, and an
// unusable file says why.
TEST(MainBundle, WithoutAUsableDictionaryTheBuiltInValuesStand) {
    struct Case {
        const char* name;
        std::optional<std::string> file;  // none: there is no Info.json
        // Part of the expected message; none means that describe() must report no problem. Missing
        // keys and keys of the wrong kind belong to that second group, because only the file as a
        // whole can be refused.
        std::optional<std::string> problem;
    };
    const Case cases[] = {
        {"no file", std::nullopt, std::nullopt},
        {"keys missing", R"({"CFBundleName": "Korvix"})", std::nullopt},
        {"keys of the wrong kind",
         R"({"CFBundleIdentifier": 5, "CFBundleShortVersionString": [], "CFBundleURLTypes": 1})", std::nullopt},
        {"not JSON", "<plist><dict/></plist>", "is not JSON"},
        {"no object", R"(["CFBundleIdentifier"])", "holds no JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each row keeps one row's Info.json from being read by the next.
        korvix::testing::ScratchFolder root;
        const auto app = root.path() / "Korvix.app";
        std::filesystem::create_directories(app / "Contents/MacOS");
        if (c.file) korvix::testing::put_file(app / "Contents/Info.json", *c.file);
        const auto described = MainBundle::describe(app / "Contents/MacOS/Korvix");
        if (c.problem) {
            // ASSERT stops the test here, because the lines below dereference the problem.
            ASSERT_TRUE(described.problem);
            EXPECT_NE(described.problem->find(*c.problem), std::string::npos) << *described.problem;
            EXPECT_NE(described.problem->find("Info.json"), std::string::npos) << "names the file";
        } else {
            EXPECT_FALSE(described.problem);
        }
        const BundleInfo& bundle = described.bundle;
        // The bundle's path comes from the folder names alone, so it stands even when the
        // dictionary was refused.
        EXPECT_EQ(bundle.bundlePath, app);
        EXPECT_EQ(AppIdentity::bundleID(bundle), "com.korvix.mac");
        EXPECT_EQ(AppIdentity::urlScheme(bundle), "korvix");
        EXPECT_EQ(AppIdentity::shortVersion(bundle), "0.1.0");
        // Unlike the other values, the build version has no built-in fallback and stays absent.
        EXPECT_FALSE(AppIdentity::buildVersion(bundle));
        EXPECT_EQ(AppIdentity::displayName(bundle), "Korvix");
        // In the rows without a usable file the dictionary is null, so this also requires that a
        // lookup in a null value finds nothing.
        EXPECT_FALSE(bundle.info.find("KorvixWebsiteURL"));
    }

    // A program outside any bundle is a bundle of its own folder, with nothing to read.
    korvix::testing::ScratchFolder root;
    std::filesystem::create_directories(root.path() / "bin");
    // A dictionary lies right beside the program, so the expectations below fail if describe()
    // reads it outside a "Contents/MacOS" layout.
    korvix::testing::put_file(root.path() / "bin/Info.json", R"({"CFBundleIdentifier": "com.example.korvix"})");
    const auto bare = MainBundle::describe(root.path() / "bin/Korvix");
    EXPECT_FALSE(bare.problem);
    EXPECT_EQ(bare.bundle.bundlePath, root.path() / "bin");
    EXPECT_FALSE(bare.bundle.resourcesPath);
    EXPECT_TRUE(bare.bundle.info.is_null());
    EXPECT_EQ(AppIdentity::bundleID(bare.bundle), "com.korvix.mac");
}

// The rows fix how an address is put together. Outer and doubled slashes in the slug collapse, so
// "//guides//gestures/" becomes "guides/gestures", and a query on the base moves behind the
// finished path. A space is encoded in the slug but refused in the base. Slugs with "." or ".."
// segments, or with nothing left after the slashes go, give no address.
TEST(GuideLinks, AddressesOnlyOverHttpsOrLocallyAndOnlyForCleanSlugs) {
    ASSERT_EQ(GuideLinks::guides().size(), 6u);
    EXPECT_EQ(GuideLinks::guides()[2], (GuideLinks::Guide{"Stacks and tabs", "guides/stacks-and-tabs"}));
    struct Case {
        std::string_view base, language, slug;
        std::optional<std::string> url;
    };
    // A local host is accepted under other schemes too, as the ftp row shows, but the host must
    // match in full: "localhost.evil.com" is refused. Schemes match in either letter case and are
    // written back as given.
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

// Walks one object through its states, so each step relies on the count and trust left by the
// steps before it. While trusted, no refusal means none, the first asks for a retry and the second
// for a reset; without trust the need is a grant.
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
    // observeHost() returns true only for the change from untrusted to trusted; losing trust
    // returns false, as does seeing the same trusted state again.
    EXPECT_FALSE(trust.observeHost(false));
    EXPECT_EQ(trust.need(), Need::grant);
    trust.engineRefused();
    // The count stood at 2 before trust was lost, so 0 here shows both that the old refusals are
    // gone and that one made without trust is not counted.
    EXPECT_EQ(trust.refusals, 0);
    EXPECT_TRUE(trust.observeHost(true));
    EXPECT_EQ(trust.need(), Need::none);
    trust.engineRefused();
    trust.engineStarted();
    // Equality with a fresh trusted object shows that a successful start clears the refusal just
    // counted.
    EXPECT_EQ(trust, AccessibilityTrust(true));
}

}  // namespace
}  // namespace korvix_app::identity
