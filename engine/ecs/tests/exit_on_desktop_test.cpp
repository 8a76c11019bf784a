// Stopping the assembled engine on a simulated desktop: windows that the engine
// moved and resized go back where they were before it managed them, a window
// that can no longer go back keeps its parked record, and a tiled window with
// nothing to go back to at least comes back on screen.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/ecs/components.h"
#include "engine/ecs/platform_resources.h"
#include "engine/ecs/resources.h"
#include "engine/ecs/service_wiring.h"
#include "engine/ecs/tests/desktop_fixture.h"
#include "engine/ecs/tests/engine_schedule.h"
#include "engine/ecs/tests/model_fixture.h"
#include "engine/manager/window_os.h"
#include "engine/service/parked_frames.h"
#include "engine/service/service_state.h"

namespace korvix_engine::startup {
namespace {

using namespace model;
namespace macos = platform::macos;

layout::Rect rect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) { return {{x, y}, {x + w, y + h}}; }

macos::Rect sim_rect(const layout::Rect& r) {
    return {{double(r.min.x), double(r.min.y)}, {double(layout::width_of(r)), double(layout::height_of(r))}};
}

// The engine as `run` assembles it on the default world, with the displays and
// some windows taken into the model the way the lifecycle will take them.
struct EngineOnDesktop {
    testing::DesktopFixture desktop;
    std::optional<platform::EventSender> sender;
    std::unique_ptr<ecs::App> app;
    std::filesystem::path parked_file = desktop.folder / "engine-config.parked.json";

    EngineOnDesktop() {
        service::process_parked_frames().replace({});
        AppInputs inputs = desktop.inputs();
        sender = inputs.sender;
        AppResult built = build_app(std::move(inputs));
        if (!built) throw std::runtime_error(built.error().display());
        app = std::move(*built);
        service::ServiceState state = testing::quiet_service_state();
        state.parked_path = parked_file;
        app->insert_resource(std::move(state));
        app->insert_resource(StatusChangeTracker{});
        add_service_chains(*app);
        app->update();
        for (auto& [display, spaces] : world().resource<WindowManager>()->api->present_displays())
            world().spawn(display);
    }
    ~EngineOnDesktop() { service::process_parked_frames().replace({}); }

    ecs::World& world() { return app->world(); }
    service::ServiceState& service() {
        return world().resource_mut<service::ServiceState>().bypass_change_detection();
    }

