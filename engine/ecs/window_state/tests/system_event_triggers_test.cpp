// Mission Control, the appearance and the configuration file, each followed
// from the events that report them.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/ecs/tests/observer_fixture.h"
#include "engine/formats/tests/scratch_folder.h"

namespace korvix_engine::testing {
namespace {

namespace fs = std::filesystem;
using Kind = platform::ConfigChange::Kind;

// Leaving Mission Control compares the strip with the windows listed for its Space and drops those
// the list lacks. The exit is tried first without a list, when nothing may be dropped, and then
// with one.
TEST(MissionControl, ShowingStopsEveryStripAndClosingDropsWindowsDraggedToAnotherSpace) {
    ObserverFixture f;
    auto [a, fa] = f.tiled(1, frame_of(0, 0, 800, 1080));
    auto [dragged, fd] = f.tiled(2, frame_of(800, 0, 800, 1080));
    auto [c, fc] = f.tiled(3, frame_of(1600, 0, 800, 1080));
    const Entity row = f.model.strip(f.display, 7, 1, {});
    f.world().insert(f.strip, model::Scrolling{});
    // Row 1 is not the row shown. It gets the marker too, so the checks below prove that scrolling
    // stops on both strips and not just on the active one.
    f.world().insert(row, model::Scrolling{});

    f.send(ev::MissionControlShowAllWindows{});
    f.frame();
    EXPECT_TRUE(f.world().resource<model::MissionControlActive>()->active);
    EXPECT_FALSE(f.world().has<model::Scrolling>(f.strip));
    EXPECT_FALSE(f.world().has<model::Scrolling>(row));

    f.send(ev::MissionControlExit{});  // the Space cannot be listed: the strip stays as it is
    f.frame();
    EXPECT_FALSE(f.world().resource<model::MissionControlActive>()->active);
    EXPECT_EQ(f.heads(), (std::vector<Entity>{a, dragged, c}));

    // Space 7 now lists windows 1 and 3, so window 2 counts as dragged to another Space.
    f.window_manager->spaces[7] = {1, 3};
    // Both events arrive in one frame and have to take effect in the order sent: the other way
    // round, the flag would end up true.
    f.send(ev::MissionControlShowFrontWindows{});
    f.send(ev::MissionControlExit{});
    f.frame();
    EXPECT_FALSE(f.world().resource<model::MissionControlActive>()->active);
    EXPECT_EQ(f.heads(), (std::vector<Entity>{a, c}));
}

TEST(Appearance, OnlyAChangeIsStoredAndDimsEveryWindowButTheFocusedOneInOneCall) {
    // The two opacities differ so that the recorded value tells which one was picked: 0.6 is the
    // night one.
    ObserverFixture f("[decorations.inactive.dim]\nopacity = 0.3\nopacity_night = 0.6\n");
    auto [a, fa] = f.tiled(1, frame_of(0, 0, 800, 1080));
    auto [b, fb] = f.tiled(2, frame_of(800, 0, 800, 1080));
    auto [c, fc] = f.window(3, frame_of(100, 100, 300, 300));
    f.world().insert(b, model::FocusedMarker{});
    // The system below captures this flag by reference, so setting it between frames plays a
    // change of the appearance.
    bool dark = false;
    f.app.add_systems(
        ecs::Phase::Update,
        ecs::system("appearance", [&](ecs::ResMut<model::DarkMode> stored, ecs::Res<config::Config> config,
                                      ecs::Res<model::WindowManager> manager,
                                      ecs::Query<model::Window, ecs::Without<model::FocusedMarker>> unfocused) {
            window_state::follow_appearance(dark, stored, *config, manager->api.get(), unfocused);
        }));
    f.frame();
    f.frame();
    EXPECT_TRUE(f.window_manager->dims.empty()) << "the same appearance twice: nothing";

    dark = true;
    f.frame();
    EXPECT_TRUE(f.world().resource<model::DarkMode>()->dark);
    ASSERT_EQ(f.window_manager->dims.size(), 1u);
    // Window 2 has the focus marker and is filtered out by the query. Window 3 was never tiled and
    // is dimmed all the same: the query does not look at the strips.
    EXPECT_EQ(f.window_manager->dims[0], (std::pair{std::vector<macos::WindowId>{1, 3}, 0.6f}));
    f.frame();
    EXPECT_EQ(f.window_manager->dims.size(), 1u);
}

TEST(ConfigWatch, AChangedFileIsReloadedAndABadOneKeepsTheConfiguration) {
    ObserverFixture f;
    formats::testing::ScratchFolder folder;
    const fs::path file = folder / "korvix.toml";
    auto write = [](const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; };
    // The holder is empty, so nothing watches the file here; each change is reported by hand
    // through the event.
    f.world().insert_resource(model::ConfigWatcher{});
    f.world().insert_resource(model::ConfigurationFile{file});
    auto menubar = [&] { return f.world().resource<config::Config>()->menubar_height(); };
    auto changed = [&](Kind kind, fs::path path) {
        f.send(ev::ConfigRefresh{{kind, {path.string()}}});
        f.frame();
    };

    write(file, "[options]\nmenubar_height = 30\n");
    changed(Kind::Modified, file);
    EXPECT_EQ(menubar(), 30u);
    EXPECT_EQ(f.world().get<model::Display>(f.display)->menubar_height_override, 30u);

    write(file, "[options\n");
    // Neither file sets 99, so finding 30 again shows that the displays take their override from
    // the configuration in force even when the reload fails.
    f.world().get_mut<model::Display>(f.display)->menubar_height_override = 99;
    changed(Kind::Modified, file);
    EXPECT_EQ(menubar(), 30u) << "a file that does not read leaves the configuration in force";
    EXPECT_EQ(f.world().get<model::Display>(f.display)->menubar_height_override, 30u) << "displays still refreshed";

    write(file, "[options]\nmenubar_height = 40\n");
    // The file already holds 40 when these three events are sent, so a reload caused by one of
    // them would show as 40 instead of 30.
    changed(Kind::Modified, folder / "rules.LUA");
    changed(Kind::Removed, file);
    changed(Kind::Other, file);
    EXPECT_EQ(menubar(), 30u);
    changed(Kind::Renamed, file);
    EXPECT_EQ(menubar(), 40u) << "a save by rename is a change too";

    f.world().remove_resource<model::ConfigurationFile>();
    write(file, "[options]\nmenubar_height = 45\n");
    changed(Kind::Modified, file);
    EXPECT_EQ(menubar(), 40u) << "no configuration file known: nothing is reloaded";
}

TEST(ConfigWatch, ARetargetedLinkGetsANewWatcherAndIsReadThroughTheLink) {
    ObserverFixture f;
    formats::testing::ScratchFolder folder;
    const fs::path first = folder / "first.toml", second = folder / "second.toml", link = folder / "korvix.toml";
    std::ofstream(first) << "[options]\nmenubar_height = 30\n";
    std::ofstream(second) << "[options]\nmenubar_height = 50\n";
    fs::create_symlink(first, link);
    auto [sender, receiver] = platform::event_channel();
    auto original = platform::ConfigFileWatcher::start(link, sender);
    ASSERT_TRUE(original);
    // Ownership moves into the resource below. This plain pointer is kept to compare addresses and
    // must not be dereferenced, since the watcher may be replaced.
    const platform::ConfigFileWatcher* before = original->get();
    f.world().insert_resource(model::ConfigWatcher{std::move(*original)});
    f.world().insert_resource(model::ConfigurationFile{link});

    // create_symlink fails on a path that exists, so the link has to go before it can be made
    // again with the second file as its target.
    fs::remove(link);
    fs::create_symlink(second, link);
    f.send(ev::ConfigRefresh{{Kind::Modified, {link.string()}}});
    f.frame();
    // The watch is asked for on the link itself, not on second.toml behind it.
    EXPECT_EQ(f.window_manager->watched, std::vector<fs::path>{link});
    EXPECT_EQ(f.world().resource<model::ConfigWatcher>()->watcher.get(), before)
        << "the watch failed: the old one stays";
    // Reading does not depend on the new watcher: the link now leads to second.toml, which sets
    // 50.
    EXPECT_EQ(f.world().resource<config::Config>()->menubar_height(), 50u);

    // From here on a watch can succeed. The link is not touched again, so the repeated event must
    // still find a watcher to replace: the failed attempt may not count as done.
    f.window_manager->watch = [&](const fs::path& path) { return platform::ConfigFileWatcher::start(path, sender); };
    f.send(ev::ConfigRefresh{{Kind::Modified, {link.string()}}});
    f.frame();
    EXPECT_NE(f.world().resource<model::ConfigWatcher>()->watcher.get(), before);
    EXPECT_NE(f.world().resource<model::ConfigWatcher>()->watcher.get(), nullptr);
}

}  // namespace
}  // namespace korvix_engine::testing
