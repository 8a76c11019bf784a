// The road of a program into the model, on the simulated desktop: the engine as
// `run` assembles it takes the running applications and their windows in at
// start-up, puts them into the strip of their Space, and follows launches,
// new windows, quits and focus changes afterwards.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ecs/hierarchy.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/intake/process_intake.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/intake/strip_spawning.h"
#include "engine/manager/display.h"
#include "tests/desktop/engine/assembled_engine.h"
#include "tests/desktop/engine/engine_on_desktop.h"
#include "engine/formats/tests/log_capture.h"

namespace korvix_engine::intake {
namespace {

using namespace std::chrono_literals;
using namespace model;
namespace sim = korvix::sim;
namespace macos = platform::macos;

// Starts the assembled engine on small simulated worlds and compares the entities it makes with
// what the desktop reports. Start-up is over once an IntakeEngine is constructed, so several tests
// read the model at once. The others change the simulated desktop first and then run frames,
// because the model catches up only as frames run. Processes, applications and windows are
// entities tied by parent links, which the tests climb from a window upwards, while strips hold
// windows by entity and belong to a Space. The strip origin test at the end needs no desktop and
// feeds plain display values to the function.
sim::WindowSpec intake_window(std::string title, double x = 100, double y = 100) {
    sim::WindowSpec spec;
    spec.title = std::move(title);
    spec.frame = macos::Rect{{x, y}, {600, 400}};
    return spec;
}

// Fields not passed here keep the defaults of AppSpec, so a test that needs a slow launch or
// another activation policy sets it on the returned value before the launch. Without windows the
// application starts with none, as "Empty" and "Other" do.
sim::AppSpec intake_app(std::string bundle, std::string name, std::vector<sim::WindowSpec> windows = {}) {
    sim::AppSpec spec;
    spec.bundle_id = std::move(bundle);
    spec.name = std::move(name);
    spec.windows = std::move(windows);
    return spec;
}

// Calls inside the EXPECT and ASSERT macros stand in a second pair of parentheses, because the
// preprocessor would otherwise split the template's term list at its commas into separate macro
// arguments.
template <class... Terms>
std::size_t intake_count(ecs::World& world) {
    return ecs::Query<Terms...>(world).count();
}
template <class... Terms>
bool intake_is_empty(ecs::World& world) {
    return ecs::Query<Terms...>(world).is_empty();
}

// The engine on a simulated desktop past start-up, run frame by frame on virtual time.
struct IntakeEngine : testing::AssembledEngine {
    // The hook gets the simulated desktop before the engine starts on it, which is the one chance
    // to make a call fail during start-up itself. The default configuration is an empty options
    // table.
    explicit IntakeEngine(sim::WorldSpec world = sim::default_world(), const std::string& toml = "[options]\n",
                          const std::function<void(sim::SimDesktop&)>& before_start = {})
        : AssembledEngine(toml, std::move(world), {}, before_start) {}

