// The Layout and Apps panes of the real Korvix on the simulated desktop: a
// gap changed with the pane's slider reaches settings.json, the engine's
// file and the running engine after the edit debounce, while the workspace
// names the pane holds (untouched) survive leaving it, closing the window and
// a restart; a toggle scrolled out of view is listed and a click scrolls it
// in; the window is drawn with its title bar; a second click on the selected
// sidebar row keeps it selected; a rule added through the application panel
// floats that application's new windows; a title
// pattern that does not compile is refused with the store's message and
// never reaches the engine.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <regex>
#include <string>

#include "base/json/reader.h"
#include "base/json/writer.h"
#include "tests/e2e/korvix_desktop_test.h"
#include "tests/e2e/korvix_on_desktop.h"

namespace korvix::e2e {
namespace {

using SettingsPanes = KorvixDesktopTest;

using json::Value;

// The data folder Korvix writes (XDG_DATA_HOME of the harness).
std::filesystem::path korvixData(DesktopDaemon& desktop) { return desktop.folder / "data" / "Korvix"; }

// The engine Korvix runs, asked for its status over its socket; null when it does not answer.
Value engineStatus(DesktopDaemon& desktop) {
    const auto socket = desktop.folder / "run" / ("korvix-" + std::to_string(::getuid()) + ".sock");
    const Finished answer = run_to_end({KORVIX_ENGINE_PROGRAM, "request", "--socket", socket.string(), "--action",
                                        "status"},
                                       desktop.folder / "status");
    auto value = json::parse_value(answer.out);
    return value ? *value : Value();
}

// The state the engine answers with.
const Value* stateOf(const Value& answer) {
    const Value* state = answer.find("state");
    return state && state->is_object() ? state : nullptr;
}

std::optional<double> configuredGap(const Value& status) {
    const Value* state = stateOf(status);
    const Value* config = state ? state->find("config") : nullptr;
    if (!config) return std::nullopt;
    const Value* gap = config->find("gap");
    if (!gap || !gap->is_number()) return std::nullopt;
    return gap->as_double();
}

bool fileHasGap(const std::filesystem::path& file, int gap) {
    static const std::regex anyGap("\"gap\"\\s*:\\s*(-?[0-9.]+)");
    const std::string text = file_text(file);
    std::smatch match;
    return std::regex_search(text, match, anyGap) && std::stod(match[1].str()) == gap;
}

// The settings window on a pane, past the What's New sheet of a first opening.
void openSettings(KorvixOnDesktop& korvix, const std::string& pane) {
    // The engine's start brings a managed window forward: the settings window
    // opens after that, so no other application's window comes in front of it.
    const bool focused = eventually([&] { return korvix.engine_status().find("\"focused\":true") != std::string::npos; });
    ASSERT_TRUE(focused) << korvix.engine_status();
    const bool notesDue = korvix.release_notes_due();
    ASSERT_EQ(korvix.run_again({"korvix://settings?pane=" + pane}).status, 0);
    ASSERT_TRUE(korvix.wait_for_window("settings")) << korvix.log();
    ASSERT_TRUE(korvix.wait_for_element("settings.pane." + pane)) << korvix.log();
    ASSERT_TRUE(korvix.close_release_notes(notesDue)) << korvix.log();
}

TEST_F(SettingsPanes, AGapChangedInTheLayoutPaneReachesTheFilesAndTheEngineAndTheNamesStay) {
    KorvixOnDesktop& korvix = start_korvix(R"({"onboarded": true, "workspaceNames": {"1": "Mail", "2": "Code"}})");
    ASSERT_TRUE(eventually([&] { return configuredGap(engineStatus(desktop)) == 12; })) << korvix.log();
    openSettings(korvix, "layout");
    const auto before = desktop.frames();

    ASSERT_TRUE(korvix.wait_for_element("layout.gap.slider")) << korvix.log();
    ASSERT_EQ(korvix.click_element("layout.gap.slider").status, 0);
    ASSERT_EQ(korvix.key("right").status, 0);
    // Whatever the click did, the key moves one step of 2 points from there;
    // the engine ends at what the slider shows once the edits have settled.
    int shown = 12;
    const auto sliderValue = [&] {
        const auto slider = korvix.element("layout.gap.slider");
        const std::string value = slider ? KorvixOnDesktop::text(*slider, "value") : std::string();
        return value.empty() ? 12 : std::stoi(value);
    };
    EXPECT_TRUE(eventually([&] {
        shown = sliderValue();
        return shown != 12 && configuredGap(engineStatus(desktop)) == shown;
    })) << korvix.log();
    EXPECT_TRUE(eventually([&] { return fileHasGap(korvixData(desktop) / "settings.json", shown); }))
        << file_text(korvixData(desktop) / "settings.json");
    EXPECT_TRUE(eventually([&] { return fileHasGap(korvixData(desktop) / "engine-config.json", shown); }))
        << file_text(korvixData(desktop) / "engine-config.json");
    EXPECT_TRUE(eventually([&] { return desktop.frames() != before; })) << "the windows move to the new gap";

    // A toggle far down the pane is listed though scrolled out of view, and
    // not hittable; a click scrolls it into view and turns it.
    const auto snap = korvix.element("layout.snap-to-windows");
    ASSERT_TRUE(snap) << "listed while scrolled out of view";
    EXPECT_FALSE(KorvixOnDesktop::flag(*snap, "hittable")) << json::to_compact(*snap);
    const bool snapWasOn = KorvixOnDesktop::flag(*snap, "checked");
    const auto clicked = korvix.click_element("layout.snap-to-windows");
    ASSERT_EQ(clicked.status, 0) << clicked.err;
    EXPECT_TRUE(korvix.wait_for_element("layout.snap-to-windows", [&](const Value& toggle) {
        return KorvixOnDesktop::flag(toggle, "hittable") && KorvixOnDesktop::flag(toggle, "checked") != snapWasOn;
    })) << korvix.log();
    EXPECT_TRUE(eventually([&] {
        static const std::regex snapOff("\"snapToWindows\"\\s*:\\s*false"), snapOn("\"snapToWindows\"\\s*:\\s*true");
        return std::regex_search(korvix.settings_text(), snapWasOn ? snapOff : snapOn);
    })) << korvix.settings_text();

    // The settings window is a titled one: the picture draws its title bar above its content.
    const auto settings = korvix.wait_for_window("settings", [](const Value& w) {
        return KorvixOnDesktop::flag(w, "titled") && KorvixOnDesktop::number(w, "alpha") == 1;
    });
    ASSERT_TRUE(settings) << korvix.log();
    ASSERT_EQ(korvix.snapshot(desktop.folder / "settings.png").status, 0);
    const QImage picture(QString::fromStdString((desktop.folder / "settings.png").string()));
    const Value& frame = *settings->find("frame");
    const QColor bar = picture.pixelColor(int(KorvixOnDesktop::number(frame, "x")) + 24 + 100,
                                          int(KorvixOnDesktop::number(frame, "y")) + 24 - 8);
    EXPECT_EQ(bar, QColor(234, 234, 236)) << bar.name().toStdString();

    // On to General, whose row a second click leaves selected; then the window closes.
    for (int click = 0; click < 2; ++click) {
        ASSERT_EQ(korvix.click_element("settings.sidebar.general").status, 0) << korvix.log();
        ASSERT_TRUE(korvix.wait_for_element("settings.pane.general")) << korvix.log();
    }
    const auto general = korvix.element("settings.sidebar.general");
    ASSERT_TRUE(general);
    EXPECT_TRUE(KorvixOnDesktop::flag(*general, "selected")) << json::to_compact(*general);
    EXPECT_FALSE(general->find("checked")) << "a button with the selected trait, not a checkbox";
    ASSERT_EQ(korvix.key("cmd+w").status, 0);
    ASSERT_TRUE(korvix.wait_until_gone("settings")) << korvix.log();

    // The names nobody typed are in the file Korvix leaves at quit, and back in the pane after a restart.
    quit_korvix();
    const auto saved = json::parse_value(file_text(korvixData(desktop) / "settings.json"));
    const Value* names = saved ? saved->find("workspaceNames") : nullptr;
    ASSERT_TRUE(names);
    EXPECT_EQ(json::to_compact(*names), R"({"1":"Mail","2":"Code"})");
    KorvixOnDesktop& again = start_korvix("");
    openSettings(again, "layout");
    ASSERT_EQ(again.click_element("settings.search").status, 0) << again.log();
    ASSERT_TRUE(again.wait_for_window("settings", [](const Value& w) { return KorvixOnDesktop::flag(w, "key"); }))
        << again.log();
    ASSERT_EQ(again.type("Workspace names").status, 0);
    EXPECT_TRUE(again.wait_for_element("layout.workspace-name.1", [](const Value& field) {
        return KorvixOnDesktop::text(field, "value") == "Mail";
    })) << again.log();
}

// The engine's window of the application, if it lists one.
std::optional<Value> engineWindow(DesktopDaemon& desktop, const std::string& bundle) {
    const Value status = engineStatus(desktop);
    const Value* state = stateOf(status);
    const Value* windows = state ? state->find("windows") : nullptr;
    if (!windows || !windows->is_array()) return std::nullopt;
    for (const Value& w : windows->as_array())
        if (KorvixOnDesktop::text(w, "bundleId") == bundle) return w;
    return std::nullopt;
}

TEST_F(SettingsPanes, AFloatingRuleAddedInTheAppsPaneFloatsTheApplicationAndABadPatternIsRefused) {
    ASSERT_EQ(desktop.drive({"install-app", "--bundle-id", "com.example.Floater", "--name", "Floater"}).status, 0);
    KorvixOnDesktop& korvix = start_korvix();
    openSettings(korvix, "apps");

    ASSERT_EQ(desktop.drive({"panel-answer", "--path", "/Applications/Floater.app"}).status, 0);
    ASSERT_TRUE(korvix.wait_for_element("rules.add-first")) << korvix.log();
    ASSERT_EQ(korvix.click_element("rules.add-first").status, 0);
    ASSERT_TRUE(korvix.wait_for_window("rules.editor")) << korvix.log();

    // A pattern that does not compile: the store's message, and the engine never hears of it.
    ASSERT_TRUE(korvix.wait_for_element("rules.advanced")) << korvix.log();
    ASSERT_EQ(korvix.click_element("rules.advanced").status, 0);
    ASSERT_TRUE(korvix.wait_for_element("rules.title-pattern")) << korvix.log();
    ASSERT_EQ(korvix.click_element("rules.title-pattern").status, 0);
    ASSERT_EQ(korvix.type("Inbox [").status, 0);
    ASSERT_TRUE(korvix.wait_for_element("rules.title-pattern", [](const Value& field) {
        return KorvixOnDesktop::text(field, "value") == "Inbox [";
    })) << korvix.log();
    ASSERT_EQ(korvix.click_element("rules.apply-pattern").status, 0);
    ASSERT_EQ(korvix.click_element("rules.editor.done").status, 0);
    ASSERT_TRUE(korvix.wait_until_gone("rules.editor")) << korvix.log();
    const std::string message = "A window rule contains an invalid app identifier or size.";
    EXPECT_TRUE(korvix.wait_for_element("banner.message", [&](const Value& banner) {
        return KorvixOnDesktop::text(banner, "label") == message || KorvixOnDesktop::text(banner, "value") == message;
    })) << korvix.log();

    // The rule itself (floating) is committed; new windows of the application float.
    ASSERT_TRUE(eventually([&] {
        return file_text(korvixData(desktop) / "engine-config.json").find("com.example.Floater") != std::string::npos;
    })) << korvix.log();
    EXPECT_EQ(file_text(korvixData(desktop) / "engine-config.json").find("Inbox ["), std::string::npos);
    EXPECT_EQ(file_text(korvixData(desktop) / "settings.json").find("Inbox ["), std::string::npos);
    ASSERT_EQ(desktop.drive({"launch-app", "--bundle-id", "com.example.Floater", "--name", "Floater", "--windows", "1"})
                  .status,
              0);
    EXPECT_TRUE(eventually([&] {
        const auto w = engineWindow(desktop, "com.example.Floater");
        return w && KorvixOnDesktop::flag(*w, "floating");
    })) << korvix.log();
}

}  // namespace
}  // namespace korvix::e2e
