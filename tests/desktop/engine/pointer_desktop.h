#pragma once
// The assembled engine on the in-process desktop, driven by the pointer: presses,
// drags and moves go through the desktop's event taps with modifier keys, as a
// person makes them, and the engine runs frame by frame on virtual time.

#include <thread>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/desktop/engine/assembled_engine.h"
#include "tests/desktop/engine/held_notification_ports.h"
#include "engine/platform/macos/input_tap_port.h"

namespace korvix_engine::testing {

namespace flag = platform::macos::event_flag;

inline constexpr std::uint64_t kCtrlCmd = flag::left_control | flag::control | flag::left_command | flag::command;
inline constexpr std::uint64_t kAlt = flag::left_option | flag::option;

// One display (1728 x 1117, 37-point menu bar) and one application with four
// windows A, B, C and D, 400 points wide, tiled side by side in that order.
inline korvix::sim::WorldSpec four_windows() {
    korvix::sim::WorldSpec world = korvix::sim::empty_world();
    korvix::sim::AppSpec app;
    app.bundle_id = "com.example.Editor";
    app.name = "Editor";
    for (const char* title : {"D", "C", "B", "A"}) {
        korvix::sim::WindowSpec window;
        window.title = title;
        window.frame = platform::macos::Rect{{100, 100}, {400, 600}};
        app.windows.push_back(window);
    }
    world.apps.push_back(app);
    return world;
}

struct PointerDesktop : AssembledEngine {
    explicit PointerDesktop(const std::string& toml = "[options]\n",
                            korvix::sim::WorldSpec spec = four_windows())
        : AssembledEngine(toml, std::move(spec), [](platform::macos::Ports& desktop) {
              return std::make_unique<HeldNotificationPorts>(desktop);
          }) {
        run_for(std::chrono::seconds(1));
        EXPECT_TRUE(settle()) << "start-up never settled";
    }

    korvix::sim::SimDesktop& sim() { return *desktop.desktop; }
    // The applications' accessibility notifications on their way to the engine.
    HeldNotificationPorts& notifications() { return static_cast<HeldNotificationPorts&>(*ports_between); }
    void frame(std::chrono::milliseconds step = std::chrono::milliseconds(16)) { frames(1, step); }
    // Frames until `done` holds, at most `limit` of them, each after a millisecond
    // of real time for the engine's own threads. The desktop's notifications pass
    // through those threads in real time, while an idle engine's frame waits, and
    // moves the desktop clock, up to half a second: seconds of engine time can go
    // by in a few real milliseconds, before a thread held back by load has run.
    template <class Done>
    bool run_until(Done done, int limit = 2000) {
        for (int i = 0; !done(); ++i) {
            if (i == limit) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            frame();
        }
        return true;
    }
    // The active strip's window frames, when the desktop shows each where the
    // model has it, none is on its way and the engine's focus is the desktop's.
    std::optional<std::vector<layout::Rect>> shown_as_modelled() {
        if (!ecs::Query<ecs::Entity, ecs::With<model::RepositionMarker>>(world()).is_empty() ||
            !ecs::Query<ecs::Entity, ecs::With<model::ResizeMarker>>(world()).is_empty())
            return std::nullopt;
        std::vector<layout::Rect> frames;
        for (ecs::Entity entity : strip().all_windows()) {
            const model::Window* window = world().get<model::Window>(entity);
            const model::Position* position = world().get<model::Position>(entity);
            const model::Bounds* bounds = world().get<model::Bounds>(entity);
            if (window == nullptr || position == nullptr || bounds == nullptr) return std::nullopt;
            const layout::Point at{position->x, position->y};
            frames.push_back({at, {at.x + bounds->width, at.y + bounds->height}});
            if (desktop.frame_of((*window)->id()) != frames.back()) return std::nullopt;
        }
        const std::vector<ecs::Entity> focus = focused();
        if (focus.size() != 1) return std::nullopt;
        const auto id = (*world().get<model::Window>(focus.front()))->id();
        const auto process = sim().process(sim().window(id)->pid);
        if (!process || process->focused_window != id) return std::nullopt;
        return frames;
    }
    // Frames until the desktop shows what the model holds, the same in two frames
    // running: a size the desktop cut short and the engine adopts matches for a
    // frame before the layout asks for its own again. The desktop's notifications
    // reach the engine through its own threads in real time while these frames
    // race through desktop time, so no fixed span of them is enough: under load a
    // start-up size written before the move below the menu bar, stopped at the
    // screen's edge, was answered after a whole second of frames.
    bool settle() {
        std::optional<std::vector<layout::Rect>> last;
        return run_until([&] {
            std::optional<std::vector<layout::Rect>> now = shown_as_modelled();
            const bool steady = now && now == last;
            last = std::move(now);
            return steady;
        });
    }
    // The mouse as a person uses it, through the desktop's taps; each step is
    // followed by one frame of the engine.
    static platform::macos::Point at(layout::Point p) { return {double(p.x), double(p.y)}; }
    void press(layout::Point p, std::uint64_t flags = 0, bool right = false) {
        sim().press(at(p), right ? korvix::sim::MouseButton::Right : korvix::sim::MouseButton::Left, flags);
        frame();
    }
    void release(layout::Point p, std::uint64_t flags = 0, bool right = false) {
        sim().release(at(p), right ? korvix::sim::MouseButton::Right : korvix::sim::MouseButton::Left, flags);
        frame();
    }
    // A drag of the held button, or a plain move.
    void move(layout::Point p, std::uint64_t flags = 0) {
        sim().move_pointer(at(p), flags);
        frame();
    }
    // Press at `from`, drag in `steps` frames to `to`, release there; the hand
    // rests `pause` of engine time after each step.
    void drag(layout::Point from, layout::Point to, std::uint64_t flags, int steps = 8, bool secondary = false,
              ecs::Duration pause = {}) {
        press(from, flags, secondary);
        for (int i = 1; i <= steps; ++i) {
            move({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps}, flags);
            if (pause > ecs::Duration{}) run_for(pause);
        }
        release(to, flags, secondary);
    }
    layout::Rect frame_of(const std::string& title) { return desktop.frame_of(desktop.id_of(title)); }
    layout::Point centre_of(const std::string& title) {
        const layout::Rect f = frame_of(title);
        return {(f.min.x + f.max.x) / 2, (f.min.y + f.max.y) / 2};
    }
    ecs::Entity active_strip() {
        return *ecs::Query<ecs::Entity, ecs::With<model::LayoutStrip>, ecs::With<model::ActiveWorkspaceMarker>>(world())
                    .first();
    }
    model::LayoutStrip& strip() { return world().get_mut<model::LayoutStrip>(active_strip()).bypass_change_detection(); }
    // The titles of the active strip's column heads, in order.
    std::vector<std::string> column_titles() {
        std::vector<std::string> titles;
        for (ecs::Entity head : strip().column_heads())
            titles.push_back(desktop.desktop->window((*world().get<model::Window>(head))->id())->title);
        return titles;
    }
    std::size_t held_markers() { return ecs::Query<ecs::Entity, model::MouseHeldMarker>(world()).count(); }
    std::vector<ecs::Entity> focused() {
        std::vector<ecs::Entity> out;
        for (ecs::Entity e : ecs::Query<ecs::Entity, ecs::With<model::FocusedMarker>>(world())) out.push_back(e);
        return out;
    }
};

}  // namespace korvix_engine::testing
