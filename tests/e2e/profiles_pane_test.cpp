// The Profiles pane of the real program on the korvix-sim desktop: a profile
// made there is what scripts list and is still there after a restart; a hot
// key recorded in its editor is registered with the desktop and applies it;
// applying a profile with a Dock asks before the Dock changes; a desk captured
// in a profile's editor is saved and, applied, asks before it opens an
// application and brings the windows back to their places.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "app/core/settings/persisted_settings.h"
#include "base/json/writer.h"
#include "tests/e2e/desk_world.h"
#include "tests/e2e/korvix_on_desktop.h"

namespace korvix::e2e {
namespace {

using json::Value;

// Opens the Profiles pane and waits for `element` in it; says what failed.
::testing::AssertionResult openProfiles(KorvixOnDesktop& korvix, const std::string& element) {
    const bool notesDue = korvix.release_notes_due();
    if (korvix.run_again({"korvix://profiles"}).status != 0) return ::testing::AssertionFailure() << "the link";
    if (!korvix.wait_for_window("settings")) return ::testing::AssertionFailure() << "no settings window";
    // A new version's first opening tells what is new, on a sheet over the window.
    if (!korvix.close_release_notes(notesDue)) return ::testing::AssertionFailure() << "what's new stays";
    if (korvix.wait_for_element(element)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no " << element << " in " << json::to_compact(Value(korvix.windows()));
}

std::string listedProfiles(KorvixOnDesktop& korvix) {
    return korvix.dbus_send({"--dest=com.korvix.mac", "/com/korvix/mac", "com.korvix.mac.Scripting.ListProfiles"}).out;
}

std::size_t hotKeyCount(KorvixOnDesktop& korvix) {
    const Value state = korvix.app_state();
    const Value* keys = state.find("hotKeys");
    return keys && keys->is_array() ? keys->as_array().size() : 0;
}

TEST(ProfilesPane, AProfileMadeInThePaneIsListedForScriptsAndSurvivesARestart) {
    DesktopDaemon desktop("empty");
    ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();
    {
        KorvixOnDesktop korvix(desktop, R"({"onboarded": true, "profiles": []})", true);
        ASSERT_TRUE(korvix.started()) << korvix.log();
        ASSERT_TRUE(openProfiles(korvix, "profiles.add-first")) << korvix.log();
        const auto add = korvix.click_element("profiles.add-first");
        ASSERT_EQ(add.status, 0) << add.err;
        ASSERT_TRUE(korvix.wait_for_window("profiles.editor")) << korvix.log();
        ASSERT_EQ(korvix.click_element("profiles.editor.done").status, 0);
        EXPECT_TRUE(korvix.wait_until_gone("profiles.editor")) << korvix.log();
        EXPECT_TRUE(eventually([&] { return listedProfiles(korvix).find("\"Profile 1\"") != std::string::npos; }))
            << listedProfiles(korvix) << korvix.log();
    }
    KorvixOnDesktop again(desktop, "", true);
    ASSERT_TRUE(again.started()) << again.log();
    EXPECT_TRUE(eventually([&] { return listedProfiles(again).find("\"Profile 1\"") != std::string::npos; }))
        << listedProfiles(again) << again.log();
}

TEST(ProfilesPane, AHotKeyRecordedInTheEditorIsRegisteredAndAppliesTheProfile) {
    if (std::string answer; !engine_answers_status(answer)) GTEST_SKIP() << answer;
    DesktopDaemon desktop;
    ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();
    korvix_app::settings::PersistedSettings settings;
    settings.onboarded = true;
    korvix_app::settings::AppConfiguration wide;
    wide.gap = 60;
    const auto profile = korvix_app::settings::LayoutProfile::make(korvix_app::ids::Uuid::random(), "Wide", wide);
    settings.profiles = {profile};
    KorvixOnDesktop korvix(desktop, json::to_indented(settings.encode()));
    ASSERT_TRUE(korvix.started()) << korvix.log();
    ASSERT_TRUE(eventually([&] { return hotKeyCount(korvix) > 0; })) << korvix.log();
    const std::size_t before = hotKeyCount(korvix);
    ASSERT_TRUE(korvix.wait_until_engine_focus_in_front()) << desktop.drive({"apps"}).out << korvix.log();

    const std::string edit = "profiles.edit." + profile.id.text();
    ASSERT_TRUE(openProfiles(korvix, edit)) << korvix.log();
    ASSERT_EQ(korvix.click_element(edit).status, 0);
    ASSERT_TRUE(korvix.wait_for_window("profiles.editor")) << korvix.log();
    ASSERT_TRUE(korvix.wait_for_element("profiles.hotkey.record")) << korvix.log();
    ASSERT_EQ(korvix.click_element("profiles.hotkey.record").status, 0);
    // A click into the name while recording leaves the recording on: the keys are still the chord's.
    ASSERT_TRUE(korvix.wait_for_element("profiles.name")) << korvix.log();
    ASSERT_EQ(korvix.click_element("profiles.name").status, 0);
    // The click hands the focus to the name until the field takes it back a
    // turn later; the desktop may deliver the chord in the same turn as the
    // click, and then the name hears it and lets it pass. It is pressed again
    // while the field still records.
    const std::string prompt = "Press a shortcut… Esc cancels";
    ASSERT_TRUE(korvix.wait_for_element(prompt)) << "still recording\n" << korvix.log();
    for (int attempt = 0; attempt < 3 && korvix.element(prompt); ++attempt) {
        ASSERT_EQ(korvix.key("ctrl+alt+cmd+p").status, 0);
        eventually([&] { return !korvix.element(prompt); }, kTryAgainAfter, 50ms);
    }
    EXPECT_TRUE(eventually([&] { return hotKeyCount(korvix) == before + 1; })) << korvix.log();
    ASSERT_EQ(korvix.click_element("profiles.editor.done").status, 0);
    ASSERT_TRUE(korvix.wait_until_gone("profiles.editor")) << korvix.log();

    // The engine takes the profile's gap: the windows move from where they had settled.
    const std::map<std::uint64_t, Value> tiled =
        window_frames(desktop.windows_at_rest([](const Value& windows) { return !window_frames(windows).empty(); }));
    ASSERT_FALSE(tiled.empty()) << korvix.log();
    ASSERT_EQ(korvix.key("ctrl+alt+cmd+p").status, 0);
    EXPECT_TRUE(eventually([&] { return desktop.frames() != tiled; })) << korvix.log();
}

// The simulated Dock's preferences and how often it restarted.
struct DockState {
    std::string apps;  // persistent-apps as compact JSON, "" when absent
    std::string tileSize;
    int restarts = 0;
    friend bool operator==(const DockState&, const DockState&) = default;
};

std::ostream& operator<<(std::ostream& out, const DockState& dock) {
    return out << dock.apps << " size " << dock.tileSize << " restarts " << dock.restarts;
}

DockState dockState(KorvixOnDesktop& korvix) {
    const Value state = korvix.app_state();
    DockState dock;
    if (const Value* prefs = state.find("preferences"); prefs && prefs->is_object())
        if (const Value* domain = prefs->find("com.apple.dock"); domain && domain->is_object()) {
            if (const Value* apps = domain->find("persistent-apps")) dock.apps = json::to_compact(*apps);
            if (const Value* size = domain->find("tilesize")) dock.tileSize = json::to_compact(*size);
        }
    if (const Value* runs = state.find("toolRuns"); runs && runs->is_array())
        for (const Value& run : runs->as_array())
            if (const Value* arguments = run.find("arguments"); arguments && json::to_compact(*arguments) == R"(["Dock"])")
                ++dock.restarts;
    return dock;
}

TEST(ProfilesPane, ApplyingAProfileWithADockAsksBeforeTheDockChanges) {
    DesktopDaemon desktop("empty");
    ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();
    // A user's Dock of Finder and Terminal; the profile's Notes and Safari are
    // installed but not in it, so applying the profile changes the Dock.
    ASSERT_EQ(desktop.drive({"set-pref", "com.apple.dock", "persistent-apps",
                             R"([{"tile-type":"file-tile","tile-data":{"bundle-identifier":"com.apple.finder",)"
                             R"("file-label":"Finder"}},{"tile-type":"file-tile","tile-data":{)"
                             R"("bundle-identifier":"com.apple.Terminal","file-label":"Terminal"}}])"})
                  .status,
              0);
    ASSERT_EQ(desktop.drive({"set-pref", "com.apple.dock", "tilesize", "48"}).status, 0);
    for (const auto& [bundle, name] : {std::pair{"com.apple.Notes", "Notes"}, std::pair{"com.apple.Safari", "Safari"}})
        ASSERT_EQ(desktop.drive({"install-app", "--bundle-id", bundle, "--name", name}).status, 0);

    korvix_app::settings::PersistedSettings settings;
    settings.onboarded = true;
    korvix_app::settings::AppConfiguration wide, narrow;
    wide.gap = 60;
    narrow.gap = 30;
    auto docked = korvix_app::settings::LayoutProfile::make(korvix_app::ids::Uuid::random(), "Docked", wide);
    docked.dock = korvix_app::dock::ProfileDock{{"com.apple.Notes", "com.apple.Safari"}, 64, std::nullopt, true};
    const auto plain = korvix_app::settings::LayoutProfile::make(korvix_app::ids::Uuid::random(), "Plain", narrow);
    settings.profiles = {docked, plain};
    KorvixOnDesktop korvix(desktop, json::to_indented(settings.encode()));
    ASSERT_TRUE(korvix.started()) << korvix.log();
    const DockState before = dockState(korvix);
    ASSERT_NE(before.apps.find("com.apple.Terminal"), std::string::npos) << before;

    const std::string applyDocked = "profiles.apply." + docked.id.text();
    // Applies the docked profile and waits for the question; says what failed.
    auto ask = [&]() -> ::testing::AssertionResult {
        if (!korvix.wait_for_element(applyDocked)) return ::testing::AssertionFailure() << "no " << applyDocked;
        if (korvix.click_element(applyDocked).status != 0) return ::testing::AssertionFailure() << "the click";
        const auto sheet = korvix.wait_for_window("confirmationSheet");
        if (!sheet) return ::testing::AssertionFailure() << "no question";
        if (KorvixOnDesktop::text(*sheet, "label") != "Change your Dock?")
            return ::testing::AssertionFailure() << "asked " << KorvixOnDesktop::text(*sheet, "label");
        if (!korvix.wait_until_key("confirmationSheet"))
            return ::testing::AssertionFailure() << "the question has not the keys";
        return ::testing::AssertionSuccess();
    };

    // Cancel keeps the Dock as it was (and saves no copy of it, so the next
    // apply asks again).
    ASSERT_TRUE(openProfiles(korvix, applyDocked)) << korvix.log();
    ASSERT_TRUE(ask()) << korvix.log();
    EXPECT_EQ(dockState(korvix), before);
    ASSERT_EQ(korvix.click_element("Cancel").status, 0);
    ASSERT_TRUE(korvix.wait_until_gone("confirmationSheet")) << korvix.log();
    EXPECT_EQ(dockState(korvix), before);

    // The layout was applied all the same: apply another profile to offer the docked one again.
    const std::string applyPlain = "profiles.apply." + plain.id.text();
    ASSERT_TRUE(korvix.wait_for_element(applyPlain)) << korvix.log();
    ASSERT_EQ(korvix.click_element(applyPlain).status, 0);
    ASSERT_TRUE(ask()) << korvix.log();
    EXPECT_EQ(dockState(korvix), before);
    ASSERT_EQ(korvix.click_element("Change Dock").status, 0);
    EXPECT_TRUE(korvix.wait_until_gone("confirmationSheet")) << korvix.log();
    DockState after;
    EXPECT_TRUE(eventually([&] {
        after = dockState(korvix);
        return after.restarts == before.restarts + 1;
    })) << after << korvix.log();
    const auto notes = after.apps.find("com.apple.Notes"), safari = after.apps.find("com.apple.Safari");
    EXPECT_TRUE(notes != std::string::npos && safari != std::string::npos && notes < safari) << after;
    EXPECT_EQ(after.apps.find("com.apple.Terminal"), std::string::npos) << after;
    EXPECT_EQ(after.tileSize, "64.0");
    EXPECT_TRUE(std::filesystem::exists(desktop.folder / "data" / "Korvix" / "dock-original.json"));
}


// Where the engine has an application's window: the display of the group that
// holds it and the group's left edge; display 0 when it manages none.
struct Placed {
    std::int64_t display = 0;
    double x = 0;
};
Placed placedByEngine(const Value& status, const std::string& bundle) {
    const Value* state = status.find("state");
    const Value* windows = state ? state->find("windows") : nullptr;
    const Value* groups = state ? state->find("groups") : nullptr;
    if (!windows || !windows->is_array() || !groups || !groups->is_array()) return {};
    for (const Value& window : windows->as_array()) {
        if (KorvixOnDesktop::text(window, "bundleId") != bundle) continue;
        const double id = KorvixOnDesktop::number(window, "id");
        for (const Value& group : groups->as_array()) {
            const Value* ids = group.find("windowIds");
            const Value* frame = group.find("frame");
            if (!ids || !ids->is_array() || !frame) continue;
            for (const Value& member : ids->as_array())
                if (member.is_number() && member.as_double() == id)
                    return {std::int64_t(KorvixOnDesktop::number(group, "displayId")),
                            KorvixOnDesktop::number(*frame, "x")};
        }
    }
    return {};
}

// The desk's applications display by display, left to right, as the engine
// has them now ("Mail Notes | Code"); empty while one of them has no window.
std::string deskOrder(KorvixOnDesktop& korvix) {
    const auto status = json::parse_value(korvix.engine_status());
    if (!status) return {};
    std::vector<std::tuple<std::int64_t, double, std::string>> placed;
    for (const DeskApp& app : kDeskApps) {
        const Placed at = placedByEngine(*status, app.bundle);
        if (at.display == 0) return {};
        placed.emplace_back(at.display, at.x, app.name);
    }
    std::ranges::sort(placed);
    std::string order;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        if (i > 0) order += std::get<0>(placed[i]) == std::get<0>(placed[i - 1]) ? " " : " | ";
        order += std::get<2>(placed[i]);
    }
    return order;
}

// The desk's applications a window lists, in its order; with `after`, only
// the first application named after each element whose identifier starts so.
std::string appsListed(const Value& window, const std::string& after = "") {
    std::vector<std::string> names;
    bool wanted = after.empty();
    const Value* elements = window.find("elements");
    for (const Value& element : elements && elements->is_array() ? elements->as_array() : json::Array{}) {
        if (!after.empty() && KorvixOnDesktop::text(element, "identifier").starts_with(after)) wanted = true;
        const std::string label = KorvixOnDesktop::text(element, "label");
        const bool app = std::ranges::any_of(kDeskApps, [&](const DeskApp& a) { return a.name == label; });
        if (!app || !wanted || (!names.empty() && names.back() == label)) continue;
        names.push_back(label);
        wanted = after.empty();
    }
    std::string out;
    for (const std::string& name : names) out += (out.empty() ? "" : " ") + name;
    return out;
}

// The applications of the profile's saved desk in settings.json, as deskOrder writes them.
std::string savedDesk(KorvixOnDesktop& korvix) {
    const auto document = json::parse_value(korvix.settings_text());
    const Value* profiles = document ? document->find("profiles") : nullptr;
    if (!profiles || !profiles->is_array() || profiles->as_array().empty()) return {};
    const Value* desk = profiles->as_array().front().find("desk");
    const Value* displays = desk ? desk->find("displays") : nullptr;
    if (!displays || !displays->is_array()) return {};
    std::string out;
    for (const Value& display : displays->as_array()) {
        if (!out.empty()) out += " |";
        const Value* columns = display.find("columns");
        for (const Value& column : columns && columns->is_array() ? columns->as_array() : json::Array{})
            if (const Value* slots = column.find("slots"); slots && slots->is_array())
                for (const Value& slot : slots->as_array())
                    out += (out.empty() ? "" : " ") + KorvixOnDesktop::text(slot, "appName");
    }
    return out;
}

// Three applications on two displays captured into a profile's desk from its
// editor (the sheet lists them display by display), saved in the profile, and
// brought back in their places when the profile is applied from the pane,
// after the confirmation that an application quit since will open again.
TEST(ProfilesPane, ACapturedDeskListsItsApplicationsAndApplyingItArrangesThemAfterConfirmation) {
    if (std::string answer; !engine_knows_action("arrange-desk", answer)) GTEST_SKIP() << answer;
    korvix_engine::formats::testing::ScratchFolder worlds;
    DesktopDaemon desktop(desk_world_file(worlds));
    ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();
    install_desk_apps(desktop);
    korvix_app::settings::PersistedSettings settings;
    settings.onboarded = true;
    korvix_app::settings::AppConfiguration roomy;
    roomy.gap = 20;  // not the layout in use, so the pane offers to apply it
    const auto profile = korvix_app::settings::LayoutProfile::make(korvix_app::ids::Uuid::random(), "Work", roomy);
    settings.profiles = {profile};
    KorvixOnDesktop korvix(desktop, json::to_indented(settings.encode()));
    ASSERT_TRUE(korvix.started()) << korvix.log();
    // The engine's arrangement once it rests.
    std::string captured;
    ASSERT_TRUE(desktop.windows_at_rest([&](const Value&) {
        captured = deskOrder(korvix);
        return !captured.empty();
    }).is_array()) << korvix.engine_status() << korvix.log();
    ASSERT_NE(captured.find(" | Code"), std::string::npos) << captured;

    const std::string edit = "profiles.edit." + profile.id.text();
    ASSERT_TRUE(openProfiles(korvix, edit)) << korvix.log();
    ASSERT_EQ(korvix.click_element(edit).status, 0);
    ASSERT_TRUE(korvix.wait_for_window("profiles.editor")) << korvix.log();
    ASSERT_TRUE(korvix.wait_for_element("profiles.desk.header")) << korvix.log();
    ASSERT_EQ(korvix.click_element("profiles.desk.header").status, 0);
    ASSERT_TRUE(korvix.wait_for_element("profiles.desk.capture")) << korvix.log();
    ASSERT_EQ(korvix.click_element("profiles.desk.capture").status, 0);
    // The sheet lists the running applications display by display.
    const auto sheet = korvix.wait_for_window("profiles.deskCapture", [&](const Value& w) {
        return appsListed(w) == std::regex_replace(captured, std::regex(" \\| "), " ");
    });
    ASSERT_TRUE(sheet) << captured << json::to_compact(Value(korvix.windows()));
    EXPECT_EQ(KorvixOnDesktop::text(*sheet, "label"), "Capture this desk?");
    ASSERT_EQ(korvix.click_element("deskCapture.capture").status, 0);
    ASSERT_TRUE(korvix.wait_until_gone("profiles.deskCapture")) << korvix.log();

    // Saved: the editor lists its slots, the profile's file holds them.
    EXPECT_TRUE(korvix.wait_for_window("profiles.editor", [&](const Value& w) {
        return appsListed(w, "profiles.desk.slot.") == std::regex_replace(captured, std::regex(" \\| "), " ");
    })) << captured << json::to_compact(Value(korvix.windows()));
    EXPECT_TRUE(eventually([&] { return savedDesk(korvix) == captured; })) << savedDesk(korvix) << " " << captured;
    ASSERT_EQ(korvix.click_element("profiles.editor.done").status, 0);
    ASSERT_TRUE(korvix.wait_until_gone("profiles.editor")) << korvix.log();

    // Notes quits; opened again by hand it would join the strip after Mail.
    const Value apps = desktop.view("apps");
    for (const Value& app : apps.is_array() ? apps.as_array() : json::Array{})
        if (KorvixOnDesktop::text(app, "bundleId") == "com.example.notes") {
            ASSERT_EQ(desktop.drive({"quit-app", std::to_string(int(KorvixOnDesktop::number(app, "pid")))}).status, 0);
        }
    ASSERT_TRUE(eventually([&] {
        const auto status = json::parse_value(korvix.engine_status());
        return status && placedByEngine(*status, "com.example.notes").display == 0;
    })) << korvix.engine_status();

    // Applying the profile asks first, naming the application it opens.
    const std::string apply = "profiles.apply." + profile.id.text();
    ASSERT_EQ(korvix.click_element(apply).status, 0);
    const auto question = korvix.wait_for_window("confirmationSheet", [](const Value& w) {
        return appsListed(w) == "Notes";
    });
    ASSERT_TRUE(question) << json::to_compact(Value(korvix.windows()));
    EXPECT_EQ(KorvixOnDesktop::text(*question, "label"), "Set up your desk?");
    EXPECT_TRUE(deskOrder(korvix).empty()) << "nothing opens before the answer";
    // It has the keys, though the change notice of the layout applied came up with it: Return applies.
    ASSERT_TRUE(korvix.wait_until_key("confirmationSheet")) << json::to_compact(Value(korvix.windows()));
    ASSERT_EQ(korvix.key("return").status, 0);
    EXPECT_TRUE(korvix.wait_until_gone("confirmationSheet")) << korvix.log();
    EXPECT_TRUE(eventually([&] { return deskOrder(korvix) == captured; }))
        << deskOrder(korvix) << " captured " << captured << korvix.log();
}

}  // namespace
}  // namespace korvix::e2e
