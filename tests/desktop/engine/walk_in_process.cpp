/*
 * Runs the assembled engine on a simulated desktop within one process and offers the pair as a
 * Desk. Actions go to the desktop as a user's would, or into the engine's request queue; most of
 * them only start something, and the engine reacts in the frames that moment() or rest() run
 * afterwards. observe() begins with what the desktop shows and lays the engine's own model over it
 * by window and display id, noting disagreements as model faults. The constructor starts the
 * engine and lets it settle, so a caller's first action meets windows already arranged.
 */
#include "tests/desktop/engine/walk_in_process.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "base/json/reader.h"
#include "base/spdlog.h"
#include "ecs/app.h"
#include "ecs/hierarchy.h"
#include "ecs/query.h"
#include "engine/core/config.h"
#include "engine/ecs/arrange/display_usable_area.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/model/position_writes_in_flight.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/service/service_state.h"
#include "engine/service/request_channel.h"
#include "sim/input_script.h"
#include "tests/desktop/engine/configured_engine.h"
#include "tests/desktop/engine/desktop_fixture.h"

namespace korvix::walk {

namespace {

using namespace std::chrono_literals;
using namespace korvix_engine;
using ecs::Entity;
using korvix_engine::testing::DesktopFixture;
namespace macos = platform::macos;
namespace sim = korvix::sim;

// The configuration Korvix writes by default, with the trackpad's gestures on
// so that swipes scroll.
core::Config walk_configuration() {
    core::Config config = core::Config::default_config();
    config.trackpad_gestures = true;
    return config;
}

// A frame of the walk: two display refreshes, so that an animation or a
// glide ends in half the frames it takes at full pace.
constexpr auto kWalkFrame = 33ms;
// At rest the desktop and the model stay as they are for this many frames
// (half a second); a step after which they still change after ten seconds
// never rests.
constexpr int kQuietFrames = 15;
// 300 frames of 33 ms are 9.9 s; at 15 frames a comparison, rest() makes at most 20 of them.
constexpr int kRestLimitFrames = 300;

// The casts cut fractions off towards zero, so 100.7 becomes 100, and movement within one whole
// point does not count as a change.
Box box_of(const macos::Rect& r) {
    return {std::int32_t(r.origin.x), std::int32_t(r.origin.y), std::int32_t(r.size.width),
            std::int32_t(r.size.height)};
}

// Turns two corners into origin and size: (10, 20) to (110, 70) becomes 10, 20, 100, 50.
Box box_of(const layout::Rect& r) { return {r.min.x, r.min.y, r.max.x - r.min.x, r.max.y - r.min.y}; }

// Thousands of steps would log hundreds of thousands of lines.
struct QuietLog {
    // Read by the member initialiser, before the constructor's body lowers the level, so the
    // destructor puts back the level found.
    spdlog::level::level_enum before = spdlog::get_level();
    QuietLog() { spdlog::set_level(spdlog::level::warn); }
    // Copying is deleted below because a copy would set the level back a second time, at its own
    // end.
    ~QuietLog() { spdlog::set_level(before); }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;
};

// The engine as `run` assembles it, with the default configuration rendered
// as `run` renders it, on the default world.
class DeskInProcess final : public Desk {
public:
    // start() is called while the members are being initialised; it may use the ones declared
    // above `requests_`, which are complete by then.
    DeskInProcess() : requests_(start()) {}

