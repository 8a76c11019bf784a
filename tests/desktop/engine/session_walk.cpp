/*
 * Drives a complete engine on the simulated desktop through random steps and checks after each one
 * that the model keeps its rules. draw_steps turns a seed into steps; run_walk builds a
 * WalkEngine, performs them in virtual time until a check fails, then stops the engine and
 * compares the windows with where they stood before it started. shrink_failure replays shorter
 * lists that break the same rule, and failure_report prints the result. describe and parse_step
 * turn a step into text and back. Each run has an engine and desktop of its own, but the log level
 * and two environment variables are process-wide.
 */
#include "tests/desktop/engine/session_walk.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "base/json/reader.h"
#include "base/spdlog.h"
#include "ecs/app.h"
#include "ecs/hierarchy.h"
#include "ecs/query.h"
#include "engine/core/config.h"
#include "engine/core/keyboard_layout.h"
#include "engine/core/size_ratios.h"
#include "engine/ecs/arrange/display_usable_area.h"
#include "engine/ecs/intake/window_placement.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/model/position_writes_in_flight.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/schedule/app_assembly.h"
#include "engine/ecs/service/service_state.h"
#include "engine/ecs/service/service_wiring.h"
#include "engine/formats/toml_renderer.h"
#include "engine/layout/geometry.h"
#include "engine/layout/neighbours.h"
#include "engine/layout/tests/property.h"
#include "engine/service/request_channel.h"
#include "sim/input_script.h"
#include "tests/desktop/engine/desktop_fixture.h"

