// Korvix as the build lays it out, end to end: it runs from its Korvix.app
// with the information dictionary beside it, so Help's guides open their pages
// on the build's website and About shows the version with its build and the
// copyright; and "Check for Updates…" (the application menu, the panel's row,
// General's Learn row) starts the update framework's check, whose window the
// desktop shows with what the feed answered, while none of them can check.
// A copy in a bundle without the dictionary, or with keys missing, runs on
// the built-in values: no website, no update checks, version 0.1.0.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/core/about/about_panel.h"
#include "app/core/identity/app_identity.h"
#include "app/core/identity/guide_links.h"
#include "app/core/identity/main_bundle.h"
#include "tests/e2e/korvix_desktop_test.h"

namespace korvix::e2e {
namespace {

// Chooses a menu item of Korvix's with its menus in the menu bar: just after
// a window of Korvix's opens the desktop may not have them in front yet, and
// the engine, focusing a window of its own accord, or the panel closing may
// hand the menu bar to another application; the settings window brings Korvix
// in front again, as a user's click on it would. A choice refused did nothing.
bool chooseMenuItem(KorvixOnDesktop& korvix, DesktopDaemon& desktop, const std::string& menu,
                    const std::string& item) {
    return eventually([&] {
        const auto chosen = desktop.drive({"click-menu", menu, item});
        if (chosen.err.find("shows no menus of an application of its own") != std::string::npos)
            korvix.run_again({"korvix://settings?pane=general"});
        return chosen.status == 0;
    });
}

using Bundle = KorvixDesktopTest;
using Updates = KorvixDesktopTest;
using json::Value;
using korvix_app::identity::BundleInfo;
using korvix_app::identity::MainBundle;

// The bundle the build laid out, as the program reads it.
BundleInfo builtBundle() { return MainBundle::describe(KORVIX_APP_PROGRAM).bundle; }

bool checkForUpdatesEnabled(KorvixOnDesktop& korvix) {
    return korvix.menu_item_enabled("Korvix", "Check for Updates…");
}

std::vector<std::string> openedURLs(KorvixOnDesktop& korvix) {
    std::vector<std::string> urls;
    const Value state = korvix.app_state();
    const Value* opened = state.find("openedURLs");
    for (const Value& url : opened && opened->is_array() ? opened->as_array() : json::Array{})
        if (url.is_string()) urls.push_back(url.as_string());
    return urls;
}

// The framework's window showing this heading.
bool updaterShows(KorvixOnDesktop& korvix, const std::string& heading) {
    return korvix.wait_for_window("updater", [&](const Value& w) {
        const Value* elements = w.find("elements");
        for (const Value& e : elements && elements->is_array() ? elements->as_array() : json::Array{})
            if (KorvixOnDesktop::text(e, "identifier") == "updater.heading")
                return KorvixOnDesktop::text(e, "label") == heading;
        return false;
    }).has_value();
}

// The program the build laid out, copied into a bundle at `folder` with the
// engine and the core resources beside it as the build lays them, and with
// `info` as its information file (none when empty). The program's own path
// decides its bundle, so the copy is a link to the same file, not a symbolic one.
std::filesystem::path programInBundle(const std::filesystem::path& folder, const std::string& info) {
    namespace fs = std::filesystem;
    const fs::path built(KORVIX_APP_PROGRAM);
    const fs::path contents = folder / "Korvix.app" / "Contents";
    fs::create_directories(contents / "MacOS");
    fs::create_directories(contents / "Resources");
    const fs::path program = contents / "MacOS" / "Korvix";
    std::error_code ec;
    fs::create_hard_link(built, program, ec);
    if (ec) fs::copy_file(built, program);
    fs::create_symlink(fs::canonical(KORVIX_ENGINE_PROGRAM), contents / "MacOS" / "korvix-engine");
    const std::string resources(korvix_app::identity::ResourceBundle::bundleName);
    fs::create_directory_symlink(fs::canonical(built.parent_path().parent_path() / "Resources" / resources),
                                 contents / "Resources" / resources);
    if (!info.empty()) std::ofstream(contents / "Info.json") << info;
    return program;
}

// Whether the panel, its More group open, lists the update row.
bool panelListsUpdates(KorvixOnDesktop& korvix) {
    if (!korvix.open_panel()) throw std::runtime_error("the panel did not open");
    if (!korvix.element("popover.feedback")) korvix.click_element("popover.more");
    if (!korvix.wait_for_element("popover.feedback")) throw std::runtime_error("More did not open");
    const bool listed = korvix.element("popover.updates").has_value();
    korvix.key("escape");
    korvix.wait_until_gone("popover");
    return listed;
}

std::string lastUpdateChoice(KorvixOnDesktop& korvix) {
    const Value state = korvix.app_state();
    const Value* choices = state.find("updateChoices");
    if (!choices || !choices->is_array() || choices->as_array().empty()) return {};
    const Value& last = choices->as_array().back();
    return KorvixOnDesktop::text(last, "choice") + " " + KorvixOnDesktop::text(last, "version");
}

TEST_F(Bundle, HelpOpensEachGuideOnTheBuildsWebsiteAndAboutShowsItsVersionBuildAndCopyright) {
    const BundleInfo bundle = builtBundle();
    ASSERT_EQ(bundle.bundlePath.extension(), ".app");
    const Value* website = bundle.info.find("KorvixWebsiteURL");
    const Value* copyright = bundle.info.find("NSHumanReadableCopyright");
    ASSERT_TRUE(website && website->is_string() && copyright && copyright->is_string()) << "the build's dictionary";

    KorvixOnDesktop& korvix = start_korvix(notes_seen());
    ASSERT_TRUE(open_settings(korvix, "general", "General")) << korvix.log();

    std::vector<std::string> expected;
    for (const auto& guide : korvix_app::identity::GuideLinks::guides()) {
        const auto page = korvix_app::identity::GuideLinks::url(website->as_string(), "en", guide.slug);
        ASSERT_TRUE(page) << guide.slug;
        expected.push_back(*page);
        ASSERT_TRUE(chooseMenuItem(korvix, desktop, "Help", std::string(guide.title))) << guide.title;
        ASSERT_TRUE(eventually([&] { return openedURLs(korvix) == expected; }))
            << guide.title << " opened " << (openedURLs(korvix).empty() ? "nothing" : openedURLs(korvix).back())
            << korvix.log();
    }

    const auto about =
        korvix_app::about::AboutPanel::make(bundle, [](std::string_view key) { return std::string(key); });
    EXPECT_NE(about.version.find(" ("), std::string::npos) << "the build follows the version: " << about.version;
    ASSERT_TRUE(chooseMenuItem(korvix, desktop, "Korvix", "About Korvix"));
    ASSERT_TRUE(korvix.wait_for_element("about.version", [&](const Value& e) {
        return KorvixOnDesktop::text(e, "label") == about.version;
    })) << korvix.log();
    EXPECT_TRUE(korvix.wait_for_element("about.copyright", [&](const Value& e) {
        return KorvixOnDesktop::text(e, "label") == copyright->as_string();
    })) << korvix.log();
}

TEST_F(Updates, EachCheckShowsTheFrameworksWindowAndNoneCanCheckWhileItShows) {
    KorvixOnDesktop& korvix = start_korvix(notes_seen());
    ASSERT_TRUE(korvix.wait_until_engine_focus_in_front()) << desktop.drive({"apps"}).out << korvix.log();
    ASSERT_TRUE(open_settings(korvix, "general", "General")) << korvix.log();

    // The application menu: up to date; the item is refused while the window shows.
    ASSERT_TRUE(eventually([&] { return checkForUpdatesEnabled(korvix); })) << korvix.log();
    ASSERT_EQ(desktop.drive({"click-menu", "Korvix", "Check for Updates…"}).status, 0);
    ASSERT_TRUE(updaterShows(korvix, "Korvix is up to date")) << korvix.log();
    ASSERT_TRUE(eventually([&] { return !checkForUpdatesEnabled(korvix); })) << korvix.log();
    const auto refused = desktop.drive({"click-menu", "Korvix", "Check for Updates…"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("\"Korvix > Check for Updates…\" is disabled"), std::string::npos) << refused.err;
    ASSERT_EQ(korvix.click_element("updater.ok").status, 0);
    ASSERT_TRUE(korvix.wait_until_gone("updater")) << korvix.log();
    EXPECT_TRUE(eventually([&] { return checkForUpdatesEnabled(korvix); })) << korvix.log();

    // General's Learn row, with a newer version on the feed: installed.
    ASSERT_EQ(desktop.drive({"update-feed", "--offers", "0.2.0"}).status, 0);
    ASSERT_TRUE(korvix.wait_for_element("general.check-updates",
                                        [](const Value& e) { return KorvixOnDesktop::flag(e, "enabled"); }))
        << korvix.log();
    ASSERT_EQ(korvix.click_element("general.check-updates").status, 0) << korvix.log();
    ASSERT_TRUE(updaterShows(korvix, "A new version of Korvix is available")) << korvix.log();
    EXPECT_TRUE(korvix.wait_for_element("general.check-updates",
                                        [](const Value& e) { return !KorvixOnDesktop::flag(e, "enabled"); }))
        << "disabled while the framework's window shows";
    ASSERT_EQ(korvix.click_element("Install Update").status, 0);
    ASSERT_TRUE(korvix.wait_until_gone("updater")) << korvix.log();
    EXPECT_EQ(lastUpdateChoice(korvix), "Install Update 0.2.0");

    // The panel's row, with a feed that fails: Escape ends the window.
    ASSERT_EQ(desktop.drive({"update-feed", "--fails", "The update feed cannot be reached."}).status, 0);
    ASSERT_TRUE(korvix.open_panel()) << korvix.log();
    ASSERT_EQ(korvix.click_element("popover.more").status, 0) << korvix.log();
    ASSERT_TRUE(korvix.wait_for_element("popover.updates",
                                        [](const Value& e) { return KorvixOnDesktop::flag(e, "enabled"); }))
        << korvix.log();
    ASSERT_EQ(korvix.click_element("popover.updates").status, 0) << korvix.log();
    ASSERT_TRUE(updaterShows(korvix, "Korvix could not check for updates")) << korvix.log();
    EXPECT_TRUE(korvix.element("The update feed cannot be reached."));
    ASSERT_TRUE(korvix.wait_until_key("updater"));
    ASSERT_EQ(korvix.key("escape").status, 0);
    ASSERT_TRUE(korvix.wait_until_gone("updater")) << korvix.log();
    EXPECT_EQ(lastUpdateChoice(korvix), "OK 0.1.0");
    EXPECT_TRUE(eventually([&] { return checkForUpdatesEnabled(korvix); })) << korvix.log();
}

TEST_F(Bundle, ACopyWithoutTheDictionaryOrWithKeysMissingRunsOnTheBuiltInValues) {
    struct Case {
        const char* name;
        std::string info;
        std::string version;                  // as About shows it
        std::optional<std::string> website;   // where the guides open; none: the banner
    };
    const Case cases[] = {
        {"no information file", "", "Version 0.1.0", std::nullopt},
        {"an http feed, no build, no copyright",
         R"({"CFBundleShortVersionString": "2.0", "KorvixWebsiteURL": "https://korvix.example",
             "KorvixUpdateFeedURL": "http://korvix.example/appcast.xml",
             "KorvixUpdatePublicKey": "siIxQkKV1LA2Ld00gEASOpbpt/QbV/WEoqYZfLo2Fig="})",
         "Version 2.0", "https://korvix.example"},
    };
    int copy = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KorvixOnDesktop::Start start{};
        start.program = programInBundle(desktop.folder / ("copy" + std::to_string(++copy)), c.info);
        KorvixOnDesktop& korvix = start_korvix(R"({"onboarded": true, "lastSeenVersion": "9.9"})", false, start);
        ASSERT_TRUE(open_settings(korvix, "general", "General")) << korvix.log();