    Observation observe() override {
        // The desktop's windows come first, so that each window the engine knows can be matched by
        // id against one that exists.
        Observation seen = observe_desktop();
        ecs::World& w = world();
        seen.paused = w.resource<service::ServiceState>()->paused;
        const core::Config& configuration = w.resource<service::ServiceState>()->configuration;
        seen.padding_x = seen.padding_y = configuration.gap / 2;
        seen.sliver = w.resource<config::Config>()->sliver_width();
        std::map<macos::DisplayId, Entity> display_entities;
        for (auto [entity, display] : ecs::Query<Entity, model::Display>(w)) {
            display_entities[display.id] = entity;
            // Replaces the visible area that observe_desktop() filled in with the area the engine
            // itself lays out in. A display the engine has no entity for keeps the desktop's
            // value.
            for (SeenDisplay& d : seen.displays)
                if (d.id == display.id) d.usable = box_of(arrange::display_usable_area(w, entity, display));
        }
        for (auto [entity, handle, unmanaged] : ecs::Query<Entity, model::Window, ecs::Maybe<model::Unmanaged>>(w)) {
            auto found = seen.windows.find(handle->id());
            if (found == seen.windows.end()) {
                // A window gone from the desktop but kept by the engine is recorded and skipped,
                // not thrown, so the rest of the observation still comes out.
                seen.model_faults.push_back("the engine keeps window " + std::to_string(handle->id()) +
                                            ", which the desktop does not have");
                continue;
            }
            SeenWindow& window = found->second;
            window.known = true;
            // `Maybe` yields null for a window without the Unmanaged component, and such a window
            // counts as tiled.
            window.tiled = unmanaged == nullptr;
            window.focused = w.has<model::FocusedMarker>(entity);
            const model::Position* position = w.get<model::Position>(entity);
            const model::Bounds* bounds = w.get<model::Bounds>(entity);
            // Bounds may be negative, and the box is then turned round: x 100 with width -30 gives
            // min(100, 70) = 70 and width 30. A window lacking either component gets no placed box
            // here.
            if (position && bounds)
                window.placed = Box{std::min(position->x, position->x + bounds->width),
                                    std::min(position->y, position->y + bounds->height), std::abs(bounds->width),
                                    std::abs(bounds->height)};
        }
        for (auto [entity, strip] : ecs::Query<Entity, model::LayoutStrip>(w)) {
            const ecs::ChildOf* parent = w.get<ecs::ChildOf>(entity);
            // A strip without a parent, or whose parent is no display, is still reported, with
            // display 0.
            const model::Display* display = parent ? w.get<model::Display>(parent->parent) : nullptr;
            SeenStrip seen_strip;
            seen_strip.display = display ? display->id : 0;
            seen_strip.space = strip.id;
            seen_strip.row = strip.virtual_index;
            seen_strip.vertical = w.has<model::VerticalStrip>(entity);
            // A strip in Strip mode stops counting as scrolling while its fixed state has a focus
            // set.
            seen_strip.scrolling = strip.layout_mode == core::LayoutMode::Strip && !(strip.fixed && strip.fixed->focus);
            // PreviousStripPosition on a strip is read as the sign that it is not on show.
            seen_strip.shown = !w.has<model::PreviousStripPosition>(entity);
            seen_strip.full_screen = strip.is_fullscreen();
            for (const layout::StripColumn& column : strip.columns()) {
                SeenColumn seen_column;
                const auto id_of = [&](Entity window) -> std::uint64_t {
                    const model::Window* handle = w.get<model::Window>(window);
                    // An entity without a window handle gives a fault and id 0. The 0 stays in the
                    // list, so the column keeps its number of entries.
                    if (handle == nullptr) {
                        seen.model_faults.push_back("a strip holds " + window.to_string() + ", which is no window");
                        return 0;
                    }
                    return handle->window->id();
                };
                const auto ids_of = [&](const std::vector<Entity>& windows) {
                    std::vector<std::uint64_t> ids;
                    for (Entity window : windows) ids.push_back(id_of(window));
                    return ids;
                };
                // All windows of a tabbed stack go into a single frame, whatever their native tab
                // groups are.
                if (strip.is_tabbed_stack(column)) {
                    // A stack shown as tabs: one frame, a tab bar drawn over it.
                    seen_column.frames.push_back(ids_of(column.windows()));
                } else {
                    // Otherwise windows share a frame as the desktop's native tabs do, and only so.
                    std::map<std::uint64_t, std::size_t> by_tab_group;
                    // Windows of one group meet in the frame of the first of them, even when
                    // others stand between. Ids 1, 2, 3, 4 with groups 0, 5, 0, 5 give the frames
                    // {1}, {2, 4}, {3}.
                    for (std::uint64_t id : ids_of(column.windows())) {
                        const auto listed = seen.windows.find(id);
                        // Group 0 means no tabs. A window the desktop does not list is treated the
                        // same and gets a frame of its own.
                        const std::uint64_t group = listed == seen.windows.end() ? 0 : listed->second.tab_group;
                        if (group != 0 && by_tab_group.contains(group)) {
                            seen_column.frames[by_tab_group.at(group)].push_back(id);
                            continue;
                        }
                        // Must come before the push: the size now is the index the new frame is
                        // about to take.
                        if (group != 0) by_tab_group[group] = seen_column.frames.size();
                        seen_column.frames.push_back({id});
                    }
                }
                seen_strip.columns.push_back(std::move(seen_column));
            }
            seen.strips.push_back(std::move(seen_strip));
        }
        return seen;
    }

