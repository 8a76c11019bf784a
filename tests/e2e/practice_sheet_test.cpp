// The practice sheet of the real Korvix on the simulated desktop, with other
// applications' windows tiled in a grid by the engine: the General pane's
// Practice button opens it, its buttons move its own miniature windows (the
// grid and columns practice and the scrolling strip practice), no window of
// the desktop moves meanwhile, and Done closes it.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/core/store/app_store.h"
#include "engine/formats/tests/scratch_folder.h"
#include "tests/e2e/korvix_on_desktop.h"

namespace korvix::e2e {
namespace {

using json::Value;

// One display, three windows of two applications.
constexpr const char* kPracticeWorld = R"({
 "displays": [{"x": 0, "y": 0, "width": 1728, "height": 1117, "menuBarHeight": 37}],
 "apps": [{"bundleId": "com.example.notes", "name": "Notes", "windows": [
             {"title": "One", "frame": [20, 60, 600, 500]}, {"title": "Two", "frame": [700, 60, 600, 500]}]},
          {"bundleId": "com.example.mail", "name": "Mail", "windows": [
             {"title": "Inbox", "frame": [300, 400, 700, 500]}]}]})";

// A user past onboarding and this version's release notes, in the grid
// layout; the engine places windows without animating them.
std::string gridSettings() {
    return R"({"onboarded": true, "lastSeenVersion": ")" + korvix_app::store::AppStore::currentVersion() +
           R"(", "configuration": {"layoutMode": "grid", "animationMilliseconds": 0}})";
}

// The practice sheet's miniature windows shown now, by window number: the
// tiles "practice.window.N" of the window "settings.practice".
std::map<int, Box> tiles(KorvixOnDesktop& korvix) {
    std::map<int, Box> out;
    const auto sheet = korvix.window("settings.practice");
    const Value* elements = sheet ? sheet->find("elements") : nullptr;
    if (!elements || !elements->is_array()) return out;
    const std::string prefix = "practice.window.";
    for (const Value& e : elements->as_array()) {
        const std::string id = KorvixOnDesktop::text(e, "identifier");
        if (id.rfind(prefix, 0) == 0) out[std::stoi(id.substr(prefix.size()))] = Box::of(e.find("frame"));
    }
    return out;
}

// Waits until the tiles stand still (they glide to new places) and satisfy `arranged`.
bool waitForTiles(KorvixOnDesktop& korvix, const std::function<bool(const std::map<int, Box>&)>& arranged,
                  std::map<int, Box>& shown) {
    std::string before;
    return eventually([&] {
        shown = tiles(korvix);
        std::string now;
        for (const auto& [n, f] : shown)
            now += std::to_string(n) + ":" + std::to_string(f.x) + "," + std::to_string(f.y) + "," +
                   std::to_string(f.w) + "," + std::to_string(f.h) + ";";
        return std::exchange(before, now) == now && !shown.empty() && arranged(shown);
    }, kBoundToCome, 100ms);
}

std::string describeTiles(const std::map<int, Box>& shown) {
    std::string out;
    for (const auto& [n, f] : shown)
        out += "practice.window." + std::to_string(n) + " at " + std::to_string(int(f.x)) + "," +
               std::to_string(int(f.y)) + " " + std::to_string(int(f.w)) + "x" + std::to_string(int(f.h)) + "\n";
    return out;
}

// The desktop's windows once they have left where the world put them and the
// engine rests: it tiles them after it starts.
std::string stillDesktop(DesktopDaemon& desktop, const std::string& placedByTheWorld) {
    return frames_text(window_frames(desktop.windows_at_rest(
        [&](const Value& windows) { return frames_text(window_frames(windows)) != placedByTheWorld; })));
}

bool near(double a, double b) { return std::abs(a - b) <= 2; }

