// The settings and feedback windows with the real program on the korvix-sim
// desktop: a link from a second copy opens settings on the Shortcuts pane (with
// the release notes' sheet over it, whose Continue gives the window its keys
// back) and makes the application a regular one while it shows; the search
// narrows the sidebar; a
// chord recorded in a field is saved, reaches the engine and works; a chord
// another action or a hot key of Korvix's has is refused, neither acting while
// the field records; feedback goes out as a mail link and Copy
// Diagnostics fills the pasteboard.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/core/engine_link/engine_document.h"
#include "app/core/store/app_store.h"
#include "base/json/value.h"
#include "base/json/writer.h"
#include "engine/formats/tests/scratch_folder.h"
#include "tests/e2e/korvix_on_desktop.h"

namespace korvix::e2e {
namespace {

using json::Value;

std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The chords saved in settings.json for an action ("a;b"), empty if none.
std::string shortcutOf(const std::filesystem::path& settings, const std::string& action) {
    const auto document = json::parse_value(fileText(settings));
    if (!document) return {};
    const Value* configuration = document->find("configuration");
    const Value* shortcuts = configuration ? configuration->find("shortcuts") : nullptr;
    if (!shortcuts || !shortcuts->is_array()) return {};
    for (const Value& binding : shortcuts->as_array())
        if (KorvixOnDesktop::text(binding, "action") == action) return KorvixOnDesktop::text(binding, "key");
    return {};
}

// The application's activation policy as the desktop last heard it ("regular", "accessory").
std::string policy(KorvixOnDesktop& korvix) {
    const Value state = korvix.app_state();
    const Value* policies = state.find("activationPolicies");
    if (!policies || !policies->is_object()) return {};
    std::string last;
    for (const auto& [client, word] : policies->as_object()) last = word.is_string() ? word.as_string() : "";
    return last;
}


// The shortcut field of the action with this title.
std::string field(const std::string& action) { return "Shortcut for " + action; }

std::optional<Value> openShortcuts(KorvixOnDesktop& korvix) { return open_settings(korvix, "shortcuts", "Shortcuts"); }

TEST(SettingsWindow, ALinkOpensTheShortcutsPaneAndTheSearchNarrowsTheSidebar) {
    DesktopDaemon desktop("empty");  // no other application's window to come in front
    ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();
    KorvixOnDesktop korvix(desktop);
    ASSERT_TRUE(korvix.started()) << korvix.log();
    EXPECT_TRUE(eventually([&] { return policy(korvix) == "accessory"; })) << korvix.log();

    const auto window = openShortcuts(korvix);
    ASSERT_TRUE(window) << korvix.log();
    EXPECT_EQ(KorvixOnDesktop::number(*window, "level"), 0);
    EXPECT_TRUE(eventually([&] { return policy(korvix) == "regular"; })) << "a Dock icon while a window shows";
    // The first opening of this version brings its release notes on a sheet
    // that stands over the window and takes the click and the keys at once.
    ASSERT_TRUE(korvix.wait_until_key("settings.whatsNew")) << korvix.log();
    const auto onward = korvix.click_element("settings.whatsNew.continue");
    ASSERT_EQ(onward.status, 0) << onward.err;
    EXPECT_TRUE(korvix.wait_until_gone("settings.whatsNew")) << korvix.log();
    EXPECT_TRUE(korvix.wait_for_element(field("Focus Left"))) << "the pane's fields are there";
    // The window behind the sheet has the keys again: Command-W closes it.
    ASSERT_TRUE(korvix.wait_until_key("settings")) << korvix.log();
    ASSERT_EQ(korvix.key("cmd+w").status, 0);
    EXPECT_TRUE(korvix.wait_until_gone("settings")) << korvix.log();

    ASSERT_TRUE(openShortcuts(korvix)) << korvix.log();
    ASSERT_EQ(korvix.click_element("settings.search").status, 0) << korvix.log();
    ASSERT_TRUE(korvix.wait_until_key("settings")) << korvix.log();
    ASSERT_EQ(korvix.type("dock").status, 0);
    // The sidebar narrows letter by letter: a shorter word on the way to "dock"
    // may hide every section for a moment.
    EXPECT_TRUE(eventually([&] {
        return !korvix.element("settings.sidebar.shortcuts") && korvix.element("settings.sidebar.layout");
    })) << korvix.log();
    ASSERT_EQ(korvix.key("cmd+a").status, 0);
    ASSERT_EQ(korvix.type("zzz").status, 0);
    const auto empty = korvix.wait_for_element("settings.search.empty");
    ASSERT_TRUE(empty) << korvix.log();
    EXPECT_FALSE(korvix.element("settings.sidebar.layout")) << "no section is left";
    ASSERT_EQ(korvix.click_element("settings.search.clear").status, 0);
    EXPECT_TRUE(korvix.wait_for_element("settings.sidebar.shortcuts"));

    // Closing it: a menu-bar application again.
    ASSERT_EQ(korvix.key("cmd+w").status, 0);
    EXPECT_TRUE(korvix.wait_until_gone("settings")) << korvix.log();
    EXPECT_TRUE(eventually([&] { return policy(korvix) == "accessory"; })) << korvix.log();
}

// One display, two windows that fit it side by side.
constexpr const char* kTwoWindows = R"({
 "displays": [{"x": 0, "y": 0, "width": 1728, "height": 1117, "menuBarHeight": 37}],
 "apps": [{"bundleId": "com.example.notes", "name": "Notes", "windows": [
     {"title": "One", "frame": [20, 60, 600, 500]}, {"title": "Two", "frame": [700, 60, 600, 500]}]}]})";