        // No updater: every place that checks stays off, and the panel lists no row.
        EXPECT_FALSE(checkForUpdatesEnabled(korvix)) << korvix.log();
        EXPECT_TRUE(korvix.wait_for_element("general.check-updates",
                                            [](const Value& e) { return !KorvixOnDesktop::flag(e, "enabled"); }))
            << korvix.log();
        EXPECT_FALSE(panelListsUpdates(korvix));
        const Value state = korvix.app_state();
        EXPECT_TRUE(state.find("updaters") && state.find("updaters")->as_array().empty()) << "no updater was made";

        // A guide opens its page on the website the dictionary names, or says there is none.
        ASSERT_TRUE(chooseMenuItem(korvix, desktop, "Help", "Getting started"));
        if (c.website) {
            const auto page = korvix_app::identity::GuideLinks::url(*c.website, "en", "guides/installation");
            EXPECT_TRUE(eventually([&] { return openedURLs(korvix) == std::vector<std::string>{*page}; }))
                << korvix.log();
        } else {
            EXPECT_TRUE(korvix.wait_for_element("banner.message", [](const Value& e) {
                return KorvixOnDesktop::text(e, "label") == "The website is not configured in this build.";
            })) << korvix.log();
            EXPECT_TRUE(openedURLs(korvix).empty());
        }

        // About: the version without a build, and no copyright line.
        ASSERT_TRUE(chooseMenuItem(korvix, desktop, "Korvix", "About Korvix"));
        EXPECT_TRUE(korvix.wait_for_element("about.version", [&](const Value& e) {
            return KorvixOnDesktop::text(e, "label") == c.version;
        })) << korvix.log();
        EXPECT_FALSE(korvix.element("about.copyright"));
    }
}

}  // namespace
}  // namespace korvix::e2e
