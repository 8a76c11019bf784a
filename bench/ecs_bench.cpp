// Per-frame cost of a schedule shaped like the engine's (about 120 systems over the
// five frame phases, most gated off by run conditions, as on an idle desktop) at 10,
// 100 and 1,000 window entities, and the per-entity cost of a two-component query.
// Prints the 1,000/10 ratio of the frame cost at the end.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ecs/ecs.h"

namespace {

using namespace ecs;
using namespace std::chrono_literals;

// Carried by windows and by the strip alike, so Changed<Position> on its own matches either.
// layout_step narrows it with WindowMarker, while focus_or_layout_changed leaves it open on
// purpose of catching both.
struct Position {
    int x = 0, y = 0;
    friend bool operator==(const Position&, const Position&) = default;
};
struct Bounds {
    int width = 0, height = 0;
};
struct WidthRatio {
    double value = 0.5;
};
struct LayoutPosition {
    int column = 0, row = 0;
};
struct WindowMarker {};
struct Application {};
struct Display {};
// populate leaves columns empty. What matters here is change detection on the component, which
// opens the layout systems through focus_or_layout_changed.
struct LayoutStrip {
    std::vector<Entity> columns;
};
struct ActiveWorkspaceMarker {};
struct FocusedMarker {};
struct Scrolling {
    bool swiping = false;
};
// populate gives this to no entity, so commit_positions finds nothing to do during an idle frame.
struct RepositionMarker {
    int x = 0, y = 0;
};
struct Timeout {
    Timer timer{1s, TimerMode::Once};
};
// Never inserted as a resource in this benchmark, so initializing() stays false and
// not_initializing() true: the setup chain is skipped, and the layout chain is held back only by
// its change condition.
struct Initializing {};
// Never inserted either, so each not_paused() gate is open and costs just its own check.
struct Paused {};
struct PlatformEvent {
    int kind = 0;
};
// Nothing here sends one, so input_pending() stays false and the pointer and gesture systems
// behind it are skipped.
struct InputEvent {
    int kind = 0;
};
// handler picks the one system a request is meant for: 0 to 39 are the command handlers, -1 is
// answer_pending_requests, and 100 to 107 are the service queries. The ranges must not overlap, or
// one request would open two gates.
struct CommandRequest {
    int handler = 0;
};

// Conditions as the engine uses them; each attachment gets its own instance.
auto initializing() { return resource_exists<Initializing>(); }
auto not_initializing() { return resource_absent<Initializing>(); }
auto not_paused() { return resource_absent<Paused>(); }
auto input_pending() {
    return condition("input_pending", [](MessageReader<InputEvent> input) { return !input.read().empty(); });
}
// The number is captured by value, so the condition stays valid after the registering loop's
// variable is gone. With no requests queued the loop body never runs and the gate stays shut,
// which is the idle case being timed.
auto command_pending(int handler) {
    return condition("command_pending", [handler](MessageReader<CommandRequest> requests) {
        for (const CommandRequest& request : requests.read())
            if (request.handler == handler) return true;
        return false;
    });
}
// True when the active strip, a focus marker or some position changed. It gates the layout chain
// as well as the overlays, the menu bar and the status document, so a stray position write on an
// idle frame would bring all of those into the measurement.
auto focus_or_layout_changed() {
    return condition("focus_or_layout_changed",
                     [](Query<Entity, Changed<LayoutStrip>, With<ActiveWorkspaceMarker>> strips,
                        Query<Entity, Changed<FocusedMarker>> focus, Query<Entity, Changed<Position>> moved) {
                         // The three queries are tested before the results are combined. Written
                         // directly as one || expression, a changed strip would skip the other two
                         // tests, and the cost would depend on what changed.
                         const bool strip = !strips.is_empty(), focused = !focus.is_empty(),
                                    position = !moved.is_empty();
                         return strip || focused || position;
                     });
}

// Bodies that stand in for the engine's systems: each does the reading a real one
// does when nothing is happening.
void read_events(MessageReader<PlatformEvent> events, Local<int> seen) {
    // Adding to the Local makes use of what was read, so the loop has an effect when events do
    // arrive.
    for (const PlatformEvent& e : events.read()) *seen += e.kind;
}
// Only looks at how many requests there are. DoNotOptimize keeps the compiler from dropping the
// otherwise unused result.
void idle_command_handler(MessageReader<CommandRequest> requests) { benchmark::DoNotOptimize(requests.len()); }
// Visits just the windows whose position changed, so the loop body is not entered on an idle
// frame, however many windows exist.
void layout_step(Query<Entity, Position, Bounds, Changed<Position>, With<WindowMarker>> moved) {
    for (auto [e, position, bounds] : moved) benchmark::DoNotOptimize(position.x + bounds.width);
}
// There is one strip in the world, so this loop makes one pass at 10 windows and at 1,000.
void scroll_step(Query<Mut<Scrolling>, With<LayoutStrip>> strips) {
    for (auto scrolling : strips) benchmark::DoNotOptimize(scrolling.get().swiping);
}
// Ticks each timer by the frame's time and drops the component on the tick that finishes it. With
// frames of 16 ms a one-second timer finishes on the 63rd tick (62 × 16 = 992, 63 × 16 = 1008).
// Ticking bypasses change detection, since otherwise a running timer would count as a changed
// component every frame.
void expire_timers(Query<Entity, Mut<Timeout>> timers, Res<Time> time, Commands commands) {
    for (auto [e, timeout] : timers)
        if (timeout.bypass_change_detection().timer.tick(time->delta()).just_finished())
            commands.entity(e).try_remove<Timeout>();
}
void commit_positions(Query<Entity, RepositionMarker> pending, Commands commands) {
    for (auto [e, target] : pending) commands.entity(e).try_remove<RepositionMarker>();
}
// For systems whose own work is left out: what remains is the cost of scheduling them and checking
// their conditions.
void nothing() {}

// Registers the message types first, then the systems phase by phase. The strings given to after
// and before are the names given to system(), so renaming a system means changing the constraints
// that mention it.
void engine_schedule(App& app) {
    app.add_message<PlatformEvent>().add_message<InputEvent>().add_message<CommandRequest>();

    // First and pre-update: event intake, display changes, virtual workspaces, 40 command handlers.
    app.add_systems(Phase::First, system("clock_tick", nothing));
    app.add_systems(Phase::PreUpdate, system("pump_events", read_events),
                    group(system("window_creation_event", read_events), system("forward_input_events", read_events))
                        .after("pump_events"),
                    chain(system("display_change_handler", read_events), system("debounce_display_changes", nothing),
                          system("refresh_dock_edge", nothing), system("apply_dock_position", nothing))
                        .after("pump_events"),
                    group(system("switch_virtual_workspace_bind", read_events),
                          system("move_virtual_workspace_bind", read_events)),
                    system("find_orphaned_workspaces", nothing).after("debounce_display_changes").run_if(on_timer(1s)));
    // Each handler gets a condition of its own, so an idle frame evaluates 40 of them here and
    // runs none of the bodies.
    for (int h = 0; h < 40; ++h)
        app.add_systems(Phase::PreUpdate, system("command_handler_" + std::to_string(h), idle_command_handler)
                                              .run_if(command_pending(h))
                                              .after("pump_events"));

    // Update: intake, timers, triggers, pointer, layout, scrolling, workspaces, focus.
    app.add_systems(Phase::Update, system("track_native_fullscreen", read_events),
                    system("finish_fullscreen_exit", nothing).after("track_native_fullscreen"),
                    chain(system("add_existing_process", nothing), system("add_existing_application", nothing),
                          system("finish_setup", nothing))
                        .run_if(initializing()),
                    chain(system("sync_strips_with_config", nothing), system("apply_window_defaults", nothing),
                          system("apply_restored_widths", nothing), system("adopt_tabbed_windows", nothing),
                          system("apply_window_positions", nothing), system("apply_window_rules", nothing))
                        .run_if(not_paused())
                        .after("finish_setup"),
                    system("add_launched_process", nothing).run_if(on_timer(200ms)),
                    system("promote_fresh_applications", nothing).run_if(on_timer(200ms)),
                    system("expire_component_timers", expire_timers),
                    system("reap_vanished_windows", nothing).run_if(not_initializing()).run_if(on_timer(1s)),
                    system("persist_state", nothing).run_if(on_timer(300s)),
                    system("poll_low_power_mode", nothing).run_if(on_timer(60s)),
                    chain(system("window_resized_update_frame", read_events),
                          system("window_moved_update_frame", read_events)));
    // These ten share one body and have no run condition, so they run every frame and find no
    // events.
    for (const char* name : {"front_switch_trigger", "window_focused_trigger", "mission_control_trigger",
                             "await_process_ready", "space_change_trigger", "window_destroyed_trigger",
                             "window_title_changed_trigger", "config_watch_trigger", "theme_changed_trigger",
                             "exit_cleanup"})
        app.add_systems(Phase::Update, system(name, read_events));
    // Stacked conditions must all hold. On an idle frame the pointer group and the layout chain
    // are skipped, but the seven scroll_step systems have no input or change gate and still run,
    // as does detect_moved_windows.
    app.add_systems(Phase::Update,
                    group(group(system("focus_follows_mouse_handler", nothing), system("mouse_moved_handler", nothing),
                                system("mouse_down_handler", nothing)),
                          system("mouse_up_handler", nothing), system("mouse_motion_tracker", nothing))
                        .run_if(input_pending())
                        .run_if(not_paused()),
                    system("modifier_drag_system", nothing).run_if(input_pending()).before("mouse_down_handler"),
                    chain(system("layout_sizes_changed", layout_step), system("layout_strip_changed", layout_step),
                          system("reshuffle_layout_strip", nothing), system("ensure_visible_in_strip", nothing),
                          system("position_layout_strips", nothing), system("position_layout_windows", layout_step))
                        .run_if(not_initializing())
                        .run_if(focus_or_layout_changed())
                        .after("apply_window_rules"),
                    group(system("vertical_swipe_gesture", nothing).run_if(input_pending()),
                          chain(system("swipe_gesture", nothing).run_if(input_pending()),
                                system("release_swipe", scroll_step), system("apply_spring_snap", scroll_step),
                                system("apply_inertia", scroll_step), system("apply_snap_force", scroll_step),
                                system("scrolling_integrator", scroll_step),
                                system("apply_scrolling_constraints", scroll_step),
                                system("swiping_timeout", scroll_step)))
                        .run_if(not_paused()),
                    group(system("detect_moved_windows", layout_step).run_if(not_initializing()),
                          system("normalize_workspace_strips", nothing), system("workspace_change_handler", read_events),
                          system("workspace_created_handler", read_events),
                          system("show_active_workspace", nothing).after("position_layout_windows"),
                          system("manage_virtual_rows", nothing)),
                    group(system("detect_focus_rejection", nothing).before("expire_component_timers"),
                          system("fix_window_size_on_focus", read_events)));

    // Post-update: commit, animate, overlays, menu, focus follow-ups.
    app.add_systems(
        Phase::PostUpdate,
        chain(system("animate_entities", commit_positions),
              system("commit_window_position", commit_positions).run_if(not_initializing()).run_if(not_paused()),
              system("verify_window_position", nothing).run_if(not_initializing()).run_if(not_paused())),
        chain(system("animate_resize_entities", nothing),
              system("commit_window_size", nothing).run_if(not_initializing()).run_if(not_paused())),
        chain(system("update_overlays", nothing).run_if(not_paused()).run_if(focus_or_layout_changed()),
              system("show_flash_messages", nothing))
            .after("animate_entities")
            .after("animate_resize_entities"),
        system("update_menu_bar", nothing).run_if(focus_or_layout_changed()),
        system("workspace_destroyed_handler", read_events),
        system("autocenter_window_on_focus", nothing).after("animate_resize_entities").run_if(input_pending()),
        system("mouse_follows_focus", nothing).after("autocenter_window_on_focus").run_if(input_pending()),
        system("recover_lost_focus", nothing).run_if(on_timer(1s)));

    // Last: the service answers requests and publishes the status document on change.
    app.add_systems(Phase::Last,
                    system("answer_pending_requests", idle_command_handler).run_if(command_pending(-1)),
                    system("publish_status_on_change", nothing).run_if(focus_or_layout_changed()),
                    system("housekeeping", nothing).run_if(on_timer(5s)));
    // Numbers from 100 up keep these eight apart from the command handlers, which use 0 to 39.
    for (int i = 0; i < 8; ++i)
        app.add_systems(Phase::Last, system("service_query_" + std::to_string(i), idle_command_handler)
                                         .run_if(command_pending(100 + i)));
}

// One display with one active strip, and `windows` windows under 10 applications.
void populate(World& world, int windows) {
    const Entity display = world.spawn(Display{});
    world.spawn(LayoutStrip{}, Scrolling{}, ActiveWorkspaceMarker{}, Position{}, ChildOf{display});
    std::vector<Entity> apps;
    for (int a = 0; a < 10; ++a) apps.push_back(world.spawn(Application{}));
    // Windows are dealt to the applications in turn, so 1,000 windows give 100 children each and
    // 10 give one each. Together with the display, the strip and the applications the world holds
    // 12 entities more than `windows`.
    for (int w = 0; w < windows; ++w)
        world.spawn(Position{w * 10, 0}, Bounds{800, 600}, WidthRatio{}, WindowMarker{}, LayoutPosition{w, 0},
                    ChildOf{apps[static_cast<std::size_t>(w) % apps.size()]});
}

std::size_t schedule_size(App& app) {
    std::size_t n = 0;
    for (Phase phase : frame_phases) n += app.system_order(phase).size();
    return n;
}

// Time comes from a manual clock, so the timer gates open after a fixed number of frames, whatever
// the machine's speed: a 200 ms timer about every 12.5 frames of 16 ms, a one-second timer about
// every 62.5. The reported time is an average that includes those busier frames.
void BM_IdleFrame(benchmark::State& state) {
    auto clock = std::make_shared<ManualClock>();
    App app;
    app.add_plugin(MinimalPlugins{clock});
    engine_schedule(app);
    populate(app.world(), static_cast<int>(state.range(0)));
    for (int i = 0; i < 3; ++i) app.update();  // past the first-frame work (startup, every change seen once)
    for (auto _ : state) {
        // Advanced before the update, so that frame already sees the 16 ms as its delta.
        clock->advance(16ms);
        app.update();
    }
    state.counters["systems"] = static_cast<double>(schedule_size(app));
    state.counters["windows"] = static_cast<double>(state.range(0));
}
// print_ratio needs the 10 and 1,000 runs; without either of them the ratio line is not printed.
BENCHMARK(BM_IdleFrame)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Times the bare iteration, with no schedule around it. The query is built once outside the loop.
// The strip has a Position but no Bounds, so only windows match: 10 of them sum to 450 + 8,000 =
// 8,450.
void BM_TwoComponentQuery(benchmark::State& state) {
    World world;
    populate(world, static_cast<int>(state.range(0)));
    Query<Position, Bounds> query(world);
    for (auto _ : state) {
        long sum = 0;
        for (auto [position, bounds] : query) sum += position.x + bounds.width;
        benchmark::DoNotOptimize(sum);
    }
    // The rate flag gives entities per second over all iterations, and the inversion turns that
    // into seconds per entity. At 1,000 windows and 2 µs an iteration that is 2 ns.
    state.counters["per_entity"] = benchmark::Counter(
        static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TwoComponentQuery)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kNanosecond);

// Keeps the console output and remembers each run's time for the ratio line.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Only plain iteration runs are kept, so means and medians from repetitions cannot overwrite a
    // measured time. A later run with the same name replaces the earlier one.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    // Prints nothing when a filter left out either size, or when the small time would make the
    // division meaningless. Times of 20 at 10 windows and 30 at 1,000 print 1.50; a cost that does
    // not grow with windows gives about 1, a purely linear one about 100.
    void print_ratio(const std::string& family) const {
        const auto small = times_.find(family + "/10");
        const auto large = times_.find(family + "/1000");
        if (small == times_.end() || large == times_.end() || small->second <= 0) return;
        std::printf("%s: 1000/10 ratio %.2f\n", family.c_str(), large->second / small->second);
    }

private:
    // Keyed by the full run name, such as BM_IdleFrame/1000.
    std::map<std::string, double> times_;
};

}  // namespace

// The ratios can only be printed after the run, because ReportRuns fills in the times while the
// benchmarks execute. The names passed must match the registered functions exactly.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("BM_IdleFrame");
    reporter.print_ratio("BM_TwoComponentQuery");
    benchmark::Shutdown();
    return 0;
}