TEST(SettingsWindow, ARecordedChordIsSavedAndWorksAndAChordInUseIsRefused) {
    if (std::string answer; !engine_answers_status(answer)) GTEST_SKIP() << answer;
    korvix_engine::formats::testing::ScratchFolder worlds;
    korvix_engine::formats::testing::put_file(worlds / "two.json", kTwoWindows);
    DesktopDaemon desktop((worlds / "two.json").string());
    ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();
    KorvixOnDesktop korvix(desktop, notes_seen());
    ASSERT_TRUE(korvix.started()) << korvix.log();
    const auto settingsFile = desktop.folder / "data" / "Korvix" / "settings.json";
    const auto engineFile = desktop.folder / "data" / "Korvix" / "engine-config.json";

    // Tiled side by side by the engine.
    auto xOf = [&](std::uint64_t id) {
        const auto frames = desktop.frames();
        const auto it = frames.find(id);
        return it == frames.end() ? -1.0 : it->second.find("x")->as_double();
    };
    ASSERT_TRUE(eventually([&] {
        const auto frames = desktop.frames();
        return frames.size() == 2 && frames.begin()->second.find("h")->as_double() > 1000;
    })) << korvix.log();
    auto focused = [&] { return desktop.front_focused_window(); };

    // Focus Left's first chord becomes Control-Option-Shift-Y.
    ASSERT_TRUE(openShortcuts(korvix)) << korvix.log();
    ASSERT_EQ(korvix.click_element(field("Focus Left")).status, 0) << korvix.log();
    ASSERT_TRUE(korvix.wait_for_element("Press a shortcut… Esc cancels")) << korvix.log();
    ASSERT_TRUE(korvix.wait_until_key("settings")) << korvix.log();
    ASSERT_EQ(korvix.key("ctrl+alt+shift+y").status, 0);
    EXPECT_TRUE(eventually([&] { return shortcutOf(settingsFile, "focus-left") == "ctrl+alt+shift+y;ctrl+alt+left"; }))
        << fileText(settingsFile);
    // The engine's configuration has it, on disk and in the running engine.
    const std::string engineChord = korvix_app::engine_link::engineChord("ctrl+alt+shift+y");
    EXPECT_TRUE(eventually([&] { return fileText(engineFile).find(engineChord) != std::string::npos; })) << korvix.log();
    EXPECT_TRUE(eventually([&] { return korvix.engine_status().find(engineChord) != std::string::npos; }))
        << korvix.engine_status();

    // The engine acts on it: from the last column, the new chord focuses the one on its left.
    ASSERT_EQ(korvix.key("cmd+w").status, 0);
    ASSERT_TRUE(korvix.wait_until_gone("settings")) << korvix.log();
    ASSERT_EQ(korvix.key("ctrl+alt+cmd+right").status, 0);
    std::uint64_t last = 0;
    ASSERT_TRUE(eventually([&] {
        last = focused();
        const auto frames = desktop.frames();
        return last != 0 && std::all_of(frames.begin(), frames.end(),
                                        [&](const auto& f) { return f.second.find("x")->as_double() <= xOf(last); });
    })) << korvix.log();
    ASSERT_EQ(korvix.key("ctrl+alt+shift+y").status, 0);
    EXPECT_TRUE(eventually([&] {
        const std::uint64_t now = focused();
        return now != 0 && now != last && xOf(now) < xOf(last);
    })) << korvix.log();

    // While a field records, the engine's bindings and Korvix's hot keys stand
    // aside: Focus Right's chord reaches the field and is refused for Stack,
    // and the engine moves neither the focus nor a window.
    auto engineFocused = [&] {
        const auto reply = json::parse_value(korvix.engine_status());
        const Value* state = reply ? reply->find("state") : nullptr;
        const Value* windows = state ? state->find("windows") : nullptr;
        if (windows && windows->is_array())
            for (const Value& w : windows->as_array())
                if (KorvixOnDesktop::flag(w, "focused")) return std::int64_t(KorvixOnDesktop::number(w, "id"));
        return std::int64_t(0);
    };
    auto hotKeys = [&] {
        const Value state = korvix.app_state();
        const Value* keys = state.find("hotKeys");
        return keys && keys->is_array() ? keys->as_array().size() : 0;
    };
    ASSERT_TRUE(openShortcuts(korvix)) << korvix.log();
    ASSERT_EQ(korvix.click_element("Filter shortcuts").status, 0);
    ASSERT_TRUE(korvix.wait_until_key("settings")) << korvix.log();
    ASSERT_EQ(korvix.type("stack").status, 0);
    ASSERT_TRUE(korvix.wait_for_element(field("Stack"))) << korvix.log();
    const std::int64_t focusedBefore = engineFocused();
    const auto framesBefore = desktop.frames();
    ASSERT_NE(focusedBefore, 0) << korvix.engine_status();
    ASSERT_GT(hotKeys(), 0u);
    ASSERT_EQ(korvix.click_element(field("Stack")).status, 0);
    ASSERT_TRUE(korvix.wait_for_element("Press a shortcut… Esc cancels")) << korvix.log();
    ASSERT_TRUE(eventually([&] { return hotKeys() == 0; })) << "Korvix's hot keys stand aside";
    ASSERT_EQ(korvix.key("ctrl+alt+l").status, 0);
    const auto note = korvix.wait_for_element("shortcuts.row.note");
    ASSERT_TRUE(note) << korvix.log();
    EXPECT_EQ(KorvixOnDesktop::text(*note, "label"), "Already used by Focus Right.");
    EXPECT_EQ(engineFocused(), focusedBefore) << korvix.engine_status();
    EXPECT_EQ(desktop.frames(), framesBefore);
    EXPECT_EQ(shortcutOf(settingsFile, "stack"), "ctrl+alt+s");
    EXPECT_EQ(shortcutOf(settingsFile, "focus-right"), "ctrl+alt+l;ctrl+alt+right");

    // Korvix's own: the Strip Overview's chord, recorded for the undo hot key,
    // is refused there and opens no overview.
    ASSERT_EQ(korvix.click_element(field("Undo layout change")).status, 0);
    ASSERT_TRUE(korvix.wait_for_element("Press a shortcut… Esc cancels")) << korvix.log();
    ASSERT_TRUE(eventually([&] { return hotKeys() == 0; }));
    ASSERT_EQ(korvix.key("ctrl+alt+space").status, 0);
    const auto refused = korvix.wait_for_element("shortcuts.hotkey.note");
    ASSERT_TRUE(refused) << korvix.log();
    EXPECT_EQ(KorvixOnDesktop::text(*refused, "label"), "Already used by Strip Overview.");
    EXPECT_FALSE(korvix.window("overlay.overview"));

    // The recording over, the chords are the engine's and Korvix's again.
    ASSERT_TRUE(eventually([&] { return hotKeys() > 0; })) << korvix.log();
    ASSERT_EQ(korvix.key("ctrl+alt+l").status, 0);
    EXPECT_TRUE(eventually([&] { return engineFocused() != focusedBefore; })) << korvix.engine_status();
}