    Observation observe_desktop() override {
        // Uses the desktop's snapshot alone and never the engine's world, so it tells what is on
        // the screen independently of the model.
        const sim::WorldSnapshot snapshot = desktop_.desktop->snapshot();
        Observation seen;
        std::set<macos::SpaceId> current;
        for (const sim::SimDisplay& d : snapshot.displays) {
            SeenDisplay display;
            display.id = d.id;
            display.bounds = box_of(d.bounds);
            // Takes the menu bar and the Dock off the display. With height 900 from y 0, a
            // 25-point menu bar and a 70-point Dock at the bottom, the visible part starts at y 25
            // and is 805 high. A Dock on the left moves the origin and narrows the width; one on
            // the right only narrows it.
            macos::Rect visible = d.bounds;
            const double top = snapshot.menu_bar_hidden ? 0 : d.menu_bar_height;
            visible.origin.y += top;
            visible.size.height -= top;
            if (d.dock_edge == sim::DockEdge::Bottom) visible.size.height -= d.dock_size;
            if (d.dock_edge == sim::DockEdge::Left) visible.origin.x += d.dock_size;
            if (d.dock_edge == sim::DockEdge::Left || d.dock_edge == sim::DockEdge::Right)
                visible.size.width -= d.dock_size;
            display.visible = box_of(visible);
            display.usable = display.visible;
            display.current_space = d.current_space;
            display.spaces.assign(d.spaces.begin(), d.spaces.end());
            // One current Space per display; a window counts as on screen if its Space is any of
            // these.
            current.insert(d.current_space);
            seen.displays.push_back(std::move(display));
        }
        // The pointers reach into `snapshot`, which lives until the end of this method.
        std::map<macos::Pid, const sim::SimProcess*> processes;
        for (const sim::SimProcess& p : snapshot.processes) {
            processes[p.pid] = &p;
            if (!p.is_dock && p.activation_policy == macos::activation_policy::regular) seen.apps.push_back(p.pid);
            // Each process has a focused window of its own; the front process's is the one that
            // holds the desktop's focus.
            if (p.pid == snapshot.front_pid) seen.focused_on_desktop = p.focused_window;
        }
        for (const sim::SimWindow& w : snapshot.windows) {
            SeenWindow window;
            window.id = w.id;
            window.pid = w.pid;
            window.title = w.title;
            window.drawn = box_of(w.frame);
            window.space = w.space;
            const auto process = processes.find(w.pid);
            // A window whose process is not in the snapshot counts as not hidden.
            const bool hidden = process != processes.end() && process->second->hidden;
            // All four must hold: ordered in, not minimised, on a Space now showing, and its app
            // not hidden.
            window.on_screen = w.ordered_in && !w.minimized && current.contains(w.space) && !hidden;
            window.minimized = w.minimized;
            window.full_screen = w.full_screen;
            window.tab_group = w.tab_group;
            // A tab behind another still exists as a window, but is not ordered in; that separates
            // it from the selected tab of its group.
            window.background_tab = w.tab_group != 0 && !w.ordered_in;
            seen.windows.emplace(w.id, std::move(window));
        }
        return seen;
    }

