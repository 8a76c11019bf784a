// The road of a new window into its strip on the simulated desktop: the engine as
// `run` assembles it places new windows after the focused column, floats the
// ones its [windows] entries float, and folds a native tab into its group.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ecs/model/components.h"
#include "engine/ecs/model/resources.h"
#include "tests/desktop/engine/assembled_engine.h"
#include "engine/ecs/intake/window_placement.h"

namespace korvix_engine::intake {
namespace {

using namespace std::chrono_literals;
using namespace model;
namespace sim = korvix::sim;
namespace macos = platform::macos;

// Each test changes the simulated desktop through launch, open or the desktop itself, lets the
// engine run, then reads the outcome from the engine's world: the active strip, its columns and
// the markers on a window's entity. The frames in between matter, because a window has a column
// here only once the engine has an entity for it. The desktop starts from the empty world, so
// column numbers count just the windows a test adds.
struct PlacementOnDesktop : testing::AssembledEngine {
    explicit PlacementOnDesktop(const std::string& toml = "[options]\n") : AssembledEngine(toml, sim::empty_world()) {}
    void run_frames(int count = 40) { frames(count, 50ms); }
    macos::Pid launch(const std::string& bundle, const std::string& title) {
        sim::AppSpec spec;
        spec.bundle_id = bundle;
        spec.name = bundle;
        sim::WindowSpec window;
        window.title = title;
        window.frame = macos::Rect{{100, 100}, {600, 400}};
        spec.windows.push_back(window);
        const macos::Pid pid = desktop.desktop->launch_app(spec);
        run_frames();
        return pid;
    }
    // Opens a further window in a running application; the frames run before the id is returned,
    // so column_of can be asked straight away.
    macos::WindowId open(macos::Pid pid, const std::string& title) {
        sim::OpenWindowRequest request;
        request.spec.title = title;
        request.spec.frame = macos::Rect{{200, 150}, {600, 400}};
        const macos::WindowId id = desktop.desktop->open_window(pid, request);
        run_frames();
        return id;
    }
    const LayoutStrip& active_strip() {
        auto active = ecs::Query<LayoutStrip, ecs::With<ActiveWorkspaceMarker>>(world()).first();
        EXPECT_TRUE(active);
        return *active;
    }
    // Empty in two cases: the engine has no entity for the window, or the entity is not in the
    // active strip. A test that expects no column has to check the entity separately.
    std::optional<std::size_t> column_of(macos::WindowId id) {
        auto entity = entity_of(id);
        if (!entity) return std::nullopt;
        auto index = active_strip().index_of(*entity);
        return index ? std::optional<std::size_t>(*index) : std::nullopt;
    }
};

TEST(PlacementOnDesktop, ANewWindowJoinsTheStripAfterTheFocusedColumnAndTakesTheFocus) {
    PlacementOnDesktop e;
    const macos::Pid editor = e.launch("com.example.editor", "One");
    const macos::Pid viewer = e.launch("com.example.viewer", "Two");
    const macos::WindowId one = e.desktop.id_of("One"), two = e.desktop.id_of("Two");
    ASSERT_EQ(e.column_of(one), 0u);
    ASSERT_EQ(e.column_of(two), 1u);

    // Focusing One tells the two possible rules apart: with One at 0 and Two at 1, placing after
    // the focus gives Three column 1 and pushes Two to 2, while appending would give 2. The frames
    // let the engine take the focus in before the window opens.
    e.desktop.desktop->focus_window(one);
    e.run_frames();
    const macos::WindowId three = e.open(editor, "Three");
    EXPECT_EQ(e.column_of(three), 1u) << "right after the focused window's column";
    EXPECT_EQ(e.column_of(two), 2u);
    auto entity = e.entity_of(three);
    ASSERT_TRUE(entity);
    EXPECT_TRUE(e.world().has<FocusedMarker>(*entity));
    (void)viewer;
}

TEST(PlacementOnDesktop, AnEntryFloatsTheWindowsOfItsApplication) {
    // The title pattern fits any title, so the bundle id alone decides; the editor's Document is
    // the control that must stay in the strip.
    PlacementOnDesktop e("[windows.palette]\ntitle = \".*\"\nbundle_id = \"com.example.palette\"\nfloating = true\n");
    e.launch("com.example.editor", "Document");
    e.launch("com.example.palette", "Colours");
    auto palette = e.entity_of(e.desktop.id_of("Colours"));
    ASSERT_TRUE(palette);
    ASSERT_TRUE(e.world().has<Unmanaged>(*palette));
    EXPECT_EQ(e.world().get<Unmanaged>(*palette)->reason, Unmanaged::Floating);
    EXPECT_FALSE(e.world().has<EngineFloated>(*palette)) << "the configuration floated it, not the engine";
    EXPECT_FALSE(e.column_of(e.desktop.id_of("Colours")));
    EXPECT_TRUE(e.column_of(e.desktop.id_of("Document")));
}

TEST(PlacementOnDesktop, ANativeTabJoinsItsGroupInsteadOfTakingAColumn) {
    PlacementOnDesktop e;
    e.launch("com.example.browser", "First page");
    const macos::WindowId first = e.desktop.id_of("First page");
    const macos::WindowId second = e.desktop.desktop->add_tab(first, "Second page");
    e.run_frames();
    const LayoutStrip& strip = e.active_strip();
    // Two windows in one column show the grouping; a tab treated as an ordinary window would make
    // a second column. The count is asserted first because the next lines index column 0.
    ASSERT_EQ(strip.columns().size(), 1u);
    ASSERT_EQ(strip.columns()[0].kind(), layout::ColumnKind::Tabs);
    auto tab = e.entity_of(second);
    ASSERT_TRUE(tab);
    EXPECT_EQ(strip.columns()[0].tab_windows().front(), *tab) << "the new tab in front";
}

}  // namespace
}  // namespace korvix_engine::intake