// The General pane's login switch registers Korvix as a login item with the
// system, and unregisters it; the switch shows what the system says.
TEST(SettingsWindow, TheLoginSwitchRegistersAndUnregistersTheLoginItem) {
    DesktopDaemon desktop("empty");  // no other application's window to come in front
    ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();
    // A Mac with nothing worth fixing: the setup check's section, which comes
    // in above the switch once its reading is in, would move the switch
    // between two clicks.
    ASSERT_EQ(desktop.drive({"set-pref", "com.apple.WindowManager", "EnableTilingByEdgeDrag", "false"}).status, 0);
    KorvixOnDesktop korvix(desktop, notes_seen());
    ASSERT_TRUE(korvix.started()) << korvix.log();
    auto loginItem = [&] {
        const Value state = korvix.app_state();
        return KorvixOnDesktop::text(state, "loginItem");
    };
    auto switchShows = [&](const std::string& value) {
        return korvix.wait_for_element("general.launch-login.switch", [&](const Value& e) {
            return KorvixOnDesktop::text(e, "value") == value;
        }).has_value();
    };
    ASSERT_EQ(loginItem(), "notRegistered");
    ASSERT_TRUE(open_settings(korvix, "general", "General")) << korvix.log();
    ASSERT_TRUE(switchShows("0")) << korvix.log();

    ASSERT_EQ(korvix.click_element("general.launch-login.switch").status, 0) << korvix.log();
    EXPECT_TRUE(eventually([&] { return loginItem() == "enabled"; })) << korvix.log();
    EXPECT_TRUE(switchShows("1")) << korvix.log();

    ASSERT_EQ(korvix.click_element("general.launch-login.switch").status, 0) << korvix.log();
    EXPECT_TRUE(eventually([&] { return loginItem() == "notRegistered"; })) << korvix.log();
    EXPECT_TRUE(switchShows("0")) << korvix.log();
}