    void press(const std::string& chord) override {
        // A chord that does not parse is an error in the walk itself, so it throws and does not
        // pass as a key without effect.
        auto parsed = sim::parse_chord(chord);
        if (!parsed) throw std::runtime_error("the desktop cannot press " + chord);
        // The events are only queued with the desktop here; no frame runs, so the engine answers
        // in the next one.
        for (const auto& event : sim::key_press(*parsed)) desktop_.desktop->inject(event);
    }

    void swipe(double dx) override {
        // A frame after each event spreads the movement over time, as fingers would. The strip may
        // still be gliding on return; rest() waits for it.
        for (const auto& event : sim::swipe(3, dx, 8)) {
            desktop_.desktop->inject(event);
            frame();
        }
    }

    std::pair<std::uint64_t, Box> open_window(std::int64_t pid, const std::optional<Box>& frame) override {
        sim::OpenWindowRequest request;
        // The counter goes up before the desktop answers, so a refused window uses up a number and
        // no title comes twice.
        request.spec.title = "Walk " + std::to_string(++opened_);
        if (frame) request.spec.frame = macos::Rect{{double(frame->x), double(frame->y)}, {double(frame->w), double(frame->h)}};
        const macos::WindowId id = desktop_.desktop->open_window(macos::Pid(pid), request);
        // Id 0 with an empty box tells the caller that no window was opened.
        if (id == 0) return {0, {}};
        // Reports the frame the window opened with, not the one it has by now.
        return {id, box_of(desktop_.desktop->window(id)->opened_frame)};
    }

    void close_window(std::uint64_t id) override { desktop_.desktop->close_window(macos::WindowId(id)); }

    std::uint64_t add_tab(std::uint64_t id) override {
        // As the command line refuses: no tab for a sheet, a minimised or a full-screen window.
        const auto window = desktop_.desktop->window(macos::WindowId(id));
        if (!window || window->parent || window->minimized || window->full_screen) return 0;
        return desktop_.desktop->add_tab(macos::WindowId(id), window->title + " (tab)");
    }
    void select_tab(std::uint64_t id) override { desktop_.desktop->select_tab(macos::WindowId(id)); }
    // A tab is a window with its own id, so closing it is closing that window.
    void close_tab(std::uint64_t id) override { desktop_.desktop->close_window(macos::WindowId(id)); }

    void user_frame(std::uint64_t id, const Box& f) override {
        desktop_.desktop->user_set_frame(macos::WindowId(id), macos::Rect{{double(f.x), double(f.y)}, {double(f.w), double(f.h)}});
    }

    std::uint64_t create_space(std::uint32_t display) override { return desktop_.desktop->create_space(display); }
    void switch_space(std::uint32_t display, std::uint64_t space) override {
        desktop_.desktop->switch_space(display, space);
    }
    void move_to_space(std::uint64_t id, std::uint64_t space) override {
        desktop_.desktop->move_window_to_space(macos::WindowId(id), space);
    }
    void full_screen(std::uint64_t id, bool on) override { desktop_.desktop->set_full_screen(macos::WindowId(id), on); }
    void minimize(std::uint64_t id) override { desktop_.desktop->minimize(macos::WindowId(id)); }
    void deminimize(std::uint64_t id) override { desktop_.desktop->deminimize(macos::WindowId(id)); }
    void hide(std::int64_t pid) override { desktop_.desktop->hide_app(macos::Pid(pid)); }
    void unhide(std::int64_t pid) override { desktop_.desktop->unhide_app(macos::Pid(pid)); }