TEST(PracticeSheet, MovesItsOwnMiniatureWindowsAndNeverTheDesktops) {
    if (std::string answer; !engine_answers_status(answer)) GTEST_SKIP() << answer;
    korvix_engine::formats::testing::ScratchFolder worlds;
    korvix_engine::formats::testing::put_file(worlds / "three.json", kPracticeWorld);
    DesktopDaemon desktop((worlds / "three.json").string());
    ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();
    ASSERT_EQ(desktop.frames().size(), 3u);
    const std::string placedByTheWorld = frames_text(desktop.frames());
    KorvixOnDesktop korvix(desktop, gridSettings());
    ASSERT_TRUE(korvix.started()) << korvix.log();

    // The engine tiles the three windows in its grid; those frames are the reference.
    ASSERT_TRUE(eventually([&] { return korvix.engine_status().find("\"focused\":true") != std::string::npos; }))
        << korvix.engine_status();
    const std::string reference = stillDesktop(desktop, placedByTheWorld);
    ASSERT_NE(reference, placedByTheWorld) << "the engine tiles the windows\n" << korvix.log();

    // Settings, General: in a fixed layout the Learn section offers Practice, further down the pane.
    ASSERT_TRUE(open_settings(korvix, "general", "General")) << korvix.log();
    // The search brings the row into view, as a person looking for it would.
    ASSERT_EQ(korvix.click_element("settings.search").status, 0) << korvix.log();
    ASSERT_TRUE(korvix.wait_for_window("settings", [](const Value& w) { return KorvixOnDesktop::flag(w, "key"); }))
        << korvix.log();
    ASSERT_EQ(korvix.type("practice").status, 0);
    // A click taken while the pane still moved lands beside the button: it is
    // clicked again while no sheet shows (a second press only asks for the
    // same sheet, and the sheet keeps it from the window behind).
    std::optional<Value> sheet;
    for (int attempt = 0; attempt < 5 && !sheet; ++attempt) {
        ASSERT_TRUE(korvix.wait_until_still("general.tutorial.practice")) << korvix.log();
        korvix.click_element("general.tutorial.practice");
        sheet = korvix.wait_for_window("settings.practice", {}, kTryAgainAfter);
    }
    ASSERT_TRUE(sheet) << korvix.log();

    // The grid practice: four miniature windows, two rows of two.
    std::map<int, Box> shown;
    ASSERT_TRUE(waitForTiles(korvix, [](const std::map<int, Box>& t) {
        return t.size() == 4 && near(t.at(0).y, t.at(1).y) && near(t.at(2).y, t.at(3).y) && t.at(2).y > t.at(0).y &&
               near(t.at(0).x, t.at(2).x) && t.at(1).x > t.at(0).x;
    }, shown)) << describeTiles(shown) << korvix.log();
    const std::map<int, Box> grid = shown;
    auto allOf = [](const std::map<int, Box>& t) {
        Box f = t.begin()->second;
        for (const auto& [n, g] : t) {
            const double right = std::max(f.right(), g.right()), bottom = std::max(f.bottom(), g.bottom());
            f.x = std::min(f.x, g.x);
            f.y = std::min(f.y, g.y);
            f.w = right - f.x;
            f.h = bottom - f.y;
        }
        return f;
    };
    const Box area = allOf(grid);

    // Layout focus: the focused window alone fills the practice desktop.
    ASSERT_EQ(korvix.click_element("practice.layoutFocus").status, 0) << korvix.log();
    EXPECT_TRUE(waitForTiles(korvix, [&](const std::map<int, Box>& t) {
        return t.size() == 1 && t.count(0) && t.at(0).w > grid.at(0).w * 1.8 && t.at(0).h > grid.at(0).h * 1.8;
    }, shown)) << describeTiles(shown);

    // Closing it leaves layout focus: three windows, the first of them in the left half at full height.
    ASSERT_EQ(korvix.click_element("practice.close").status, 0) << korvix.log();
    EXPECT_TRUE(waitForTiles(korvix, [&](const std::map<int, Box>& t) {
        return t.size() == 3 && !t.count(0) && t.at(1).h > t.at(2).h * 1.5 && near(t.at(2).x, t.at(3).x) &&
               t.at(2).x > t.at(1).right() && t.at(3).y > t.at(2).bottom();
    }, shown)) << describeTiles(shown);

    // Columns: the same three side by side at full height.
    ASSERT_EQ(korvix.click_element("Columns").status, 0) << korvix.log();
    EXPECT_TRUE(waitForTiles(korvix, [&](const std::map<int, Box>& t) {
        return t.size() == 3 && near(t.at(1).y, t.at(2).y) && near(t.at(2).y, t.at(3).y) &&
               near(t.at(1).h, t.at(3).h) && t.at(1).right() < t.at(2).x && t.at(2).right() < t.at(3).x &&
               t.at(1).h > area.h * 0.8;
    }, shown)) << describeTiles(shown);

    // The strip practice: the next window takes the focus and the lane
    // scrolls to it; moving it swaps it with the window on its right.
    ASSERT_EQ(korvix.click_element("Scroll").status, 0) << korvix.log();
    ASSERT_TRUE(waitForTiles(korvix, [](const std::map<int, Box>& t) {
        return t.count(0) && t.count(1) && t.at(0).x < t.at(1).x;
    }, shown)) << describeTiles(shown);
    const std::map<int, Box> lane = shown;
    ASSERT_TRUE(korvix.wait_for_element("practice.moveNumber", [](const Value& e) {
        return KorvixOnDesktop::text(e, "label") == "Move 1 of 5";
    })) << korvix.log();
    ASSERT_EQ(korvix.click_element("practice.action.1").status, 0) << korvix.log();
    EXPECT_TRUE(korvix.wait_for_element("practice.moveNumber", [](const Value& e) {
        return KorvixOnDesktop::text(e, "label") == "Move 2 of 5";
    })) << korvix.log();
    EXPECT_TRUE(waitForTiles(korvix, [&](const std::map<int, Box>& t) {
        return t.count(1) && t.at(1).x < lane.at(1).x - 20;
    }, shown)) << describeTiles(shown);
    ASSERT_TRUE(korvix.wait_for_element("practice.action.2", [](const Value& e) {
        return KorvixOnDesktop::flag(e, "enabled");
    })) << korvix.log();
    ASSERT_EQ(korvix.click_element("practice.action.2").status, 0) << korvix.log();
    EXPECT_TRUE(korvix.wait_for_element("practice.moveNumber", [](const Value& e) {
        return KorvixOnDesktop::text(e, "label") == "Move 3 of 5";
    })) << korvix.log();
    EXPECT_TRUE(waitForTiles(korvix, [&](const std::map<int, Box>& t) {
        return t.count(1) && t.count(2) && t.at(2).x < t.at(1).x;
    }, shown)) << describeTiles(shown);

    EXPECT_EQ(frames_text(desktop.frames()), reference) << "while the sheet shows";

    // Done closes the sheet and leaves the settings window.
    ASSERT_EQ(korvix.click_element("practice.done").status, 0) << korvix.log();
    EXPECT_TRUE(korvix.wait_until_gone("settings.practice")) << korvix.log();
    EXPECT_TRUE(korvix.window("settings"));

    // Not one window of the desktop moved, while the engine still runs and
    // would have moved them (its answer comes after anything asked of it before).
    EXPECT_NE(korvix.engine_status().find("\"paused\":false"), std::string::npos) << korvix.engine_status();
    EXPECT_EQ(frames_text(desktop.frames()), reference) << korvix.log();
}

}  // namespace
}  // namespace korvix::e2e