// The `defaults` runs the desktop has seen, each as its arguments joined by spaces.
std::vector<std::string> defaultsRuns(KorvixOnDesktop& korvix) {
    std::vector<std::string> runs;
    const Value state = korvix.app_state();
    const Value* listed = state.find("toolRuns");
    for (const Value& run : listed && listed->is_array() ? listed->as_array() : json::Array{}) {
        if (KorvixOnDesktop::text(run, "path") != "/usr/bin/defaults") continue;
        std::string line;
        if (const Value* arguments = run.find("arguments"); arguments && arguments->is_array())
            for (const Value& argument : arguments->as_array())
                line += (line.empty() ? "" : " ") + (argument.is_string() ? argument.as_string() : std::string());
        runs.push_back(line);
    }
    return runs;
}

// A setup finding of the Mac (macOS's edge tiling is on) shows in the General
// pane with its fix; the fix writes the preference with `defaults`, and the
// row says it is fixed and offers to undo it, which writes the old value back
// and brings the finding again.
TEST(SettingsWindow, ASetupFindingsFixRunsItsToolAndItsRowShowsFixedWithUndo) {
    DesktopDaemon desktop("empty");  // no other application's window to come in front
    ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();
    ASSERT_EQ(desktop.drive({"set-pref", "com.apple.WindowManager", "EnableTilingByEdgeDrag", "true"}).status, 0);
    KorvixOnDesktop korvix(desktop, notes_seen());
    ASSERT_TRUE(korvix.started()) << korvix.log();
    const std::string write = "write com.apple.WindowManager EnableTilingByEdgeDrag -bool ";
    auto ran = [&](const std::string& line) {
        return eventually([&] { return std::ranges::count(defaultsRuns(korvix), line) == 1; });
    };

    ASSERT_TRUE(open_settings(korvix, "general", "General")) << korvix.log();
    // The check reads the Mac in the background: its section comes in at the
    // top of the pane once the reading is in.
    const std::string fix = "general.setup.fix.edgeTiling.Turn Off";
    ASSERT_TRUE(korvix.wait_for_element("general.setup.edgeTiling", [](const Value& row) {
        return KorvixOnDesktop::text(row, "label") == "Turn off macOS edge tiling";
    })) << korvix.log();
    ASSERT_TRUE(korvix.wait_until_still(fix)) << korvix.log();
    EXPECT_TRUE(defaultsRuns(korvix).empty());
    ASSERT_EQ(korvix.click_element(fix).status, 0) << korvix.log();
    EXPECT_TRUE(ran(write + "false")) << ::testing::PrintToString(defaultsRuns(korvix)) << korvix.log();
    const std::string undo = "general.setup.undo.edgeTiling";
    ASSERT_TRUE(korvix.wait_for_element(undo)) << korvix.log();
    EXPECT_TRUE(korvix.wait_for_element("general.setup.fixed", [](const Value& fixed) {
        return KorvixOnDesktop::text(fixed, "label") == "Fixed";
    })) << korvix.log();
    EXPECT_TRUE(eventually([&] { return !korvix.element(fix); })) << "the fix is done with";

    ASSERT_TRUE(korvix.wait_until_still(undo, 14)) << korvix.log();
    ASSERT_EQ(korvix.click_element(undo).status, 0) << korvix.log();
    EXPECT_TRUE(ran(write + "true")) << ::testing::PrintToString(defaultsRuns(korvix)) << korvix.log();
    EXPECT_TRUE(korvix.wait_for_element(fix)) << "the finding is open again" << korvix.log();
    EXPECT_TRUE(eventually([&] { return !korvix.element(undo) && !korvix.element("general.setup.fixed"); }))
        << korvix.log();
}

