// The frame pipeline against the simulated desktop: a window given a target
// ends up there, a window the system clamps is caught by verification, the
// desktop's echo of a size the engine wrote is told from the user's resize, and
// the flash message, focus overlays and status menu reach the desktop's own UI.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/ecs/model/component_timers.h"
#include "engine/ecs/service/flash_messages.h"
#include "engine/ecs/focus/focus_decorations.h"
#include "engine/ecs/arrange/frame_commit.h"
#include "engine/ecs/service/menu_bar_refresh.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/tests/clocked_model_app.h"
#include "tests/desktop/engine/desktop_fixture.h"
#include "tests/desktop/engine/engine_on_desktop.h"
#include "engine/manager/window_manager_os.h"
#include "engine/manager/window_os.h"
#include "engine/platform/event_channel.h"
#include "engine/platform/menu_bar.h"
#include "engine/platform/overlay_windows.h"
#include "engine/platform/window_id_resolver.h"
#include "engine/types/command.h"

namespace korvix_engine::arrange {
namespace {

using namespace std::chrono_literals;
using namespace model;
namespace macos = platform::macos;

// Takes an origin and a size but returns corners: desktop_rect(200, 300, 700, 500) runs from (200,
// 300) to (900, 800).
layout::Rect desktop_rect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    return {{x, y}, {x + w, y + h}};
}

// Made first and gone last: the overlays and the menu use its ports until they go.
struct WithDesktop {
    // DesktopFrames names this struct first among its bases, and C++ builds bases in that order
    // and destroys them in reverse, so the model app and its resources go while the ports still
    // exist.
    testing::DesktopFixture desktop;
};

// The post-update systems of this subsystem over windows of the desktop.
struct DesktopFrames : WithDesktop, testing::ClockedModelApp {
    std::optional<platform::EventSender> sender;
    Entity display;
    Entity strip;

    DesktopFrames() {
        // The window manager and the menu each get this sender, but the receiver is local and ends
        // with the constructor. These tests therefore see what the systems below do by themselves,
        // with no event handling in between.
        auto [events, receiver] = platform::event_channel();
        sender = events;
        auto [resolver, resolver_rx] = korvix::make_channel<platform::ResolverMessage>();
        app.insert_resource(WindowManager{std::make_unique<manager::WindowManagerOS>(*desktop.ports, events,
                                                                                      std::move(resolver))});
        app.insert_resource(OverlayWindowsHandle{std::make_unique<platform::OverlayWindows>(*desktop.ports)});
        app.insert_resource(FlashMessageWindow{std::nullopt, desktop.ports.get()});
        app.insert_resource(MenuBarHandle{std::make_unique<platform::MenuBar>(events, *desktop.ports)});
        // Timers expire in Update, ahead of the drawing systems in PostUpdate, so a message whose
        // time is up can be gone before the overlays are brought up to date.
        app.add_systems(ecs::Phase::Update, ecs::system("expire_component_timers", model::expire_component_timers));
        // Moves and resizes are two independent chains, each animating before it commits, and a
        // position is verified only after its commit. The overlays wait for both animation steps,
        // so they work with the positions and sizes of this frame. The menu refresh has no order
        // relative to the others and may run before a resize has been applied, so a test that
        // resizes and then reads the menu needs a second frame.
        app.add_systems(
            ecs::Phase::PostUpdate,
            ecs::group(ecs::chain(ecs::system("animate_entities", animate_entities),
                                  ecs::system("commit_window_position", commit_window_position),
                                  ecs::system("verify_window_position", verify_window_position)),
                       ecs::chain(ecs::system("animate_resize_entities", animate_resize_entities),
                                  ecs::system("commit_window_size", commit_window_size)),
                       ecs::chain(ecs::system("update_overlays", focus::update_overlays)
                                      .after("animate_entities")
                                      .after("animate_resize_entities"),
                                  ecs::system("show_flash_messages", service::show_flash_messages)),
                       ecs::system("update_menu_bar", service::update_menu_bar)));
        // The model's display takes its id, bounds and menu bar height from the simulated one, so
        // that coordinates mean the same on both sides and can be compared directly.
        const auto snapshot = desktop.desktop->snapshot();
        const macos::Rect bounds = snapshot.displays.front().bounds;
        display = model.display(snapshot.displays.front().id,
                                desktop_rect(std::int32_t(bounds.origin.x), std::int32_t(bounds.origin.y),
                                             std::int32_t(bounds.size.width), std::int32_t(bounds.size.height)),
                                true, std::uint32_t(snapshot.displays.front().menu_bar_height));
        // The strip is made for the space the display currently shows; windows added through
        // manage() are appended to it.
        strip = model.strip(display, snapshot.displays.front().current_space, 0, {}, true);
    }
    void configure(config::InnerConfig inner) { world().insert_resource(config::Config(std::move(inner))); }