    std::uint32_t add_display(std::int32_t width, std::int32_t height, const std::string& side,
                              std::uint32_t beside) override {
        // The new display is placed against the bounds of an existing one. When `beside` names no
        // connected display, nothing is added and 0 is returned.
        for (const sim::SimDisplay& d : desktop_.desktop->snapshot().displays)
            if (d.id == beside) {
                // A side other than "left" or "above" puts the new display on the right.
                const std::string where = side == "left" ? "leftOf" : side == "above" ? "above" : "rightOf";
                return desktop_.desktop->add_display(
                    sim::plugged_display(sim::display_beside(d.bounds, {double(width), double(height)}, where)));
            }
        return 0;
    }
    void remove_display(std::uint32_t id, bool keep_spaces) override { desktop_.desktop->remove_display(id, keep_spaces); }
    void reconnect_display(std::uint32_t id) override { (void)desktop_.desktop->reconnect_display(id); }

    // As the socket server hands a request over: queued, then the main loop woken.
    void request(const std::string& action, const std::string& args) override {
        // The arguments are parsed before anything is queued, so text that does not read throws
        // without leaving half a request behind.
        auto value = korvix::json::parse_value(args);
        if (!value) throw std::runtime_error("arguments that do not read: " + args);
        // The caller is not given the answer; what the request did shows in a later observation.
        auto [reply, answer] = service::make_reply_channel();
        (void)requests_.try_send(
            service::QueuedRequest{formats::Request{1, "walk", action, std::move(*value)}, std::move(reply)});
        (void)world().resource<model::PlatformHandle>()->handlers->sender().send(platform::events::KorvixWake{});
    }

    void moment() override {
        // Two frames, 66 ms: enough for the engine to take up an action, with no promise that its
        // animation has ended or its writes have landed.
        for (int i = 0; i < 2; ++i) frame();
    }

    std::optional<std::string> rest() override {
        // Returns nothing once the desk is at rest, otherwise a text saying what still changes.
        // Settling first keeps the ordinary animations that follow an action out of the
        // comparisons.
        settle();
        // Then the desktop and the model stay as they are for a while.
        for (int waited = 0; waited < kRestLimitFrames; waited += kQuietFrames) {
            const Still before = still();
            for (int i = 0; i < kQuietFrames; ++i) frame();
            // Without this wait, a write still on its way could land after the comparison and show
            // up as movement in the next one.
            model::wait_for_position_writes(world());
            const Still after = still();
            if (after == before) return std::nullopt;
            // `waited` runs 0, 15, up to 285; in that twentieth round 285 + 15 reaches 300, and
            // the last two states are described instead of compared again.
            if (waited + kQuietFrames >= kRestLimitFrames) return changes(before, after);
        }
        return std::nullopt;
    }

    // SIGTERM, Quit or the parent gone: an Exit on the channel, and the runner ends.
    void stop() override {
        (void)world().resource<model::PlatformHandle>()->handlers->sender().send(platform::events::Exit{});
        // The Exit is sent first because run() takes over the loop and returns only when the
        // engine ends.
        app_->run();
    }

    // Counts the frames driven by frame(), those of the start included, but not the ones run()
    // makes while stopping.
    std::size_t frames() const override { return frames_; }
    std::map<std::uint64_t, Box> frames_before_engine() const override { return before_engine_; }

private:
    // What must stay the same at rest: every window's frame on the desktop and in the model.
    struct Still {
        // Keyed by window id, so a window that comes or goes makes two states unequal just as a
        // moved one does.
        std::map<std::uint64_t, Box> drawn;
        std::map<std::uint64_t, std::pair<model::Position, model::Bounds>> placed;
        friend bool operator==(const Still&, const Still&) = default;
    };

    Still still() {
        Still now;
        for (const sim::SimWindow& w : desktop_.desktop->snapshot().windows) now.drawn[w.id] = box_of(w.frame);
        // Only windows that have both a position and bounds are part of the model's half.
        for (auto [handle, position, bounds] : ecs::Query<model::Window, model::Position, model::Bounds>(world()))
            now.placed[handle->id()] = {position, bounds};
        return now;
    }