namespace korvix_engine::testing::walk {

namespace {

using namespace std::chrono_literals;
using ecs::Entity;
namespace macos = platform::macos;

// ---- Steps ------------------------------------------------------------------

// "ctrl + alt - h" as the desktop's keyboard reads it: "ctrl+alt+h".
std::string desktop_chord(const std::string& binding) {
    std::string out;
    for (char c : binding)
        if (c != ' ') out += c == '-' ? '+' : c;
    return out;
}

// The actions whose chords move the focus or the focused window: focus and
// swap in a direction or to a column, rows, the next display.
bool action_moves_focus(const std::string& action) {
    // Matched by prefix, so a new action named this way gets the view check as well. toggle-focus
    // does not match.
    return action.starts_with("focus-") || action.starts_with("move-") || action.starts_with("workspace-") ||
           action == "next-display";
}

// Every chord of every default binding but pause, which the walk presses in
// pairs, with whether it moves the focus.
const std::map<std::string, bool>& default_chords() {
    // Built once and sorted by chord, so the list draw_steps picks from has a fixed order. When
    // two actions share a chord, emplace keeps the first one's flag.
    static const std::map<std::string, bool> chords = [] {
        std::map<std::string, bool> all;
        for (const auto& [action, shortcut] : core::default_shortcuts()) {
            // A single press would leave the engine paused for the steps that follow, and
            // focus_out_of_view checks nothing while it is.
            if (action == "pause") continue;
            for (const std::string& binding : shortcut.bindings())
                all.emplace(desktop_chord(binding), action_moves_focus(action));
        }
        return all;
    }();
    return chords;
}

// Relies on the defaults having a pause shortcut with at least one binding: at() throws without
// the first, and front() needs the second.
std::string pause_chord() { return desktop_chord(core::default_shortcuts().at("pause").bindings().front()); }

// A chord that is no default binding is accepted, for steps read from text, but counts as not
// moving the focus.
Step key_step(const std::string& chord) {
    const auto found = default_chords().find(chord);
    return Step{StepKind::Key, chord, "{}", 0, found != default_chords().end() && found->second};
}

// Requests never carry the moves_focus flag, so the view check passes them over; the other checks
// still apply.
Step request_step(std::string action, std::string args = "{}") {
    return Step{StepKind::Request, std::move(action), std::move(args), 0, false};
}

// Two decimals, so that a step reads back exactly as it was drawn.
double hundredths(double value) { return std::round(value * 100) / 100; }

// A stream prints up to six significant digits without trailing zeros, so 0.35 stays 0.35, where
// std::to_string would give 0.350000.
std::string number_text(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// One roll from 0 to 999 picks the kind, and the distance between thresholds is its chance in a
// thousand: 700 for keys, 90 for undo, 60 for swipes, down to 7 for the pause pair. The kinds then
// draw differing numbers of values, so a changed threshold or an added draw gives every seed a
// different walk.
Step draw_step(std::mt19937_64& rng, const std::vector<std::string>& chords) {
    // Both ends of the distribution are included, hence n - 1: below(4) gives 0 to 3. n must not
    // be 0, so chords must not be empty. The standard leaves the distribution's method open, so
    // another standard library may draw other steps from the same seed.
    const auto below = [&](std::uint64_t n) { return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(rng); };
    const auto between = [&](double low, double high) {
        return hundredths(std::uniform_real_distribution<double>(low, high)(rng));
    };
    const std::uint64_t roll = below(1000);
    if (roll < 700) return key_step(chords[below(chords.size())]);
    if (roll < 790) return request_step("undo");
    if (roll < 850) return Step{StepKind::Swipe, "", "{}", between(-0.7, 0.7), false};
    if (roll < 880) return request_step("set-axis", below(3) == 0 ? R"({"axis":"vertical"})" : R"({"axis":"horizontal"})");
    if (roll < 940) {
        // strip stands twice, so half of these draws go back to the scrolling layout, the one
        // squeezed_column checks. With 1 to 4 slots the arguments read, for example,
        // {"mode":"grid","slots":3}.
        static constexpr const char* kModes[] = {"strip", "strip", "grid", "columns"};
        return request_step("set-layout", std::string(R"({"mode":")") + kModes[below(4)] + R"(","slots":)" +
                                              std::to_string(1 + below(4)) + "}");
    }
    if (roll < 955) return request_step("toggle-focus");
    // The range runs past 1, so ratios larger than the whole are asked for too.
    if (roll < 965) return request_step("resize", R"({"ratio":)" + number_text(between(0.1, 1.2)) + "}");
    if (roll < 975) return request_step("stack", below(2) == 0 ? R"({"direction":"west"})" : R"({"direction":"east"})");
    if (roll < 985) return request_step("center", R"({"mode":"strip"})");
    // The step does not say whether it adds or removes the display: that follows from how many
    // came before it, so dropping one while shrinking reverses the later ones.
    if (roll < 993) return Step{StepKind::Display, "", "{}", 0, false};
    return Step{StepKind::PauseRoundTrip, pause_chord(), "{}", 0, false};
}

// ---- The engine on the desktop ------------------------------------------------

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

// The engine as `run` assembles it, with the default configuration rendered
// as `run` renders it, on the default world.
struct WalkEngine {
    // Declared before app, so it is destroyed after it and the desktop outlasts the engine running
    // on it.
    DesktopFixture desktop;
    std::unique_ptr<ecs::App> app;
    // What moved_at_stop holds the final frames against.
    std::map<macos::WindowId, layout::Rect> frames_at_start;
    // Set exactly while the display added by the walk is connected.
    std::optional<macos::DisplayId> second_display;
    // Counts calls of frame(), those of settling and swiping included, but not the bare updates of
    // start-up.
    std::size_t frames = 0;
    service::RequestSender requests;  // last: start() fills the members above

    WalkEngine() : requests(start()) {}

    service::RequestSender start() {
        // Noted before the engine is built, because it moves windows as soon as it starts.
        for (const auto& window : desktop.desktop->snapshot().windows)
            frames_at_start[window.id] = desktop.frame_of(window.id);
        const core::Config config = walk_configuration();
        // A fixed US table, so the rendered bindings do not depend on the keyboard layout of the
        // machine running the test.
        config::FixedKeyboardLayoutService us(
            std::make_shared<config::TableKeyboardLayout>(config::us_keyboard_layout()));
        auto rendered = formats::render_upstream_config(config, us);
        if (!rendered) throw std::runtime_error(rendered.error().message);
        DesktopFixture::write(desktop.toml, *rendered);

        schedule::AppResult built = schedule::build_app(desktop.inputs());
        if (!built) throw std::runtime_error(built.error().display());
        app = std::move(*built);
        // The two ends part here: the receiver goes into the engine's ServiceState, the sender is
        // returned and kept in requests for submit().
        auto [sender, receiver] = service::make_request_channel();
        service::ServiceState state{std::move(receiver)};
        state.configuration = config;
        state.config_path = desktop.folder / "engine-config.json";
        state.monitor = std::make_shared<service::StatusMonitor>();
        app->insert_resource(std::move(state));
        app->insert_resource(model::StatusChangeTracker{});
        service::add_service_chains(*app);
        // Bounded, so a start-up that hangs ends in an exception and not in an endless loop. The
        // Initializing resource going away is the sign that it is done.
        for (int i = 0; i < 200 && world().has_resource<model::Initializing>(); ++i) app->update();
        if (world().has_resource<model::Initializing>()) throw std::runtime_error("start-up never finished");
        // The first step then starts from a layout at rest, and its checks are not blamed for
        // movement left over from start-up.
        settle();
        return std::move(sender);
    }

    ecs::World& world() { return app->world(); }

    // Time goes first, so that the update already sees what fell due during this frame.
    void frame() {
        desktop.desktop->advance_time(kWalkFrame);
        app->update();
        ++frames;
    }

    // A window or strip on its way, a strip scrolling or springing.
    bool moving() {
        return !ecs::Query<Entity, ecs::With<model::RepositionMarker>>(world()).is_empty() ||
               !ecs::Query<Entity, ecs::With<model::ResizeMarker>>(world()).is_empty() ||
               !ecs::Query<Entity, ecs::With<model::Scrolling>>(world()).is_empty() ||
               !ecs::Query<Entity, ecs::With<model::SpringSnap>>(world()).is_empty();
    }

    // Frames until nothing moves (three seconds at the most), and a few more
    // for the echoes and read-backs that follow the last move.
    void settle() {
        // An injected event needs an update before it shows as a marker. Asking moving() at once
        // could find nothing and end too early. In all this takes 6 to 96 frames, and it returns
        // even if something still moves after the last.
        for (int i = 0; i < 3; ++i) frame();
        for (int i = 0; i < 90 && moving(); ++i) frame();
        for (int i = 0; i < 3; ++i) frame();
        model::wait_for_position_writes(world());
    }

    // Only injects the events; the frames that handle them come from settle() in perform(). A
    // chord the desktop does not know is an error in the walk and throws.
    void press(const std::string& chord) {
        auto parsed = korvix::sim::parse_chord(chord);
        if (!parsed) throw std::runtime_error("the desktop cannot press " + chord);
        for (const auto& event : korvix::sim::key_press(*parsed)) desktop.desktop->inject(event);
    }

    // As the socket server hands a request over: queued, then the main loop woken.
    void submit(const std::string& action, const std::string& args) {
        // Steps hold their arguments as text. Text that is not JSON throws here, so it is not
        // mistaken for a request the engine refused.
        auto value = korvix::json::parse_value(args);
        if (!value) throw std::runtime_error("arguments that do not read: " + args);
        // The answer is not read: a request the engine turns down is a step like any other, and
        // only the model's state is judged.
        auto [reply, answer] = service::make_reply_channel();
        (void)requests.try_send(
            service::QueuedRequest{formats::Request{1, "walk", action, std::move(*value)}, std::move(reply)});
        (void)world().resource<model::PlatformHandle>()->handlers->sender().send(platform::events::KorvixWake{});
    }

    void swipe(double dx) {
        // One frame for each event spreads the gesture over virtual time, instead of delivering it
        // whole within a single frame.
        for (const auto& event : korvix::sim::swipe(3, dx, 8)) {
            desktop.desktop->inject(event);
            frame();
        }
    }

    // A 1920 x 1080 display to the right of the first.
    void toggle_second_display() {
        // Clearing the id makes the next call add a display again, under whatever id the desktop
        // then gives it.
        if (second_display) {
            desktop.desktop->remove_display(*second_display);
            second_display.reset();
            return;
        }
        korvix::sim::DisplaySpec spec;
        // In x it reaches from 1728 to 3648.
        spec.bounds = macos::Rect{{1728, 0}, {1920, 1080}};
        spec.menu_bar_height = 24;
        second_display = desktop.desktop->add_display(spec);
    }

    void perform(const Step& step) {
        switch (step.kind) {
            case StepKind::Key: press(step.text); break;
            case StepKind::Request: submit(step.text, step.args); break;
            case StepKind::Swipe: swipe(step.dx); break;
            case StepKind::Display: toggle_second_display(); break;
            // Settling between the presses lets the engine act on the pause before the chord comes
            // again. The checks run only after the second press.
            case StepKind::PauseRoundTrip:
                press(step.text);
                settle();
                press(step.text);
                break;
        }
        // Every kind of step ends here, so the checks in run_walk see a layout that has come to
        // rest, or has used up its frames.
        settle();
    }

    // SIGTERM, Quit or the parent gone: an Exit on the channel, and the runner ends.
    void stop() {
        (void)world().resource<model::PlatformHandle>()->handlers->sender().send(platform::events::Exit{});
        // The exit was queued first because run() keeps going until it meets one.
        app->run();
    }
};

// Thousands of steps would log hundreds of thousands of lines.
struct QuietLog {
    // Read before the constructor's body lowers the level, and put back by the destructor even
    // when the walk throws. Copying is off because a copy would restore the level a second time.
    spdlog::level::level_enum before = spdlog::get_level();
    QuietLog() { spdlog::set_level(spdlog::level::warn); }
    ~QuietLog() { spdlog::set_level(before); }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;
};

// ---- Reading the model --------------------------------------------------------

std::string name_of(ecs::World& world, Entity window) {
    // An entity without a window still gets a name, since the failure texts are needed most when
    // the model is inconsistent.
    const model::Window* w = world.get<model::Window>(window);
    if (w == nullptr || !w->window) return window.to_string();
    return window.to_string() + " (window " + std::to_string(w->window->id()) + ")";
}

// Empty when the strip has no parent, or a parent that is not a display; callers skip such strips.
std::optional<Entity> display_of(ecs::World& world, Entity strip) {
    const ecs::ChildOf* parent = world.get<ecs::ChildOf>(strip);
    if (parent == nullptr || world.get<model::Display>(parent->parent) == nullptr) return std::nullopt;
    return parent->parent;
}

layout::Rect usable_of(ecs::World& world, Entity display) {
    // The component is read without a check, so display must come from display_of, which has made
    // sure of it.
    return arrange::display_usable_area(world, display, *world.get<model::Display>(display));
}

std::optional<Entity> strip_of(ecs::World& world, Entity window) {
    // Gives the first strip that holds the window. That there is no second one is
    // misplaced_window's business.
    for (auto [entity, strip] : ecs::Query<Entity, model::LayoutStrip>(world))
        if (strip.contains(window)) return entity;
    return std::nullopt;
}

std::string rect_text(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    // For example, 0, 24, 864, 1056 gives 0,24 864x1056.
    return std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" + std::to_string(h);
}

// Every window as the model and the desktop have it, for a trace by hand.
void print_windows(WalkEngine& engine) {
    ecs::World& world = engine.world();
    for (auto [window, handle, bounds, position, unmanaged] :
         ecs::Query<Entity, model::Window, model::Bounds, model::Position, ecs::Maybe<model::Unmanaged>>(world)) {
        std::cerr << "    " << name_of(world, window) << " model " << rect_text(position.x, position.y, bounds.width, bounds.height);
        // The desktop shows windows inset by the gap, so its numbers can differ from the model's
        // while both are right.
        if (const auto shown = engine.desktop.desktop->window(handle->id())) {
            const macos::Rect& f = shown->frame;
            std::cerr << ", desktop " << rect_text(std::int32_t(f.origin.x), std::int32_t(f.origin.y),
                                                  std::int32_t(f.size.width), std::int32_t(f.size.height));
        }
        if (const auto strip = strip_of(world, window))
            std::cerr << ", strip " << strip->to_string() << " row " << world.get<model::LayoutStrip>(*strip)->virtual_index
                      << (world.has<model::ActiveWorkspaceMarker>(*strip) ? " (shown)" : "");
        if (unmanaged) std::cerr << ", not tiled (" << int(unmanaged->reason) << ")";
        if (world.has<model::FocusedMarker>(window)) std::cerr << ", focused";
        std::cerr << "\n";
    }
    // Lists the hidden rows too; the one on screen ends in "shown".
    for (auto [strip_entity, strip, position] : ecs::Query<Entity, model::LayoutStrip, model::Position>(world)) {
        const std::optional<Entity> display = display_of(world, strip_entity);
        std::cerr << "    strip " << strip_entity.to_string() << " row " << strip.virtual_index << " of Space " << strip.id
                  << " on display " << (display ? std::to_string(world.get<model::Display>(*display)->id) : "none")
                  << " at " << position.x << "," << position.y << (world.has<model::VerticalStrip>(strip_entity) ? ", vertical" : "")
                  << (strip.layout_mode != core::LayoutMode::Strip ? ", fixed layout" : "")
                  << (strip.fixed && strip.fixed->focus ? ", layout focus" : "")
                  << (world.has<model::ActiveWorkspaceMarker>(strip_entity) ? ", shown" : "") << "\n";
    }
    for (auto [display, marker] : ecs::Query<model::Display, model::ActiveDisplayMarker>(world))
        std::cerr << "    active display " << display.id << "\n";
}

// ---- Invariants ---------------------------------------------------------------

// Every column of a scrolling strip keeps at least the smallest share of the
// display's usable extent along the strip (a point spared for rounding).
std::optional<std::string> squeezed_column(ecs::World& world) {
    for (auto [strip_entity, strip] : ecs::Query<Entity, model::LayoutStrip, ecs::Without<model::FixedProjection>>(world)) {
        // Fixed layouts and fullscreen strips are left out: the smallest share is a rule for
        // scrolling columns.
        if (strip.layout_mode != core::LayoutMode::Strip || strip.is_fullscreen()) continue;
        const std::optional<Entity> display = display_of(world, strip_entity);
        if (!display) continue;
        const layout::Rect usable = usable_of(world, *display);
        const bool vertical = world.has<model::VerticalStrip>(strip_entity);
        // The extent is measured in the direction the strip runs: height for a vertical strip,
        // width otherwise.
        const std::int32_t full = vertical ? layout::height_of(usable) : layout::width_of(usable);
        // One window stands for each column.
        for (Entity head : strip.column_heads()) {
            const model::Bounds* bounds = world.get<model::Bounds>(head);
            if (bounds == nullptr) continue;
            const std::int32_t extent = vertical ? bounds->height : bounds->width;
            // The added point forgives rounding. Were the ratio 0.25 and the extent 1728, the
            // floor would be 432: a column of 431 passes and one of 430 is reported.
            if (double(extent) + 1 >= core::kMinimumSizeRatio * full) continue;
            std::ostringstream text;
            text << "the column of " << name_of(world, head) << " in strip " << strip_entity.to_string() << " (row "
                 << strip.virtual_index << (vertical ? ", vertical" : "") << ") is " << extent << " of " << full
                 << " points, a share of " << double(extent) / full;
            return text.str();
        }
    }
    return std::nullopt;
}

// Every managed window in exactly one column of one strip; a window left out
// of tiling (floating, minimised, hidden) in none.
std::optional<std::string> misplaced_window(ecs::World& world) {
    // Counts over all strips together, so a window held by two rows shows as 2.
    std::map<Entity, int> held;
    for (const model::LayoutStrip& strip : ecs::Query<model::LayoutStrip>(world))
        for (Entity window : strip.all_windows()) ++held[window];
    // Looks from the strips' side. The loop below visits only entities that are windows, so it
    // would miss an entry left behind by one that is gone.
    for (const auto& [window, count] : held)
        if (!world.has<model::Window>(window)) return "a strip holds " + window.to_string() + ", which is no window";
    for (auto [window, unmanaged] : ecs::Query<Entity, ecs::Maybe<model::Unmanaged>, ecs::With<model::Window>>(world)) {
        // A tiled window found in two strips fails as 2 against 1, a floating one still in a strip
        // as 1 against 0, and a tiled one in no strip as 0 against 1.
        const int expected = unmanaged ? 0 : 1;
        const int count = held.contains(window) ? held.at(window) : 0;
        if (count != expected)
            return name_of(world, window) + " is in " + std::to_string(count) + " columns" +
                   (unmanaged ? " although it is not tiled" : "");
    }
    return std::nullopt;
}

// The focused window and where it stands in the strips.
struct FocusPlace {
    // Each member depends on the one before: no strip without a window, no column without a strip.
    // Comparing all three means that moving the same window to another column counts as a change,
    // while a focus key at the end of a strip does not.
    std::optional<Entity> window;
    std::optional<Entity> strip;
    std::optional<std::size_t> column;
    friend bool operator==(const FocusPlace&, const FocusPlace&) = default;
};

FocusPlace focus_place(ecs::World& world) {
    FocusPlace place;
    place.window = ecs::Query<Entity, ecs::With<model::FocusedMarker>>(world).first();
    if (!place.window) return place;
    place.strip = strip_of(world, *place.window);
    if (place.strip)
        if (auto index = world.get<model::LayoutStrip>(*place.strip)->index_of(*place.window)) place.column = *index;
    return place;
}

// As the engine keeps a window visible: between min(low, high - size) and
// max(low, high - size), wholly inside or covering the whole range when
// larger (a point spared for rounding).
bool in_view_along(std::int32_t start, std::int32_t size, std::int32_t low, std::int32_t high) {
    // For a range of 0 to 1000, a size of 400 gives a = 0 and b = 600, so starts from -1 to 601
    // pass. A size of 1200 gives a = -200 and b = 0, so the window has to cover the range.
    const std::int32_t a = std::min(low, high - size), b = std::max(low, high - size);
    return start >= a - 1 && start <= b + 1;
}

// After a focus or move that landed (the focused window or its place
// changed), the focused window of a shown strip stands inside its display's
// usable area, as the engine places it (the desktop shows each window inset
// by the gap). Focus that finds nothing to go to stays put, wherever that is.
std::optional<std::string> focus_out_of_view(ecs::World& world, const FocusPlace& before) {
    // A paused engine is not held to this. start() inserted ServiceState, so the resource is there
    // to read.
    if (world.resource<service::ServiceState>()->paused) return std::nullopt;
    const FocusPlace now = focus_place(world);
    // Equal places mean the step found nowhere to go, and the window may have been out of view
    // already.
    if (!now.window || !now.strip || now == before) return std::nullopt;
    // A strip that is not the shown one has no claim to be on screen.
    if (!world.has<model::ActiveWorkspaceMarker>(*now.strip)) return std::nullopt;
    const std::optional<Entity> display = display_of(world, *now.strip);
    const model::Position* position = world.get<model::Position>(*now.window);
    const model::Bounds* bounds = world.get<model::Bounds>(*now.window);
    if (!display || position == nullptr || bounds == nullptr) return std::nullopt;
    const layout::Rect usable = usable_of(world, *display);
    if (in_view_along(position->x, bounds->width, usable.min.x, usable.max.x) &&
        in_view_along(position->y, bounds->height, usable.min.y, usable.max.y))
        return std::nullopt;
    return "the focused " + name_of(world, *now.window) + " stands at " +
           rect_text(position->x, position->y, bounds->width, bounds->height) + ", out of the usable area " +
           rect_text(usable.min.x, usable.min.y, layout::width_of(usable), layout::height_of(usable));
}

// The windows the user floated: the engine lets go of them where they are.
std::set<macos::WindowId> floated_by_the_user(ecs::World& world) {
    std::set<macos::WindowId> floated;
    // Windows floated by the engine or placed by a rule are left out, as are those untiled for
    // another reason: moved_at_stop expects all of these back at their first frame.
    for (auto [window, handle, unmanaged] : ecs::Query<Entity, model::Window, model::Unmanaged>(world))
        if (unmanaged.reason == model::Unmanaged::Floating && !world.has<model::EngineFloated>(window) &&
            !world.has<model::RulePlacedWindow>(window))
            floated.insert(handle->id());
    return floated;
}

// After the engine stopped: every window where it was before the engine
// started, but for those the user floated, which stay where the user can reach them.
std::optional<std::string> moved_at_stop(WalkEngine& engine, const std::set<macos::WindowId>& floated) {
    // Taken after the stop, so a display the walk added and left connected counts as a place the
    // user can reach.
    std::vector<layout::Rect> displays;
    for (const auto& display : engine.desktop.desktop->snapshot().displays) {
        const macos::Rect& b = display.bounds;
        displays.push_back(layout::rect_at(std::int32_t(b.origin.x), std::int32_t(b.origin.y),
                                           std::int32_t(b.size.width), std::int32_t(b.size.height)));
    }
    for (const auto& [id, frame] : engine.frames_at_start) {
        const auto shown = engine.desktop.desktop->window(id);
        if (!shown) return "window " + std::to_string(id) + " is gone";
        const layout::Rect now = engine.desktop.frame_of(id);
        // Compared exactly, without the point for rounding that the other checks allow.
        if (now == frame) continue;
        // Some overlap is enough, but it must have area: a window that merely touches a display's
        // edge counts as off it.
        const bool on_a_display = std::any_of(displays.begin(), displays.end(),
                                              [&](const layout::Rect& display) { return layout::overlap_area(now, display) > 0; });
        // A floated window may have moved, but one lying outside all displays is still reported.
        if (floated.contains(id) && on_a_display) continue;
        return "window " + std::to_string(id) + " (" + shown->title + ") stopped at " +
               rect_text(now.min.x, now.min.y, layout::width_of(now), layout::height_of(now)) + " instead of " +
               rect_text(frame.min.x, frame.min.y, layout::width_of(frame), layout::height_of(frame));
    }
    return std::nullopt;
}

}  // namespace

// The counterpart of parse_step, in forms such as swipe -0.25 or request undo {}. moves_focus is
// not written out, because key_step works it out again from the chord.
std::string describe(const Step& step) {
    switch (step.kind) {
        case StepKind::Key: return "key " + step.text;
        case StepKind::Request: return "request " + step.text + " " + step.args;
        case StepKind::Swipe: return "swipe " + number_text(step.dx);
        case StepKind::Display: return "display";
        case StepKind::PauseRoundTrip: return "pause";
    }
    return "?";
}

Step parse_step(const std::string& line) {
    std::istringstream words(line);
    std::string kind, first;
    // One word is enough for a chord, as desktop_chord removed the spaces. For a request the rest
    // of the line is its arguments, spaces included, and an empty rest becomes {}.
    words >> kind >> first;
    std::string rest;
    std::getline(words >> std::ws, rest);
    if (kind == "key") return key_step(first);
    if (kind == "request") return request_step(first, rest.empty() ? "{}" : rest);
    // std::stod throws when the number is missing or unreadable.
    if (kind == "swipe") return Step{StepKind::Swipe, "", "{}", std::stod(first), false};
    if (kind == "display") return Step{StepKind::Display, "", "{}", 0, false};
    if (kind == "pause") return Step{StepKind::PauseRoundTrip, pause_chord(), "{}", 0, false};
    throw std::invalid_argument("not a step: " + line);
}

std::vector<Step> draw_steps(std::uint64_t seed, std::size_t count) {
    std::mt19937_64 rng(seed);
    std::vector<std::string> chords;
    // The chords come in the map's sorted order, so the same seed picks the same ones. As steps
    // are drawn one after another, a smaller count gives the beginning of the longer walk.
    for (const auto& [chord, moves_focus] : default_chords()) chords.push_back(chord);
    std::vector<Step> steps;
    steps.reserve(count);
    for (std::size_t i = 0; i < count; ++i) steps.push_back(draw_step(rng, chords));
    return steps;
}

WalkOutcome run_walk(const std::vector<Step>& steps) {
    const char* ignored_setting = std::getenv("KORVIX_WALK_IGNORE");
    const std::string ignored = ignored_setting ? ignored_setting : "";
    // A plain text search, so the variable can name several checks with any separator:
    // "share,view" turns off both. The names are share, place, view and stop.
    const auto checked = [&](const char* invariant) { return ignored.find(invariant) == std::string::npos; };
    const bool trace = std::getenv("KORVIX_WALK_TRACE") != nullptr;

    WalkOutcome outcome;
    // Made before the engine, so start-up is quiet too, and destroyed after it.
    const QuietLog quiet;
    WalkEngine engine;
    for (std::size_t i = 0; i < steps.size() && !outcome.failed_at; ++i) {
        // Taken before the step, because the view check compares it with the place afterwards.
        const FocusPlace before = focus_place(engine.world());
        const std::size_t frames_before = engine.frames;
        engine.perform(steps[i]);
        // A count, where failed_at is an index: a failure at the fifth step gives steps_run 5 and
        // failed_at 4.
        outcome.steps_run = i + 1;
        if (trace) {
            std::cerr << i << ": " << describe(steps[i]) << " (" << engine.frames - frames_before << " frames)\n";
            print_windows(engine);
        }
        // Built anew for each step, as the checks refer to this step's index and earlier focus.
        // Their order decides which name is reported when several fail, since the loop below ends
        // at the first.
        const std::pair<const char*, std::function<std::optional<std::string>()>> invariants[] = {
            {"share", [&] { return squeezed_column(engine.world()); }},
            {"place", [&] { return misplaced_window(engine.world()); }},
            {"view", [&]() -> std::optional<std::string> {
                 if (!steps[i].moves_focus) return std::nullopt;
                 return focus_out_of_view(engine.world(), before);
             }},
        };
        for (const auto& [invariant, check] : invariants) {
            if (!checked(invariant)) continue;
            if (auto failure = check()) {
                outcome.failed_at = i;
                outcome.invariant = invariant;
                outcome.failure = *failure;
                break;
            }
        }
    }
    outcome.frames_run = engine.frames;
    // Read while the engine still runs, as stopping it may change the model.
    const std::set<macos::WindowId> floated = floated_by_the_user(engine.world());
    // The engine is stopped after a failure too; only the check on its result is then left out.
    engine.stop();
    if (!outcome.failed_at && checked("stop"))
        if (auto failure = moved_at_stop(engine, floated)) {
            // One past the last step, to mark that no single step is to blame: after 10 steps it
            // is 10.
            outcome.failed_at = outcome.steps_run;
            outcome.invariant = "stop";
            outcome.failure = "on stop, " + *failure;
        }
    return outcome;
}

std::vector<Step> shrink_failure(std::vector<Step> steps, const WalkOutcome& outcome) {
    if (!outcome.failed_at) return steps;
    // Keeps the failing step and drops those after it. The minimum matters for a failure on stop:
    // with 10 steps failed_at is 10, and resizing to 11 would add an empty step.
    steps.resize(std::min(steps.size(), *outcome.failed_at + 1));
    return layout::testing::shrink<Step>(
        std::move(steps), [&](const std::vector<Step>& shorter) -> std::optional<std::string> {
            // Each candidate is walked from the start on a new engine, since a step means
            // something only after those before it.
            const WalkOutcome again = run_walk(shorter);
            // Only the same rule broken again counts; otherwise shrinking could drift to an
            // unrelated failure.
            if (!again.failed_at || again.invariant != outcome.invariant) return std::nullopt;
            return again.failure;
        });
}

// outcome must come from a run of these very steps. shrink_failure returns only the list, so it
// has to be run again before its report is written. The text after each number is what parse_step
// reads.
std::string failure_report(std::uint64_t seed, const std::vector<Step>& steps, const WalkOutcome& outcome) {
    std::ostringstream text;
    text << "seed " << seed << ", after step " << outcome.failed_at.value_or(0) << " (" << outcome.invariant
         << "): " << outcome.failure << "\nthe steps before it:";
    const std::size_t end = std::min(steps.size(), outcome.failed_at ? *outcome.failed_at + 1 : steps.size());
    // Shows at most 25 steps, under their own indices: a failure at step 30 gives an end of 31 and
    // prints 6 to 30.
    for (std::size_t i = end > 25 ? end - 25 : 0; i < end; ++i) text << "\n  " << i << ": " << describe(steps[i]);
    return text.str();
}

}  // namespace korvix_engine::testing::walk