    // The desktop's window titled `title`.
    macos::WindowId id_of(const std::string& title) {
        for (const auto& window : desktop.desktop->snapshot().windows)
            if (window.title == title) return window.id;
        throw std::runtime_error("no window " + title);
    }
    layout::Rect frame_of(macos::WindowId id) {
        const macos::Rect f = desktop.desktop->window(id)->frame;
        return rect(std::int32_t(f.origin.x), std::int32_t(f.origin.y), std::int32_t(f.size.width),
                    std::int32_t(f.size.height));
    }
    // Takes the window into the model; the observer records its frame as it is now.
    Entity manage(macos::WindowId id) {
        const auto sim = desktop.desktop->window(id);
        auto made = manager::windows::WindowOS::new_window(
            *desktop.ports, macos::AxElement{macos::AxElement::Kind::Window, sim->pid, sim->element_id});
        if (!made) throw std::runtime_error(made.error().display());
        return world().spawn(Window{std::move(*made)}, Position{}, Bounds{});
    }
    // Lays the window out where the engine would, through its window interface.
    void place(Entity window, const layout::Rect& frame) {
        manager::WindowApi& api = *world().get_mut<Window>(window)->window;
        api.reposition(frame.min.x, frame.min.y);
        api.resize(layout::width_of(frame), layout::height_of(frame));
    }
    // SIGTERM, the parent gone or Quit: an Exit on the channel, and the runner ends.
    int stop() {
        EXPECT_TRUE(sender->send(platform::events::Exit{}));
        return app->run();
    }
};

TEST(ExitOnDesktop, MovedWindowsGoBackAndOnlyTheirParkedRecordsGo) {
    EngineOnDesktop e;
    struct Managed {
        const char* title;
        layout::Rect laid_out;  // where the engine puts it
        Entity entity{};
        macos::WindowId id = 0;
        layout::Rect before{};
    };
    std::vector<Managed> windows = {
        {"Recents", rect(0, 37, 864, 1080)},             // a column at the left edge
        {"zsh — 80×24", rect(864, 37, 864, 1080)},       // a column beside it
        {"Shopping", rect(1728, 37, 864, 1080)},         // scrolled off to the right
        {"Ideas", rect(-864, 37, 864, 1080)},            // scrolled off to the left
        {"Start Page", rect(1718, 1107, 864, 1080)},     // a hidden row, parked in the corner
    };
    std::vector<layout::StripColumn> columns;
    for (Managed& w : windows) {
        w.id = e.id_of(w.title);
        w.before = e.frame_of(w.id);
        w.entity = e.manage(w.id);
        columns.push_back(layout::StripColumn::single(w.entity));
    }
    ASSERT_EQ(e.service().saved_frames.size(), windows.size());
    for (const Managed& w : windows) EXPECT_EQ(e.service().saved_frames.at(w.entity), w.before) << w.title;

    for (const Managed& w : windows) e.place(w.entity, w.laid_out);
    for (const Managed& w : windows) EXPECT_NE(e.frame_of(w.id), w.before) << w.title << " was moved";
    // The last window's app no longer lets it be resized, so it cannot go back.
    const Managed& stuck = windows.back();
    e.desktop.desktop->edit_window(stuck.id, [](korvix::sim::SimWindow& w) { w.resizable = false; });

    // A fixed layout keeps the saved frames on file.
    model::testing::ModelBuilder model{e.world()};
    Entity strip = model.strip(std::nullopt, 1, 0, std::move(columns), true);
    e.world().insert(strip, FixedProjection{});
    e.app->update();
    ASSERT_EQ(service::load_parked_frames(e.parked_file).size(), windows.size());

    EXPECT_EQ(e.stop(), 0);
    for (std::size_t i = 0; i + 1 < windows.size(); ++i)
        EXPECT_EQ(e.frame_of(windows[i].id), windows[i].before) << windows[i].title << " is back";
    EXPECT_NE(e.frame_of(stuck.id), stuck.before);
    const service::ParkedFrames kept = service::load_parked_frames(e.parked_file);
    ASSERT_EQ(kept.size(), 1u) << "only the window that is not back keeps its record";
    EXPECT_TRUE(kept.contains(std::int32_t(stuck.id)));
    EXPECT_EQ(service::process_parked_frames().try_copy()->size(), 1u);
}

TEST(ExitOnDesktop, AWindowDraggedSinceTheEngineLastLookedStillGoesBack) {
    EngineOnDesktop e;
    const macos::WindowId id = e.id_of("Travel");
    const layout::Rect before = e.frame_of(id);
    e.manage(id);
    e.desktop.desktop->user_set_frame(id, sim_rect(rect(300, 200, 700, 500)));  // the engine never hears of it
    EXPECT_EQ(e.stop(), 0);
    EXPECT_EQ(e.frame_of(id), before);
}

TEST(ExitOnDesktop, ATiledWindowWithoutASavedFrameComesBackOnScreen) {
    EngineOnDesktop e;
    const macos::WindowId tiled_id = e.id_of("Travel");
    const macos::WindowId floating_id = e.id_of("Korvix — Documentation");
    const Entity tiled = e.manage(tiled_id);
    const Entity floating = e.manage(floating_id);
    e.world().insert(floating, Unmanaged{});
    e.app->update();
    e.service().saved_frames.clear();  // nothing recorded: nothing to go back to
    e.place(tiled, rect(2400, 300, 480, 420));
    e.desktop.desktop->user_set_frame(floating_id, sim_rect(rect(2400, 300, 500, 400)));

    EXPECT_EQ(e.stop(), 0);
    EXPECT_EQ(e.frame_of(tiled_id), rect(1728 - 480, 300, 480, 420)) << "wholly on the display";
    EXPECT_EQ(*e.world().get<Position>(tiled), (Position{1728 - 480, 300}));
    EXPECT_EQ(e.frame_of(floating_id), rect(2400, 300, 500, 400)) << "the user's floating window stays";
}

}  // namespace
}  // namespace korvix_engine::startup
