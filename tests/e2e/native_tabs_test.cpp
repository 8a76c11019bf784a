// Native tabs made from outside with korvix-sim while the real engine runs: a
// new tab joins its window's column in front, instead of taking a column of its
// own, and the column follows the tab brought forward and outlives a closed one.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/json/value.h"
#include "base/json/writer.h"
#include "engine/formats/tests/scratch_folder.h"
#include "tests/e2e/child_process.h"
#include "tests/e2e/desktop_daemon.h"

namespace korvix::e2e {
namespace {

using korvix_engine::formats::testing::put_file;
using korvix_engine::formats::testing::ScratchFolder;
namespace json = korvix::json;

constexpr const char* kBrowserBesideNotes = R"({
  "displays": [{"width": 1728, "height": 1117, "menuBarHeight": 37}],
  "apps": [
    {"bundleId": "com.apple.Notes", "name": "Notes", "windows": [{"title": "Shopping", "frame": [100, 100, 500, 500]}]},
    {"bundleId": "com.apple.Safari", "name": "Safari", "windows": [{"title": "Start Page", "frame": [700, 120, 800, 600]}]}
  ]})";

struct TabsOnDaemon {
    ScratchFolder worlds;
    std::unique_ptr<DesktopDaemon> desktop;
    std::unique_ptr<Child> engine;
    bool started = false;

    TabsOnDaemon() {
        put_file(worlds / "world.json", kBrowserBesideNotes);
        desktop = std::make_unique<DesktopDaemon>((worlds / "world.json").string());
        if (!desktop->ready()) return;
        engine = desktop->engine();
        started = desktop->engine_listening();
    }
    ~TabsOnDaemon() {
        if (engine) ::kill(engine->pid(), SIGTERM), engine->wait();
    }

    // The engine's columns as lists of window ids, front first.
    std::vector<std::vector<std::uint64_t>> columns() {
        std::vector<std::vector<std::uint64_t>> out;
        const json::Value state = desktop->engine_state();
        const json::Value* groups = state.find("groups");
        for (const json::Value& g : groups && groups->is_array() ? groups->as_array() : json::Array{}) {
            std::vector<std::uint64_t> ids;
            for (const json::Value& id : g.find("windowIds")->as_array()) ids.push_back(id.as_unsigned());
            out.push_back(std::move(ids));
        }
        return out;
    }
    std::uint64_t focused() {
        const json::Value state = desktop->engine_state();
        const json::Value* windows = state.find("windows");
        for (const json::Value& w : windows && windows->is_array() ? windows->as_array() : json::Array{})
            if (*w.find("focused") == json::Value(true)) return w.find("id")->as_unsigned();
        return 0;
    }
    bool on_screen(std::uint64_t id) {
        const json::Value windows = desktop->view("windows");
        for (const json::Value& w : windows.is_array() ? windows.as_array() : json::Array{})
            if (w.find("id")->as_unsigned() == id) return w.find("onScreen")->as_bool();
        return false;
    }
    std::string told() { return desktop->drive({"windows"}).out + json::to_compact(desktop->engine_state()); }
};

TEST(NativeTabs, ANewTabJoinsItsWindowsColumnInFrontAndTheColumnFollowsItsTabs) {
    TabsOnDaemon e;
    ASSERT_TRUE(e.started) << (e.engine ? e.engine->err() : e.desktop->daemon_errors());
    const std::uint64_t start = e.desktop->id_of("Start Page"), notes = e.desktop->id_of("Shopping");
    ASSERT_TRUE(eventually([&] { return e.columns().size() == 2; })) << e.told();
    // The column's frame once the engine rests with it laid out: read as soon
    // as the engine lists two columns, the window may still stand, or glide,
    // where it opened.
    const Box opened{700, 120, 800, 600};
    const json::Value rested = e.desktop->windows_at_rest([&](const json::Value& windows) {
        return !(Box::of(window_titled(windows, "Start Page").find("frame")) == opened);
    });
    ASSERT_TRUE(rested.is_array()) << "the engine never laid the column out\n" << e.told();
    const Box column = Box::of(window_titled(rested, "Start Page").find("frame"));

    // The application opens a tab: it has the window's frame, and the window
    // goes behind it.
    const Finished added = e.desktop->drive({"add-tab", std::to_string(start), "--title", "News"});
    ASSERT_EQ(added.status, 0) << added.err;
    const std::uint64_t news = std::stoull(added.out);
    EXPECT_TRUE(eventually([&] {
        const auto columns = e.columns();
        return columns.size() == 2 &&
               std::count(columns.begin(), columns.end(), std::vector<std::uint64_t>{news, start}) == 1;
    })) << e.told();
    EXPECT_TRUE(eventually([&] { return e.focused() == news; })) << e.told();
    EXPECT_TRUE(e.on_screen(news) && !e.on_screen(start)) << e.told();
    EXPECT_TRUE(eventually([&] { return e.desktop->frame_of("News") == column; }))
        << "the tab stands where its window stood\n" << e.told();

    // The user brings the first tab forward again, then closes it: the column
    // stays, with the tab that is left.
    ASSERT_EQ(e.desktop->drive({"select-tab", std::to_string(start)}).status, 0);
    EXPECT_TRUE(eventually([&] { return e.on_screen(start) && !e.on_screen(news); })) << e.told();
    ASSERT_EQ(e.desktop->drive({"close-tab", std::to_string(start)}).status, 0);
    EXPECT_TRUE(eventually([&] {
        const auto columns = e.columns();
        return columns.size() == 2 &&
               std::count(columns.begin(), columns.end(), std::vector<std::uint64_t>{news}) == 1 &&
               std::count(columns.begin(), columns.end(), std::vector<std::uint64_t>{notes}) == 1;
    })) << e.told();
    EXPECT_TRUE(e.on_screen(news)) << e.told();
    EXPECT_EQ(e.engine->wait(0ms), std::nullopt) << e.engine->err();
}

}  // namespace
}  // namespace korvix::e2e