TEST(SettingsWindow, FeedbackGoesOutAsAMailLinkAndCopyDiagnosticsFillsThePasteboard) {
    DesktopDaemon desktop("empty");  // no other application's window to come in front
    ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();
    KorvixOnDesktop korvix(desktop, notes_seen());
    ASSERT_TRUE(korvix.started()) << korvix.log();
    auto state = [&](const char* key) {
        const Value all = korvix.app_state();
        const Value* value = all.find(key);
        return value ? *value : Value();
    };

    // Send Feedback… from the General pane's help menu, found by the search.
    ASSERT_TRUE(open_settings(korvix, "general", "General")) << korvix.log();
    const auto search = korvix.click_element("settings.search");
    ASSERT_EQ(search.status, 0) << search.err;
    ASSERT_TRUE(korvix.wait_until_key("settings")) << korvix.log();
    ASSERT_EQ(korvix.type("tutorial").status, 0);
    // The help menu's button is a little further down the pane: the wheel
    // over it, a turn at a time, the pane come to rest after each.
    ASSERT_TRUE(korvix.wait_until_still("general.tutorial")) << korvix.log();
    const auto tutorial = korvix.element("general.tutorial");
    ASSERT_TRUE(tutorial) << korvix.log();
    const Value& at = *tutorial->find("frame");
    const int x = int(KorvixOnDesktop::number(at, "x") + KorvixOnDesktop::number(at, "w") / 2);
    const int y = int(KorvixOnDesktop::number(at, "y") + KorvixOnDesktop::number(at, "h") / 2);
    ASSERT_EQ(desktop.drive({"pointer", std::to_string(x) + "," + std::to_string(y)}).status, 0);
    auto browseShows = [&] {
        const auto browse = korvix.element("general.browse");
        return browse && KorvixOnDesktop::number(*browse->find("frame"), "h") >= 20;
    };
    for (int turn = 0; turn < 10 && !browseShows(); ++turn) {
        ASSERT_EQ(desktop.drive({"scroll", "--dy", "-3"}).status, 0);
        ASSERT_TRUE(korvix.wait_until_still("general.learn")) << korvix.log();
    }
    // A click taken while the pane still moved lands beside the button: it is
    // clicked again while the menu does not show.
    bool menuShows = false;
    for (int attempt = 0; attempt < 5 && !menuShows; ++attempt) {
        ASSERT_TRUE(korvix.wait_until_still("general.browse")) << korvix.log();
        korvix.click_element("general.browse");
        menuShows = eventually([&] { return korvix.element("Send Feedback…").has_value(); }, kTryAgainAfter, 20ms);
    }
    ASSERT_TRUE(menuShows) << korvix.log();
    ASSERT_EQ(korvix.click_element("Send Feedback…").status, 0) << korvix.log();
    ASSERT_TRUE(korvix.wait_for_window("feedback")) << korvix.log();

    ASSERT_EQ(korvix.click_element("feedback.message").status, 0) << korvix.log();
    ASSERT_TRUE(korvix.wait_until_key("feedback")) << korvix.log();
    ASSERT_EQ(korvix.type("Columns jump after sleep").status, 0);
    ASSERT_TRUE(korvix.wait_for_element("feedback.send", [](const Value& send) {
        return KorvixOnDesktop::flag(send, "enabled");
    })) << korvix.log();
    ASSERT_EQ(korvix.click_element("feedback.send").status, 0);
    std::string mail;
    EXPECT_TRUE(eventually([&] {
        const Value opened = state("openedURLs");
        for (const Value& url : opened.is_array() ? opened.as_array() : json::Array{})
            if (url.is_string() && url.as_string().rfind("mailto:", 0) == 0) mail = url.as_string();
        return !mail.empty();
    })) << korvix.log();
    EXPECT_NE(mail.find("Columns%20jump%20after%20sleep"), std::string::npos) << mail;
    ASSERT_TRUE(korvix.wait_for_element("feedback.done")) << "the confirmation follows";
    ASSERT_EQ(korvix.click_element("feedback.done").status, 0);
    EXPECT_TRUE(korvix.wait_until_gone("feedback")) << korvix.log();

    // Copy Diagnostics in the settings window, found by its search.
    ASSERT_EQ(korvix.click_element("settings.search").status, 0) << korvix.log();
    ASSERT_TRUE(korvix.wait_until_key("settings")) << korvix.log();
    ASSERT_EQ(korvix.key("cmd+a").status, 0);
    ASSERT_EQ(korvix.type("diagnostics").status, 0);
    ASSERT_TRUE(korvix.wait_until_still("general.copy-diagnostics")) << korvix.log();
    ASSERT_EQ(korvix.click_element("general.copy-diagnostics").status, 0) << korvix.log();
    std::optional<Value> report;
    EXPECT_TRUE(eventually([&] {
        const Value text = state("pasteboard");
        if (!text.is_string()) return false;
        auto parsed = json::parse_value(text.as_string());
        if (parsed) report = *parsed;
        return report.has_value();
    })) << korvix.log();
    ASSERT_TRUE(report);
    EXPECT_EQ(KorvixOnDesktop::text(*report, "version"), korvix_app::store::AppStore::currentVersion());
    EXPECT_TRUE(report->find("managedWindowCount")) << "the report of this Mac";
}

}  // namespace
}  // namespace korvix::e2e