    macos::WindowId id_of(const std::string& title) const { return desktop.id_of(title); }
    layout::Rect frame_of(macos::WindowId id) const { return desktop.frame_of(id); }
    // The desktop's window as a window entity of the model, in the active strip.
    Entity manage(macos::WindowId id) {
        // The accessibility element is rebuilt from the simulated window's process and element id,
        // which is how the real window object gets bound to this one window.
        const auto sim = desktop.desktop->window(id);
        auto made = manager::windows::WindowOS::new_window(
            *desktop.ports, macos::AxElement{macos::AxElement::Kind::Window, sim->pid, sim->element_id});
        // Throwing ends the test with the engine's own error text instead of going on with an
        // entity that has no window.
        if (!made) throw std::runtime_error(made.error().display());
        // Position and Bounds are copied from the desktop's current frame, so a newly managed
        // window starts with model and desktop in agreement, and a later move or resize comes from
        // the test.
        const layout::Rect now = frame_of(id);
        Entity e = world().spawn(Window{std::move(*made)}, Position{now.min.x, now.min.y},
                                 Bounds{layout::width_of(now), layout::height_of(now)}, WidthRatio{0.5},
                                 ecs::ChildOf{application});
        world().get_mut<LayoutStrip>(strip)->append_window(e);
        return e;
    }
    // Selects by the kind of view and keeps overlays that are ordered out as well. A hidden
    // overlay is therefore still in the list with ordered_in false, while an empty list means the
    // overlays were released.
    std::vector<korvix::sim::SimOverlay> dim_overlays() const {
        std::vector<korvix::sim::SimOverlay> found;
        for (const auto& overlay : desktop.desktop->snapshot().overlays)
            if (overlay.view && std::holds_alternative<macos::DimViewSpec>(*overlay.view)) found.push_back(overlay);
        return found;
    }
    // Counts over the desktop's whole log of writes, so a caller takes the count before its action
    // and subtracts it. Process and element id must both match, which leaves out moves of other
    // windows.
    int position_writes(macos::WindowId id) {
        const auto sim = desktop.desktop->window(id);
        int writes = 0;
        for (const auto& write : desktop.desktop->ax_writes())
            writes += write.attribute == "AXPosition" && write.element.pid == sim->pid &&
                      write.element.element_id == sim->element_id;
        return writes;
    }
};

TEST(FramesOnDesktop, AWindowGivenATargetEndsThereOnTheDesktop) {
    DesktopFrames t;
    const macos::WindowId id = t.id_of("Travel");
    Entity window = t.manage(id);
    t.frame(0ms);
    // Both targets are given at once, so the position chain and the size chain work on the same
    // window in the same frame.
    t.world().insert(window, RepositionMarker{200, 300}, ResizeMarker{700, 500});
    t.frame();
    EXPECT_EQ(t.frame_of(id), desktop_rect(200, 300, 700, 500));
    // A marker left behind would mean the engine still considers the window on its way, even with
    // the frame already right.
    EXPECT_FALSE(t.world().has<RepositionMarker>(window));
    EXPECT_FALSE(t.world().has<ResizeMarker>(window));
}

TEST(FramesOnDesktop, AWindowTheSystemClampsIsCaughtByVerificationAndLeftAfterThreeTries) {
    DesktopFrames t;
    const macos::WindowId id = t.id_of("Travel");
    Entity window = t.manage(id);
    t.frame(0ms);
    // The baseline is taken after the first frame, so writes made while the window settles in are
    // not counted as tries.
    const int before = t.position_writes(id);
    const std::int32_t menu_bar = t.world().get<Display>(t.display)->menubar_height;
    // Without a menu bar a target at y = 0 would be reachable, nothing would be clamped and the
    // test would prove nothing.
    ASSERT_GT(menu_bar, 0);

    // Above the menu bar: the system keeps the window below it.
    t.world().insert(window, RepositionMarker{100, 0}, VerifyWindowPosition{3});
    // One move and three re-sends make four writes. The frames go on beyond that, so a system that
    // kept re-sending on each of the five frames would exceed the count checked below.
    for (int i = 0; i < 5; ++i) t.frame();
    // Only y is corrected: x arrives at the 100 asked for, while y stops at the menu bar's height.
    EXPECT_EQ(t.frame_of(id).min, (layout::Point{100, menu_bar}));
    EXPECT_FALSE(t.world().has<VerifyWindowPosition>(window));
    EXPECT_EQ(t.position_writes(id) - before, 4) << "the move and three re-sends";
}

TEST(FramesOnDesktop, OnlyTheNewestFlashMessageShowsAndItsWindowGoesWithIt) {
    DesktopFrames t;
    t.configure({});
    t.frame(0ms);
    // Both messages have the same timeout and are alive together, so what decides between them is
    // which was spawned last.
    t.world().spawn(FlashMessage{"Workspace 3"}, Timeout(1s));
    Entity shown = t.world().spawn(FlashMessage{"3"}, Timeout(1s));
    t.frame();
    // Finds flash overlays whether or not they are ordered in, so the size checks below count the
    // windows that exist, not just the visible ones.
    auto flashes = [&] {
        std::vector<korvix::sim::SimOverlay> found;
        for (const auto& overlay : t.desktop.desktop->snapshot().overlays)
            if (overlay.view && std::holds_alternative<macos::FlashMessageViewSpec>(*overlay.view))
                found.push_back(overlay);
        return found;
    };
    ASSERT_EQ(flashes().size(), 1u);
    // Held by value, because flashes() builds a new list on every call; the view reference below
    // points into this copy.
    const auto overlay = flashes().front();
    const auto& view = std::get<macos::FlashMessageViewSpec>(*overlay.view);
    EXPECT_EQ(view.text, "3");
    EXPECT_TRUE(view.emphasized);
    EXPECT_EQ(overlay.frame.size.width, 150);
    EXPECT_EQ(overlay.frame.size.height, 150);
    EXPECT_EQ(overlay.level, 4);
    EXPECT_TRUE(overlay.ordered_in);
    EXPECT_TRUE(t.world().is_alive(shown));

    // Half of the one-second timeout passes here: the message must still exist but already be well
    // below full opacity.
    t.frame(500ms);
    ASSERT_EQ(flashes().size(), 1u);
    EXPECT_LT(std::get<macos::FlashMessageViewSpec>(*flashes().front().view).opacity, 0.6f) << "fading";

    // With the 500 ms before, at least 1100 ms have now passed against a timeout of 1 s, so the
    // entity expires; the extra frame gives the overlay system time to notice.
    t.frame(600ms);
    t.frame();
    EXPECT_FALSE(t.world().is_alive(shown));
    // Holds both when the flash window was released, as the list is then empty, and when it is
    // kept but ordered out.
    for (const auto& gone : flashes()) EXPECT_FALSE(gone.ordered_in);
}

TEST(FramesOnDesktop, TheFocusedWindowIsLeftUndimmedAndFramedAndASwipeHidesTheOverlays) {
    DesktopFrames t;
    config::InnerConfig inner;
    inner.options.dim_inactive_windows = 0.4f;
    inner.options.dim_inactive_color = "#000000";
    inner.options.border_active_window = true;
    inner.options.border_radius = config::BorderRadiusValue::value(6);
    t.configure(inner);
    const macos::WindowId id = t.id_of("Travel");
    Entity window = t.manage(id);
    // The overlay is cut out around the window with this marker, so it has to be there before the
    // frame that draws.
    t.world().insert(window, FocusedMarker{});
    t.frame();

    auto dims = [&] { return t.dim_overlays(); };
    // An assertion rather than an expectation, since front() on an empty list would be undefined.
    ASSERT_FALSE(dims().empty());
    const korvix::sim::SimOverlay shown = dims().front();
    const auto& dim = std::get<macos::DimViewSpec>(*shown.view);
    EXPECT_TRUE(shown.ordered_in);
    EXPECT_FLOAT_EQ(dim.opacity, 0.4f);
    ASSERT_TRUE(dim.cutout.has_value());
    const layout::Rect frame = t.frame_of(id);
    // The cutout is compared with the frame on the desktop, not with the model, so it must fit the
    // window where the user sees it.
    EXPECT_DOUBLE_EQ(dim.cutout->size.width, layout::width_of(frame));
    ASSERT_TRUE(dim.border.has_value());
    EXPECT_DOUBLE_EQ(dim.border->corner_radius, 6) << "the configured radius before the system's";

    // Scrolling belongs to the strip, not to the window. Each change in this part is followed by a
    // frame, because the overlays are only updated when the systems run.
    t.world().insert(t.strip, Scrolling{});
    t.frame();
    for (const auto& overlay : dims()) EXPECT_FALSE(overlay.ordered_in) << "hidden while the strip scrolls";
    t.world().remove<Scrolling>(t.strip);
    t.frame();
    for (const auto& overlay : dims()) EXPECT_TRUE(overlay.ordered_in) << "back when it stops";

    // Korvix's settings window in front: nothing greyed or framed over it.
    t.world().resource_mut<UnmanagedFront>()->in_front = true;
    t.frame();
    for (const auto& overlay : dims()) EXPECT_FALSE(overlay.ordered_in) << "hidden while Korvix is in front";
    t.world().resource_mut<UnmanagedFront>()->in_front = false;
    t.frame();
    for (const auto& overlay : dims()) EXPECT_TRUE(overlay.ordered_in) << "back with a managed window in front";

    // Neither dimming nor a border: the overlay windows are released.
    t.configure({});
    t.frame();
    EXPECT_TRUE(dims().empty());
}

// The overlay dims only with a dim colour, at the day opacity: without a colour
// the brightness of inactive windows is lowered instead, and dimming them here too
// would dim them twice.
TEST(FramesOnDesktop, TheOverlayDimsOnlyWithADimColourAndNeverAtTheNightOpacity) {
    struct Case {
        const char* name;
        std::optional<std::string> option_colour;
        std::optional<std::string> decoration_colour;
        bool dark;
        float expected;
    };
    // The first row sets opacities but no colour, and so expects 0. The second takes its colour
    // from the older option yet its opacity from the decoration. The last two differ only in dark
    // mode and expect the same 0.3, which shows that the night value is not used.
    const std::vector<Case> cases = {
        {"no colour: brightness mode", std::nullopt, std::nullopt, true, 0.0f},
        {"the older colour option", "#000000", std::nullopt, true, 0.3f},
        {"the decoration's colour", std::nullopt, "#101010", true, 0.3f},
        {"the decoration's colour by day", std::nullopt, "#101010", false, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesktopFrames t;
        config::InnerConfig inner;
        inner.options.border_active_window = true;  // keeps the overlay up when it does not dim
        // The three opacities differ on purpose: 0.5 from the older option, 0.3 by day and 0.8 by
        // night. The value that reaches the overlay thus tells which setting it came from.
        inner.options.dim_inactive_windows = 0.5f;
        inner.options.dim_inactive_color = c.option_colour;
        auto& dim = inner.decorations.emplace().inactive.emplace().dim.emplace();
        dim.opacity = 0.3f;
        dim.opacity_night = 0.8f;
        dim.color = c.decoration_colour;
        t.configure(inner);
        t.world().insert_resource(DarkMode{c.dark});
        Entity window = t.manage(t.id_of("Travel"));
        t.world().insert(window, FocusedMarker{});
        t.frame();
        const auto dims = t.dim_overlays();
        ASSERT_FALSE(dims.empty());
        EXPECT_FLOAT_EQ(std::get<macos::DimViewSpec>(*dims.front().view).opacity, c.expected);
    }
}

TEST(FramesOnDesktop, TheStatusMenuChecksTheFocusedWindowsWidth) {
    DesktopFrames t;
    config::InnerConfig inner;
    inner.options.preset_column_widths = {0.5, 1.0};
    t.configure(inner);
    const macos::WindowId id = t.id_of("Travel");
    Entity window = t.manage(id);
    t.world().insert(window, FocusedMarker{});
    // Presets are shares of the usable width, so the test computes that width with the engine's
    // own function instead of using the full display.
    const layout::Rect usable = manager::display::actual_display_bounds(
        *t.world().get<Display>(t.display), std::nullopt, *t.world().resource<config::Config>());
    // Half the usable width is the 0.5 preset; the integer division may lose half a unit, so the
    // check relies on the menu tolerating that.
    t.world().insert(window, ResizeMarker{layout::width_of(usable) / 2, 600});
    t.frame();
    t.frame();  // the refresh is not ordered after the resize step
    // State 1 is counted as a checked item, over the whole menu.
    auto checked = [&] {
        int on = 0;
        for (const auto& item : t.desktop.desktop->snapshot().menu_items) on += item.state == 1;
        return on;
    };
    EXPECT_GE(checked(), 1) << "half the usable width is a preset";

    // The window keeps its focus and its width, so the check mark can only disappear because the
    // window floats.
    t.world().insert(window, Unmanaged{Unmanaged::Floating});
    t.frame();
    EXPECT_EQ(checked(), 0) << "a floating window has no column width";
}

// The desktop answers every size the engine writes with a resize notification,
// which the engine takes as its own; a resize by the user that comes right
// behind it is still followed, and the echo alone moves nothing.
TEST(FramesOnDesktop, TheEchoOfASizeWriteChangesNothingAndAUserResizeRightBehindItIsFollowed) {
    for (const bool user_drags : {false, true}) {
        SCOPED_TRACE(user_drags ? "the user drags right after the write" : "only the echo comes back");
        testing::EngineOnDesktop engine;
        // Focusing the first window by command gives both rounds the same starting point, and the
        // frames that follow let the focus and any movement of the strip settle before positions
        // are recorded.
        ASSERT_TRUE(engine.sender->send(
            platform::events::Command{types::Command::Window{types::Operation::Focus{types::Direction::first()}}}));
        for (int i = 0; i < 20; ++i) {
            engine.desktop.desktop->advance_time(20ms);
            engine.app->update();
        }
        const Entity window = *ecs::Query<Entity, ecs::With<FocusedMarker>>(engine.world()).first();
        const macos::WindowId id = engine.world().get<Window>(window)->window->id();
        const layout::Rect before = engine.frame_of(id);
        const auto strip_position = [&] {
            return *ecs::Query<Position, ecs::With<LayoutStrip>, ecs::With<ActiveWorkspaceMarker>>(engine.world())
                        .first();
        };
        const Position strip_at = strip_position();

        // For a window 1000 wide, asked is 900; the user's drag then narrows it to 700. The two
        // widths are far enough apart to tell whether the engine kept its own size or followed the
        // user.
        const std::int32_t asked = layout::width_of(before) - 100;
        // The width is set on Bounds directly, without a ResizeMarker, so the single update below
        // has to write it in full.
        engine.world().get_mut<Bounds>(window)->width = asked;
        engine.app->update();
        ASSERT_EQ(layout::width_of(engine.frame_of(id)), asked) << "the engine wrote the size";
        // The user narrows the window before the engine has taken in its own write's echo.
        layout::Rect dragged = engine.frame_of(id);
        // Only the right edge moves, so the left edge can be checked against the frame from before
        // the write.
        dragged.max.x = dragged.min.x + asked - 200;
        if (user_drags) engine.desktop.desktop->user_set_frame(id, testing::sim_rect(dragged));
        const std::int32_t wanted = user_drags ? asked - 200 : asked;
        // Enough frames for the notifications to come in and for a wrong reaction to them, such as
        // going back to the asked width, to show.
        for (int i = 0; i < 20; ++i) engine.app->update();

        // Model and desktop are checked separately: the engine could record the user's width and
        // still write its own back, or the reverse.
        EXPECT_EQ(engine.world().get<Bounds>(window)->width, wanted);
        EXPECT_EQ(layout::width_of(engine.frame_of(id)), wanted);
        EXPECT_EQ(engine.frame_of(id).min, before.min) << "its left edge stays";
        EXPECT_EQ(strip_position(), strip_at) << "the strip does not move";
    }
}

}  // namespace
}  // namespace korvix_engine::arrange