    static std::string changes(const Still& before, const Still& after) {
        std::ostringstream text;
        // 300 * 33 / 1000.0 prints 9.9; the floating-point divisor keeps the fraction.
        text << "still changing after " << kRestLimitFrames * kWalkFrame.count() / 1000.0 << " s:";
        for (const auto& [id, frame] : after.drawn) {
            // Looks each window up in the earlier state and compares it only if it was there too.
            const auto was = before.drawn.find(id);
            if (was != before.drawn.end() && was->second != frame)
                text << " window " << id << " drawn " << text_of(was->second) << " then " << text_of(frame) << ";";
        }
        for (const auto& [id, place] : after.placed) {
            const auto was = before.placed.find(id);
            if (was != before.placed.end() && was->second != place)
                text << " window " << id << " placed at " << place.first.x << "," << place.first.y << " "
                     << place.second.width << "x" << place.second.height << ", was " << was->second.first.x << ","
                     << was->second.first.y << " " << was->second.second.width << "x" << was->second.second.height
                     << ";";
        }
        return text.str();
    }

    service::RequestSender start() {
        // Taken before the engine exists, since the engine rearranges the windows as soon as it
        // runs; frames_before_engine() hands these out for comparison after stop().
        for (const sim::SimWindow& w : desktop_.desktop->snapshot().windows) before_engine_[w.id] = box_of(w.frame);
        service::RequestSender sender =
            korvix_engine::testing::start_configured_engine(desktop_, walk_configuration(), app_);
        // Needs `app_`, which the call above has filled in. The returned sender then becomes
        // `requests_`.
        settle();
        return sender;
    }

    ecs::World& world() { return app_->world(); }

    void frame() {
        // The desktop's clock moves first, so that what falls due in this frame is there for the
        // engine's update to see.
        desktop_.desktop->advance_time(kWalkFrame);
        app_->update();
        ++frames_;
    }

    // A window or strip on its way, a strip scrolling or springing.
    bool moving() {
        // One entity with any of the four markers is enough to count as moving.
        return !ecs::Query<Entity, ecs::With<model::RepositionMarker>>(world()).is_empty() ||
               !ecs::Query<Entity, ecs::With<model::ResizeMarker>>(world()).is_empty() ||
               !ecs::Query<Entity, ecs::With<model::Scrolling>>(world()).is_empty() ||
               !ecs::Query<Entity, ecs::With<model::SpringSnap>>(world()).is_empty();
    }

    // Frames until nothing moves (three seconds at the most), and a few more
    // for the echoes and read-backs that follow the last move.
    void settle() {
        // These first frames run unconditionally: right after an action the engine has not set its
        // markers yet, and moving() would report rest too early.
        for (int i = 0; i < 3; ++i) frame();
        // 90 frames of 33 ms are 2.97 s. Running into the limit is no error here; rest() goes on
        // to find out whether things still change.
        for (int i = 0; i < 90 && moving(); ++i) frame();
        for (int i = 0; i < 3; ++i) frame();
        // Ends with the position writes landed, so the desktop's frames can be compared with the
        // model's.
        model::wait_for_position_writes(world());
    }

    // Declared first, so the log is quiet before the engine starts and until the engine and the
    // desktop have been destroyed.
    QuietLog quiet_;
    DesktopFixture desktop_;
    // Stands after `desktop_`, so the engine is destroyed while the desktop it works on still
    // exists.
    std::unique_ptr<ecs::App> app_;
    std::size_t frames_ = 0;
    int opened_ = 0;
    std::map<std::uint64_t, Box> before_engine_;
    service::RequestSender requests_;  // last: start() fills the members above
};

}  // namespace

std::unique_ptr<Desk> desk_in_process() { return std::make_unique<DeskInProcess>(); }

}  // namespace korvix::walk