    ecs::Duration now() { return elapsed(); }
    // A frame at once, then frames 50 ms apart until `span` of frame time has passed.
    void run_for(ecs::Duration span) {
        app->update();
        // The base name must be spelled out: this one-argument run_for hides the two-argument one,
        // and an unqualified call would not compile.
        AssembledEngine::run_for(span, std::chrono::milliseconds(50));
    }
    // A window whose title cannot be read counts as having an empty one, so it never matches a
    // real title. With equal titles the first one the query yields wins, so the tests give their
    // windows distinct titles.
    std::optional<Entity> window_titled(const std::string& title) {
        for (auto [entity, window] : ecs::Query<Entity, model::Window>(world()))
            if (window->title().value_or("") == title) return entity;
        return std::nullopt;
    }
    std::optional<Entity> process_named(const std::string& name) {
        for (auto [entity, process] : ecs::Query<Entity, BProcess>(world()))
            if (process->name() == name) return entity;
        return std::nullopt;
    }
    // Climbs one step only: from a window to its application, from an application to its process.
    // Empty when the entity has no parent link.
    std::optional<Entity> parent_of(Entity e) {
        const ecs::ChildOf* parent = world().get<ecs::ChildOf>(e);
        return parent ? std::optional<Entity>(parent->parent) : std::nullopt;
    }
    // The strip that holds the window, and whether it is the active one.
    std::optional<std::pair<const LayoutStrip*, bool>> strip_of(Entity window) {
        // Looks through the strips of all Spaces and rows, not just the active one, so an empty
        // result means the window is tiled nowhere. The pointer comes straight from the query;
        // read it before another frame runs.
        for (auto [entity, strip] : ecs::Query<Entity, LayoutStrip>(world()))
            if (strip.contains(window)) return std::pair{&strip, world().has<ActiveWorkspaceMarker>(entity)};
        return std::nullopt;
    }
    std::size_t count_windows() { return ecs::Query<Entity, model::Window>(world()).count(); }
};

// Expected numbers come from the default world: one display with one Space, hence one strip and
// one floating layer, and four applications with seven windows between them.
TEST(IntakeOnDesktop, StartUpTakesEveryRunningApplicationAndWindowIntoTheActiveStrip) {
    IntakeEngine e;
    ecs::World& w = e.world();

    EXPECT_EQ((intake_count<Entity, Display, ecs::With<ActiveDisplayMarker>>(w)), 1u);
    ASSERT_EQ((intake_count<Entity, LayoutStrip>(w)), 1u);
    EXPECT_EQ((intake_count<Entity, LayoutStrip, ecs::With<ActiveWorkspaceMarker>>(w)), 1u);
    EXPECT_EQ((intake_count<Entity, FloatingLayer>(w)), 1u);
    EXPECT_NE(w.resource<config::Config>(), nullptr) << "the initial configuration became the resource";

    // Every application with windows is a process with one application child; nothing is left half done.
    for (const char* name : {"Finder", "Terminal", "Notes", "Safari"}) {
        auto process = e.process_named(name);
        ASSERT_TRUE(process) << name;
        // The pointer is null for a process without children, so it is tested before the size is
        // read. Exactly one child also rules out an application made twice for the same process.
        const ecs::Children* children = w.get<ecs::Children>(*process);
        ASSERT_TRUE(children && children->size() == 1) << name;
        EXPECT_TRUE(w.has<Application>(children->list().front())) << name;
    }
    // These two components mark intake work still under way. One left over after start-up would
    // mean an entity that is still waiting for a step.
    EXPECT_TRUE((intake_is_empty<Entity, ecs::With<ExistingMarker>>(w)));
    EXPECT_TRUE((intake_is_empty<Entity, BruteforceWindows>(w)));

    const std::vector<std::string> titles = {"Recents",    "zsh — 80×24", "Shopping", "Ideas",
                                             "Travel",     "Start Page",  "Korvix — Documentation"};
    // The total is compared before the titles: a window taken in twice would still be found by its
    // title, but would raise the count above seven.
    EXPECT_EQ(e.count_windows(), titles.size());
    for (const std::string& title : titles) {
        auto window = e.window_titled(title);
        ASSERT_TRUE(window) << title;
        auto app = e.parent_of(*window);
        ASSERT_TRUE(app && w.has<Application>(*app)) << title << " hangs under its application";
        auto strip = e.strip_of(*window);
        ASSERT_TRUE(strip) << title << " is in a strip";
        EXPECT_TRUE(strip->second) << title << " is in the active strip";
        // The expected width is read from the desktop through the window's id, so the test holds
        // no sizes of its own. The height is not compared, since a tiled column takes the height
        // of the usable area.
        const auto frame = e.desktop.desktop->window(w.get<model::Window>(*window)->window->id())->frame;
        const Bounds* bounds = w.get<Bounds>(*window);
        EXPECT_EQ(bounds->width, std::int32_t(frame.size.width)) << title;
    }
    EXPECT_EQ((intake_count<Entity, ecs::With<FocusedMarker>>(w)), 1u) << "one window has the focus";
}

// Both applications have the accessory policy and one window each. They differ only in the rule,
// so the rule alone can explain why Agent gets in and Helper does not.
TEST(IntakeOnDesktop, ProcessesThatCannotOwnWindowsStayOutUnlessARuleForcesThem) {
    sim::WorldSpec world = sim::empty_world();
    sim::AppSpec helper = intake_app("com.example.helper", "Helper", {intake_window("Palette")});
    helper.activation_policy = macos::activation_policy::accessory;
    sim::AppSpec agent = intake_app("com.example.agent", "Agent", {intake_window("Agent window")});
    agent.activation_policy = macos::activation_policy::accessory;
    world.apps = {helper, agent};
    // The rule needs both its patterns to match: the title pattern accepts any text, so the bundle
    // identifier decides.
    IntakeEngine e(world, "[options]\n[windows.agent]\ntitle = \".*\"\nbundle_id = \"com.example.agent\"\nmanage = true\n");
    EXPECT_FALSE(e.process_named("Helper")) << "neither regular nor configured";
    ASSERT_TRUE(e.process_named("Agent")) << "forced by its rule";
}

// The launch takes 1 s of virtual time. The first look, after 300 ms, falls before it is over; the
// second, after 2.3 s in all, falls well behind it.
TEST(IntakeOnDesktop, ALaunchedApplicationIsWatchedUntilReadyAndItsWindowsFollow) {
    IntakeEngine e(sim::empty_world());
    sim::AppSpec mail = intake_app("com.example.mail", "Mail", {intake_window("Inbox")});
    mail.finished_launching = false;
    mail.finish_launching_after = 1.0;
    const macos::Pid pid = e.desktop.desktop->launch_app(mail);
    e.run_for(300ms);
    auto process = e.process_named("Mail");
    ASSERT_TRUE(process);
    EXPECT_TRUE(e.world().has<FreshMarker>(*process)) << "not ready yet";
    EXPECT_FALSE(e.window_titled("Inbox"));

    e.run_for(2s);
    EXPECT_FALSE(e.world().has<FreshMarker>(*process));
    // A timeout left on a settled process or application could still run out later and act on
    // something that is already in use, so it must go together with the fresh marker.
    EXPECT_FALSE(e.world().has<Timeout>(*process)) << "a settled process keeps no timeout";
    auto window = e.window_titled("Inbox");
    ASSERT_TRUE(window);
    auto application = e.parent_of(*window);
    ASSERT_TRUE(application);
    // Closes the chain from window to application to process, using the process entity found
    // before the launch was finished: the same entity is carried on, not replaced.
    EXPECT_EQ(e.parent_of(*application), process);
    EXPECT_FALSE(e.world().has<FreshMarker>(*application));
    EXPECT_FALSE(e.world().has<Timeout>(*application));

    // A second window opened later arrives through the window-created path.
    const macos::WindowId second = e.desktop.desktop->open_window(pid, {intake_window("Draft", 300, 200)});
    // An id of 0 means the desktop opened no window; going on would only blame the engine for a
    // missing "Draft".
    ASSERT_NE(second, 0u);
    e.run_for(100ms);
    auto draft = e.window_titled("Draft");
    ASSERT_TRUE(draft);
    EXPECT_EQ(e.parent_of(*draft), application);

    // Quitting takes the process, its application and its windows out.
    e.desktop.desktop->quit_app(pid);
    e.run_for(100ms);
    // The entities remembered from before the quit are asked directly. The windows are counted
    // instead, which covers both "Inbox" and "Draft".
    EXPECT_FALSE(e.world().is_alive(*process));
    EXPECT_FALSE(e.world().is_alive(*application));
    EXPECT_EQ(e.count_windows(), 0u);
}

// Two waits with different limits run side by side: 5 s for a process to become ready, 10 s for an
// application to show a window. The looks at 1 s, 6.5 s and 11.5 s fall before both limits,
// between them and after both.
TEST(IntakeOnDesktop, FreshStatesThatNeverSettleAreSetAsideWithTheirMessage) {
    testing_support::LogCapture log;
    // The message about the process is written at debug level, so the level must be lowered before
    // the engine runs; it goes back to info once the last frame has run.
    spdlog::set_level(spdlog::level::debug);
    IntakeEngine e(sim::empty_world());
    sim::AppSpec stuck = intake_app("com.example.stuck", "Stuck");
    stuck.finished_launching = false;  // never finishes
    e.desktop.desktop->launch_app(stuck);
    sim::AppSpec empty = intake_app("com.example.empty", "Empty");  // ready, but never shows a window
    e.desktop.desktop->launch_app(empty);
    e.run_for(1s);
    auto empty_process = e.process_named("Empty");
    ASSERT_TRUE(empty_process);
    ASSERT_TRUE(e.process_named("Stuck"));

    // Brings the time since the launches to 6.5 s, beyond the 5 s limit but short of the 10 s one.
    e.run_for(5500ms);
    const auto stuck_process = e.process_named("Stuck");
    ASSERT_TRUE(stuck_process) << "kept aside to be tried again";
    EXPECT_TRUE(e.world().has<StalledProcess>(*stuck_process)) << "5 s to become ready";
    EXPECT_FALSE(e.world().has<FreshMarker>(*stuck_process));
    // Stuck never became ready, so the one fresh application is that of Empty. Its entity is kept
    // here to be checked once the longer wait has run out.
    auto application = ecs::Query<Entity, Application, ecs::With<FreshMarker>>(e.world()).first();
    ASSERT_TRUE(application) << "the empty application still waits for a window";

    e.run_for(5s);
    // The query had two terms, so its result is a tuple with the entity first. Only the
    // application goes; the process it belonged to stays alive.
    EXPECT_FALSE(e.world().is_alive(std::get<0>(*application))) << "10 s to show a window";
    EXPECT_TRUE(e.world().is_alive(*empty_process));
    spdlog::set_level(spdlog::level::info);
    const auto lines = log.lines();
    // A count of exactly one shows that the message is written when the wait ends and not again on
    // each later frame.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "debug: Process 'Stuck' did not become ready in 5s."), 1);
    // Matched by its ending, because the beginning of this line is not what the test is about.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("did not become observable in 10s.") != l.npos; }),
              1);
}

TEST(IntakeOnDesktop, AProcessThatWasNotReadyInTimeIsTriedAgainWhenItComesToLife) {
    IntakeEngine e(sim::empty_world());
    sim::AppSpec late = intake_app("com.example.late", "Late", {intake_window("Notebook")});
    late.finished_launching = false;
    const macos::Pid pid = e.desktop.desktop->launch_app(late);
    // 6 s outlast the 5 s a fresh process is given, so the process is set aside by now.
    e.run_for(6s);
    const auto process = e.process_named("Late");
    ASSERT_TRUE(process);
    ASSERT_TRUE(e.world().has<StalledProcess>(*process));

    // Activated (after another application came forward) while still launching:
    // waited for again, then set aside again.
    e.desktop.desktop->launch_app(intake_app("com.example.other", "Other"));
    e.run_for(500ms);
    e.desktop.desktop->activate_app(pid);
    // The activation starts a new 5 s wait. After 1 s the process is fresh again; 5 s later, 6 s
    // after the activation, that wait has run out too.
    e.run_for(1s);
    EXPECT_TRUE(e.world().has<FreshMarker>(*process));
    e.run_for(5s);
    EXPECT_TRUE(e.world().has<StalledProcess>(*process));

    // It finishes launching at last: taken in, with its window tiled.
    e.desktop.desktop->finish_launching(pid);
    e.run_for(2s);
    const auto notebook = e.window_titled("Notebook");
    ASSERT_TRUE(notebook) << "managed after all";
    EXPECT_TRUE(e.strip_of(*notebook));
    EXPECT_FALSE(e.world().has<StalledProcess>(*process));
}

// Start-up gives up on a process whose application cannot be made, but only
// for start-up: it is waited for afterwards as a launched process is.
TEST(IntakeOnDesktop, AProcessStartUpGaveUpOnIsTakenInOnceItsApplicationCanBeMade) {
    sim::WorldSpec world = sim::empty_world();
    world.apps = {intake_app("com.example.slow", "Slow", {intake_window("Sheet")})};
    IntakeEngine e(world, "[options]\n", [](sim::SimDesktop& desktop) {
        // The failure is keyed by process id, which the desktop hands out itself, so the id is
        // looked up by name once the world exists. Other processes can still make their observers.
        for (const sim::SimProcess& process : desktop.snapshot().processes)
            if (process.name == "Slow") desktop.fail("AXObserverCreate:" + std::to_string(process.pid), -25204);
    });
    const auto process = e.process_named("Slow");
    // The process is in the model although its application could not be made; that entity is what
    // a later attempt starts from.
    ASSERT_TRUE(process);
    EXPECT_FALSE(e.window_titled("Sheet")) << "no application while observers cannot be made";

    e.desktop.desktop->clear_failures();
    // Longer than the 5 s wait of a fresh process, so the activation that follows also covers a
    // process that has been set aside. The test asks only that the window is in at the end, not
    // which step brought it in.
    e.run_for(6s);
    e.desktop.desktop->activate_app(e.world().get<BProcess>(*process)->process->pid());
    e.run_for(1s);
    const auto sheet = e.window_titled("Sheet");
    ASSERT_TRUE(sheet) << "taken in after start-up";
    EXPECT_TRUE(e.strip_of(*sheet));
}

// The two windows belong to one application and differ only in the minimized flag. The minimized
// one is still an entity in the model, marked with the reason it is not tiled, so it can be found
// again later.
TEST(IntakeOnDesktop, StartUpLeavesMinimizedWindowsOutOfTheStrip) {
    sim::WorldSpec world = sim::empty_world();
    sim::WindowSpec hidden = intake_window("Hidden");
    hidden.minimized = true;
    world.apps = {intake_app("com.example.notes", "Notes", {intake_window("Shown"), hidden})};
    IntakeEngine e(world);
    auto shown = e.window_titled("Shown");
    ASSERT_TRUE(shown);
    EXPECT_TRUE(e.strip_of(*shown));
    auto minimized = e.window_titled("Hidden");
    ASSERT_TRUE(minimized);
    EXPECT_FALSE(e.strip_of(*minimized));
    const Unmanaged* reason = e.world().get<Unmanaged>(*minimized);
    ASSERT_NE(reason, nullptr);
    EXPECT_EQ(reason->reason, Unmanaged::Minimized);
}

// The first focus's reshuffle keeps a strip at the top of the usable area; a
// strip still at the menu bar when start-up ends would move every window a
// second time, a moment after the first layout placed it.
TEST(IntakeOnDesktop, TheFirstLayoutPlacesEveryWindowAtTheHeightItKeeps) {
    IntakeEngine e(sim::default_world(), "[options]\npadding_top = 20\n");
    ecs::World& w = e.world();
    auto display = ecs::Query<Display, ecs::Maybe<DockPosition>, ecs::With<ActiveDisplayMarker>>(w).single();
    ASSERT_TRUE(display);
    const auto& [info, dock] = *display;
    // The expected height is computed from the display, its Dock and the configuration in use, so
    // the test fixes no pixel number.
    const std::int32_t top = manager::display::actual_display_bounds(
                                 info, dock ? std::optional(*dock) : std::nullopt, *w.resource<config::Config>())
                                 .min.y;
    // Guards the test itself: if the padding had no effect, both heights would be equal and a
    // strip left at the menu bar would pass unnoticed.
    ASSERT_GT(top, manager::display::frame_below_menu_bar(info).min.y) << "the padding lowers the usable top";

    // Right after the frame that ended start-up: nothing has glided yet.
    std::size_t placed = 0;
    for (auto [entity, strip, position] : ecs::Query<Entity, LayoutStrip, Position, ecs::With<ActiveWorkspaceMarker>>(w)) {
        const RepositionMarker* gliding = w.get<RepositionMarker>(entity);
        // With a reposition marker the strip is on its way and the marker holds the target;
        // without one its position is final. Either must be the usable top. The next check is
        // stricter and wants the strip to stand there already, so that no glide is left to do.
        EXPECT_EQ(gliding ? gliding->y : position.y, top) << "the strip's height";
        EXPECT_EQ(position.y, top) << "the strip starts at the usable top";
        for (Entity window : strip.all_windows()) {
            const RepositionMarker* target = w.get<RepositionMarker>(window);
            const Position* at = w.get<Position>(window);
            ASSERT_NE(at, nullptr);
            // A window may still be on its way at this point, so its target counts when it has
            // one.
            EXPECT_EQ(target ? target->y : at->y, top) << "window " << window.to_string();
            ++placed;
        }
    }
    // Without this, a world with no tiled windows would pass, since the loop would check nothing.
    EXPECT_GT(placed, 1u);
}

TEST(IntakeOnDesktop, FocusFollowsTheDesktopAndMovesTheMarkerOnce) {
    IntakeEngine e;
    // Asks the world anew at each call, so it shows the state after the latest frames. It returns
    // just the first match, which is why the count of markers is checked separately: a marker left
    // on the old window would otherwise go unseen.
    const auto focused = [&] { return ecs::Query<Entity, ecs::With<FocusedMarker>>(e.world()).first(); };
    auto ideas = e.window_titled("Ideas");
    ASSERT_TRUE(ideas);
    e.desktop.desktop->focus_window(e.world().get<model::Window>(*ideas)->window->id());
    e.run_for(100ms);
    EXPECT_EQ(focused(), ideas);
    EXPECT_EQ((intake_count<Entity, ecs::With<FocusedMarker>>(e.world())), 1u);

    // Bringing another application to the front focuses its focused window.
    auto terminal = e.window_titled("zsh — 80×24");
    ASSERT_TRUE(terminal);
    const macos::Pid pid = *e.world().get<model::Window>(*terminal)->window->pid();
    // Only the application is named here. The terminal window must get the marker because it is
    // the one its application has focused.
    e.desktop.desktop->activate_app(pid);
    e.run_for(100ms);
    EXPECT_EQ(focused(), terminal);
}

TEST(IntakeOnDesktop, ExtraVirtualRowsComeFromTheConfiguration) {
    // Pairs of configured rows and expected strips. Zero still gives one strip, since a Space
    // needs a row to show.
    for (auto [rows, strips] : std::vector<std::pair<int, std::size_t>>{{0, 1}, {1, 1}, {3, 3}}) {
        // The key stands above the table header: in TOML a key below it would belong to the
        // options table.
        IntakeEngine e(sim::empty_world(), "default_workspaces = " + std::to_string(rows) + "\n[options]\n");
        std::vector<std::uint32_t> indices;
        for (auto [entity, strip, position] : ecs::Query<Entity, LayoutStrip, Position>(e.world())) {
            indices.push_back(strip.virtual_index);
            // One row is shown; the others are parked and come back below the menu bar.
            const auto* parked = e.world().get<PreviousStripPosition>(entity);
            EXPECT_EQ(parked ? parked->position.y : position.y, 37) << "rows start below the menu bar";
            EXPECT_EQ(parked == nullptr, e.world().has<ActiveWorkspaceMarker>(entity));
        }
        // The query promises no order of rows. Sorted, the indices must read 0, 1, 2 with no gap
        // or double.
        std::sort(indices.begin(), indices.end());
        ASSERT_EQ(indices.size(), strips) << rows;
        for (std::size_t i = 0; i < indices.size(); ++i) EXPECT_EQ(indices[i], i);
    }
}

// With three rows a Space, each window starts in the first row of its own
// Space and nowhere else; the other rows start empty, and switching to the
// other Space shows its first row with its windows.
TEST(IntakeOnDesktop, WithThreeRowsEveryWindowStartsInTheFirstRowOfItsSpaceAlone) {
    // The engine is started by hand here, because two windows must be moved to the second Space,
    // and the configuration written, before start-up reads either.
    sim::WorldSpec world = sim::default_world();
    world.displays[0].spaces = 2;
    testing::DesktopFixture desktop(world);
    testing::DesktopFixture::write(desktop.toml, "default_workspaces = 3\n[options]\n");
    const sim::WorldSnapshot before = desktop.desktop->snapshot();
    const macos::DisplayId display = before.displays.at(0).id;
    const macos::SpaceId second = before.displays.at(0).spaces.at(1);
    for (const char* title : {"Ideas", "Travel"}) desktop.desktop->move_window_to_space(desktop.id_of(title), second);
    testing::EngineOnDesktop e(desktop);
    ecs::World& w = e.world();

    std::size_t windows = 0;
    for (auto [entity, window] : ecs::Query<Entity, Window>(w)) {
        const macos::SpaceId space = desktop.desktop->window(window->id())->space;
        // Collects all strips that hold the window instead of stopping at the first, so a window
        // placed in two rows is caught.
        std::vector<const LayoutStrip*> holding;
        for (const LayoutStrip& strip : ecs::Query<LayoutStrip>(w))
            if (strip.contains(entity)) holding.push_back(&strip);
        ASSERT_EQ(holding.size(), 1u) << window->id() << " is in one strip";
        EXPECT_EQ(holding[0]->id, space);
        EXPECT_EQ(holding[0]->virtual_index, 0u);
        ++windows;
    }
    EXPECT_EQ(windows, 7u) << "every window of the world";
    std::size_t rows = 0;
    for (const LayoutStrip& strip : ecs::Query<LayoutStrip>(w)) {
        ++rows;
        if (strip.virtual_index != 0) {
            EXPECT_TRUE(strip.columns().empty()) << "row " << strip.virtual_index;
        }
    }
    // Two Spaces with three rows each.
    EXPECT_EQ(rows, 6u);

    desktop.desktop->switch_space(display, second);
    // 30 steps of 16 ms, 480 ms in all, let the switch arrive and settle. Time moves before each
    // update so that the frame sees it.
    for (int i = 0; i < 30; ++i) {
        desktop.desktop->advance_time(16ms);
        e.app->update();
    }
    const auto in_use = ecs::Query<LayoutStrip, ecs::With<ActiveWorkspaceMarker>>(w).first();
    ASSERT_TRUE(in_use);
    EXPECT_EQ(in_use->id, second);
    EXPECT_EQ(in_use->virtual_index, 0u) << "the Space shows its first row";
    // The two windows moved at the beginning, "Ideas" and "Travel"; the other five stayed in the
    // first Space.
    EXPECT_EQ(in_use->all_windows().size(), 2u);
}

TEST(IntakeOnDesktop, EveryDisplayGetsAStripAndAFloatingLayerPerSpaceAndOneStripIsActive) {
    sim::WorldSpec world = sim::empty_world();
    world.displays[0].spaces = 3;
    sim::DisplaySpec second;
    // Placed directly to the right of the first display, so the strips of the two displays must
    // start at different x positions.
    second.bounds = macos::Rect{{1728, 0}, {1512, 982}};
    second.spaces = 3;
    world.displays.push_back(second);
    IntakeEngine e(world);
    ecs::World& w = e.world();
    EXPECT_EQ((intake_count<Entity, Display>(w)), 2u);
    EXPECT_EQ((intake_count<Entity, Display, ecs::With<ActiveDisplayMarker>>(w)), 1u);
    EXPECT_EQ((intake_count<Entity, FloatingLayer>(w)), 6u);
    // Two displays with three Spaces give six strips, each of them the selected row of its Space,
    // yet a single one is active across both displays.
    EXPECT_EQ((intake_count<Entity, LayoutStrip, ecs::With<ActiveWorkspaceMarker>>(w)), 1u);
    EXPECT_EQ((intake_count<Entity, LayoutStrip, ecs::With<SelectedVirtualMarker>>(w)), 6u)
        << "each Space has its selected row, the one in use included";
    std::vector<std::uint64_t> spaces;
    for (auto [strip, position, parent] : ecs::Query<LayoutStrip, Position, ecs::ChildOf>(w)) {
        spaces.push_back(strip.id);
        const Display* display = w.get<Display>(parent.parent);
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(position.x, display->bounds.min.x);
        EXPECT_EQ(position.y, 37) << "below the menu bar";
    }
    std::sort(spaces.begin(), spaces.end());
    // std::unique finds only neighbouring doubles, hence the sort before it. It returns the end of
    // the range when there are none.
    EXPECT_EQ(std::unique(spaces.begin(), spaces.end()), spaces.end()) << "one strip per Space";
    EXPECT_EQ(spaces.size(), 6u);
}

TEST(IntakeOnDesktop, LowPowerModeIsReadOnceAMinute) {
    IntakeEngine e(sim::empty_world());
    // Changed after start-up, so only a later reading can bring it into the resource. After 30 s
    // none has happened; after 61 s one must have.
    e.desktop.desktop->set_low_power_mode(true);
    e.run_for(30s);
    EXPECT_FALSE(e.world().resource<LowPowerMode>()->enabled);
    e.run_for(31s);
    EXPECT_TRUE(e.world().resource<LowPowerMode>()->enabled);
}

TEST(StripOrigin, StripsStartBelowTheMenuBarOrTheNotchWhicheverIsTaller) {
    struct Case {
        std::uint32_t measured;
        std::optional<std::uint32_t> override_height;
        std::uint32_t notch;
        std::int32_t y;
    };
    // The override replaces the measured height even when it is smaller, then the taller of that
    // and the notch is added to the display's top at 100. With 24 measured, an override of 20 and
    // a notch of 38, the notch wins and gives 138; with 37 measured, an override of 20 and no
    // notch the result is 120.
    for (const Case& c : std::vector<Case>{{24, std::nullopt, 0, 124},
                                           {24, 40, 0, 140},
                                           {37, 20, 0, 120},
                                           {24, 20, 38, 138},
                                           {40, std::nullopt, 38, 140}}) {
        const Display display{7, {{-1440, 100}, {0, 1000}}, c.measured, c.override_height, c.notch};
        EXPECT_EQ(strip_origin(display), (layout::Point{-1440, c.y})) << c.measured << " " << c.notch;
    }
}

}  // namespace
}  // namespace korvix_engine::intake
