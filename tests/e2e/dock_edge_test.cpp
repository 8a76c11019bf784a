// Korvix moves the Dock to the left edge while the main display's strip runs
// vertically, and puts it back when it quits. On the default world the Dock is
// hidden: it stays hidden throughout, the windows keep the whole display, and
// after the quit the Dock's preferences are as they were.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/core/settings/persisted_settings.h"
#include "base/json/value.h"
#include "base/json/writer.h"
#include "tests/e2e/desktop_daemon.h"
#include "tests/e2e/korvix_on_desktop.h"

namespace korvix::e2e {
namespace {

namespace json = korvix::json;

// The Dock's preferences as the desktop keeps them, as text.
std::string dock_preferences(DesktopDaemon& desktop) {
    const json::Value state = desktop.view("app-state");
    const json::Value* domains = state.find("preferences");
    const json::Value* dock = domains ? domains->find("com.apple.dock") : nullptr;
    return dock ? json::to_compact(*dock) : "none";
}

// The main display's Dock as the desktop shows it: edge and size.
std::string shown_dock(DesktopDaemon& desktop) {
    const json::Value displays = desktop.view("displays");
    if (!displays.is_array() || displays.as_array().empty()) return "none";
    return json::to_compact(*displays.as_array().front().find("dock"));
}

// The Dock's process; 0 when it is not listed. A restart gives it another.
double dock_pid(DesktopDaemon& desktop) {
    const json::Value apps = desktop.view("apps");
    if (!apps.is_array()) return 0;
    for (const json::Value& app : apps.as_array())
        if (const json::Value* id = app.find("bundleId"); id && id->is_string() && id->as_string() == "com.apple.dock")
            return KorvixOnDesktop::number(app, "pid");
    return 0;
}

// Whether the windows wholly on the first display (1728 points wide, 1117
// tall) are stacked one above the other, each as wide as the display less
// equal gaps at both sides: nothing, such as a shown Dock, holds an edge.
bool stacked_across_the_display(DesktopDaemon& desktop) {
    int stacked = 0;
    double left = -1, width = -1;
    for (const auto& [title, frame] : desktop.frames_by_title()) {
        if (frame.x < 0 || frame.y < 0 || frame.right() > 1728 || frame.bottom() > 1117) continue;
        if (stacked > 0 && (frame.x != left || frame.w != width)) return false;
        left = frame.x;
        width = frame.w;
        ++stacked;
    }
    return stacked >= 2 && left + (left + width) == 1728;
}

TEST(DockEdge, AHiddenDockStaysHiddenWhileTheStripRunsVerticallyAndAfterKorvixQuits) {
    DesktopDaemon desktop;
    ASSERT_TRUE(desktop.ready());
    const std::string preferences = dock_preferences(desktop);
    const std::string dock = shown_dock(desktop);
    ASSERT_EQ(dock, R"({"edge":"hidden","size":0.0})");
    const double first_dock = dock_pid(desktop);
    ASSERT_NE(first_dock, 0);

    korvix_app::settings::PersistedSettings settings;
    settings.onboarded = true;
    settings.configuration.axis = korvix_app::settings::LayoutAxis::vertical;
    auto korvix = std::make_unique<KorvixOnDesktop>(desktop, json::to_indented(settings.encode()));
    ASSERT_TRUE(korvix->started()) << korvix->log();

    // The Dock restarted on the left edge, still hidden, and the windows in
    // view run across the display's whole width.
    ASSERT_TRUE(eventually([&] { return dock_pid(desktop) != first_dock; }, kBoundToCome, 50ms)) << korvix->log();
    EXPECT_NE(dock_preferences(desktop).find(R"("orientation":"left")"), std::string::npos) << dock_preferences(desktop);
    EXPECT_EQ(shown_dock(desktop), dock);
    EXPECT_TRUE(eventually([&] { return stacked_across_the_display(desktop); })) << desktop.drive({"windows"}).out;

    korvix.reset();  // an orderly quit
    EXPECT_EQ(dock_preferences(desktop), preferences);
    EXPECT_EQ(shown_dock(desktop), dock);
}

}  // namespace
}  // namespace korvix::e2e
