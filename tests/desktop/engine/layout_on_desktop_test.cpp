// The layout road on the simulated desktop: windows of a strip end up side by
// side on the desktop, and a scroll that keeps one in view parks the ones that
// leave as slivers at the display's edge. The layout chain computes, the frame
// pipeline commits.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ecs/arrange/frame_commit.h"
#include "engine/ecs/tests/clocked_model_app.h"
#include "tests/desktop/engine/desktop_fixture.h"
#include "engine/ecs/tests/layout_chain_fixture.h"
#include "engine/manager/display.h"
#include "engine/manager/window_os.h"
#include "engine/ecs/service/service_state.h"

namespace korvix_engine::arrange {
namespace {

namespace macos = platform::macos;

// Made first and gone last: the windows use its ports until they go.
struct LayoutDesktop {
    testing::DesktopFixture desktop;
};

struct LayoutOnDesktop : LayoutDesktop, testing::ClockedModelApp {
    layout::Entity display;
    layout::Entity strip;
    layout::Rect usable;

    LayoutOnDesktop() {
        app.insert_resource(config::Config{});
        testing::add_horizontal_chain(app);
        app.add_systems(ecs::Phase::PostUpdate,
                        ecs::group(ecs::chain(ecs::system("animate_entities", arrange::animate_entities),
                                              ecs::system("commit_window_position", arrange::commit_window_position)),
                                   ecs::chain(ecs::system("animate_resize_entities", arrange::animate_resize_entities),
                                              ecs::system("commit_window_size", arrange::commit_window_size))));
        const auto snapshot = desktop.desktop->snapshot();
        const auto& shown = snapshot.displays.front();
        const layout::Rect bounds{{std::int32_t(shown.bounds.origin.x), std::int32_t(shown.bounds.origin.y)},
                          {std::int32_t(shown.bounds.origin.x + shown.bounds.size.width),
                           std::int32_t(shown.bounds.origin.y + shown.bounds.size.height)}};
        display = model.display(shown.id, bounds, true, std::uint32_t(shown.menu_bar_height));
        usable = manager::display::actual_display_bounds(*world().get<model::Display>(display), std::nullopt,
                                                         *world().resource<config::Config>());
        strip = model.strip(display, shown.current_space, 0, {}, true);
        world().insert(strip, model::Position{usable.min.x, usable.min.y});
    }

    layout::Rect desktop_frame(const std::string& title) { return desktop.frame_of(desktop.id_of(title)); }
    // The desktop's window as a window entity at the end of the strip.
    layout::Entity manage(const std::string& title) {
        const auto sim = desktop.desktop->window(desktop.id_of(title));
        auto made = manager::windows::WindowOS::new_window(
            *desktop.ports, macos::AxElement{macos::AxElement::Kind::Window, sim->pid, sim->element_id});
        if (!made) throw std::runtime_error(made.error().display());
        // At the usable top first: the desktop limits a resize to the room below
        // a window's current place, and catching that is the frame readback's
        // work, not this road's.
        (*made)->reposition(desktop_frame(title).min.x, usable.min.y);
        const layout::Rect now = desktop_frame(title);
        layout::Entity e = world().spawn(model::Window{std::move(*made)}, model::Position{now.min.x, now.min.y},
                                 model::Bounds{layout::width_of(now), layout::height_of(now)}, model::WidthRatio{0.5},
                                 model::LayoutPosition{}, ecs::ChildOf{application});
        world().get_mut<model::LayoutStrip>(strip)->append_window(e);
        return e;
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) frame();
    }
};

TEST(LayoutOnDesktop, TheColumnsOfAStripEndSideBySideOnTheDesktop) {
    LayoutOnDesktop t;
    t.manage("Recents");   // 760 wide
    t.manage("Shopping");  // 520 wide
    t.frames(3);
    const std::int32_t top = t.usable.min.y;
    const std::int32_t bottom = t.usable.max.y;
    const std::int32_t left = t.usable.min.x;
    EXPECT_EQ(t.desktop_frame("Recents"), (layout::Rect{{left, top}, {left + 760, bottom}}));
    EXPECT_EQ(t.desktop_frame("Shopping"), (layout::Rect{{left + 760, top}, {left + 1280, bottom}}));
}

TEST(LayoutOnDesktop, KeepingTheLastWindowInViewParksTheFirstAsASliver) {
    LayoutOnDesktop t;
    t.manage("Start Page");                // 1,100 wide
    t.manage("Korvix — Documentation");    // 1,000 wide
    layout::Entity recents = t.manage("Recents");  // 760 wide, starts 2,100 into the strip
    t.frames(3);
    ASSERT_LT(layout::width_of(t.usable), 2100 + 760) << "the strip must be wider than the display";

    t.world().insert(recents, model::EnsureVisibleMarker{true});
    t.frames(3);
    EXPECT_EQ(t.desktop_frame("Recents").max.x, t.usable.max.x);
    EXPECT_EQ(t.desktop_frame("Start Page").max.x, t.usable.min.x + 5) << "5 points stay in view";
}

}  // namespace
}  // namespace korvix_engine::arrange
