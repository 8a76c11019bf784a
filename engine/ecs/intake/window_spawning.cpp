/*
 * Turns windows reported by the platform into entities of the model. A creation event, or a focus
 * event for an id the model does not hold, leads to a SpawnWindows trigger carrying the window.
 * Its handler filters the windows on its own thread, asks their applications for state in
 * parallel, and then queues the entities and a WindowSpawned event for each. World changes go
 * through commands, so a window found in one run is not yet visible to that run's queries.
 */
#include "engine/ecs/intake/window_spawning.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/spdlog.h"
#include "ecs/fan_out.h"
#include "ecs/hierarchy.h"
#include "engine/ecs/session/session_restore.h"
#include "engine/manager/window_os.h"
#include "engine/platform/engine_result.h"

namespace korvix_engine::intake {

using namespace model;
namespace events = platform::events;

namespace window_spawning_detail {

// For log lines, where a text that cannot be read may simply be blank.
std::string text_or_empty(const manager::EngineResult<std::string>& text) { return text ? *text : std::string(); }

// The display whose frame holds the point; the active display when none does.
const Display* display_for(const SpawnDisplays& displays, layout::Point centre) {
    // The first marked display is remembered while the frames are searched. With neither a hit nor
    // a marked display the result is null, which callers must handle.
    const Display* active = nullptr;
    for (auto [display, marker] : displays) {
        if (marker && active == nullptr) active = &display;
        // Right and bottom edges are exclusive, so neighbouring displays do not both claim a
        // point: with frames 0 to 1920 and 1920 to 3840, x = 1920 belongs to the second.
        const auto& b = display.bounds;
        if (centre.x >= b.min.x && centre.x < b.max.x && centre.y >= b.min.y && centre.y < b.max.y) return &display;
    }
    return active;
}

}  // namespace window_spawning_detail

using namespace window_spawning_detail;

void window_creation_event(ecs::MessageReader<platform::Event> events,
                           ecs::Res<PlatformHandle> platform, ecs::Commands commands) {
    spdlog::debug("window_creation_event");
    for (const platform::Event& event : events.read()) {
        const auto* created = event.get_if<events::WindowCreated>();
        if (created == nullptr || !platform->handlers) continue;
        // Building the window can fail, and such an element is logged and passed over without
        // stopping the remaining events.
        auto window = manager::windows::WindowOS::new_window(platform->handlers->ports(), created->element);
        if (!window) {
            spdlog::trace("not adding window {:#x}: {}", created->element.address(), window.error().display());
            continue;
        }
        // Each window gets a trigger of its own, with no prepared state, so the handler registers
        // its notifications and reads its frame.
        SpawnWindows spawn;
        spawn.windows.push_back(std::move(*window));
        commands.trigger(std::move(spawn));
    }
}

void spawn_window_trigger(ecs::Trigger<SpawnWindows> trigger, ecs::Query<model::Window> windows,
                          ecs::Query<Entity, Application> applications, SpawnDisplays displays,
                          std::optional<ecs::Res<Initializing>> initializing,
                          std::optional<ecs::Res<session::SessionRestore>> restoring,
                          ecs::Res<ecs::TaskPool> pool, ecs::Commands commands) {
    spdlog::debug("spawn_window_trigger");
    // Exactly one display must be active; with none or several, nothing in the list is spawned.
    std::size_t active_displays = 0;
    for (auto [display, marker] : displays) active_displays += marker ? 1 : 0;
    if (active_displays != 1) return;

    // Ids already in the model. Accepted windows are added as they come, so the same set also
    // stops duplicates within one list.
    std::unordered_set<macos::WindowId> known;
    for (const model::Window& window : windows)
        if (window.window) known.insert(window->id());

    // Checked one by one in the list's order (from its end), on this thread.
    struct Accepted {
        std::unique_ptr<manager::WindowApi> window;
        Entity owner;
        // Borrowed from the owner's Application component and used until the entities are queued
        // at the end.
        manager::ApplicationApi* application = nullptr;
        // Still empty after the parallel step when the read failed, which keeps the window from
        // being spawned.
        std::optional<manager::WindowSnapshot> state;
        bool observed = false;  // observed and read before it was handed over
        // For WindowSpawned: mostly kept from the window's admission, but a text
        // not read then is a round trip, so they are asked beside the frame.
        std::optional<std::string> title, role, subrole;
    };
    std::vector<Accepted> accepted;
    auto& list = trigger->windows;
    auto& states = trigger->states;
    // States pair with windows by index. A shorter list is filled up with empty states, so three
    // windows with no states get three reads of their own.
    states.resize(list.size());
    while (!list.empty()) {
        // Both lists are popped from the back in step, which keeps each window with its state. A
        // list A, B, C is accepted as C, B, A, and of two windows with one id the later in the
        // list wins.
        std::unique_ptr<manager::WindowApi> window = std::move(list.back());
        list.pop_back();
        const std::optional<manager::WindowSnapshot> prepared = states.back();
        states.pop_back();
        if (!window) continue;
        const macos::WindowId id = window->id();
        if (known.contains(id)) continue;
        auto pid = window->pid();
        // Without a process id the owner cannot be found, and an entity needs its application as
        // parent.
        if (!pid) {
            spdlog::trace("Unable to get window pid for {}", id);
            continue;
        }
        std::optional<Entity> owner;
        const Application* application = nullptr;
        for (auto [entity, app] : applications) {
            if (app.application && app->pid() == *pid) {
                owner = entity;
                application = &app;
                break;
            }
        }
        if (!owner) {
            spdlog::trace("unable to find application with pid {}.", *pid);
            continue;
        }
        if (application->application->bundle_id() == std::optional<std::string>(kMenuBarAppBundleId))
            continue;
        // The level is tested first because reading these texts may cost round trips to the
        // application.
        if (spdlog::should_log(spdlog::level::debug))
            spdlog::debug("created {} title: {} role: {} subrole: {} element: {:#x}", id,
                          text_or_empty(window->title()), text_or_empty(window->role()),
                          text_or_empty(window->subrole()), window->element().address());
        // Added once every check has passed, so a refused window does not block another with the
        // same id.
        known.insert(id);
        // A prepared state means the window was observed and read beforehand, so the parallel step
        // skips both for it.
        accepted.push_back(Accepted{std::move(window), *owner, application->application.get(), prepared,
                                    prepared.has_value()});
    }

    // Registering a window's notifications and reading its frame are round trips
    // to its application: the applications are asked side by side, each one's
    // windows in order. The read follows the registration, so whatever changes
    // after it arrives as a notification; it also answers, once, whether the
    // window is minimized or in full screen.
    std::vector<std::vector<std::size_t>> by_application;
    {
        // Maps an owner to its slot in by_application. Owners A, B, A give the groups {0, 2} and
        // {1}.
        std::unordered_map<Entity, std::size_t> group_of;
        for (std::size_t i = 0; i < accepted.size(); ++i) {
            // The current group count is offered as the slot and is stored only for a new owner,
            // whose group is then appended at just that index.
            auto [group, fresh] = group_of.try_emplace(accepted[i].owner, by_application.size());
            if (fresh) by_application.emplace_back();
            by_application[group->second].push_back(i);
        }
    }
    // Each accepted index is in one group, so the tasks write to separate entries and need no
    // lock. The vector must not grow meanwhile, and the loop after this relies on every group
    // being finished when the call returns.
    ecs::fan_out(&*pool, by_application.size(), [&](std::size_t group) {
        for (std::size_t i : by_application[group]) {
            Accepted& a = accepted[i];
            if (!a.observed) {
                // A failed registration is only logged; the window is still read and can still be
                // spawned.
                if (!a.application->observe_window(*a.window))
                    spdlog::warn("Error observing window {}.", a.window->id());
                auto state = a.window->read_snapshot();
                if (!state) {
                    spdlog::error("{}", state.error().display());
                    // Leaves the state empty and skips the texts of this window, then goes on with
                    // the next one of the same application.
                    continue;
                }
                a.state = *state;
            }
            // Asked for prepared windows too. A text that cannot be read is announced as absent.
            a.title = platform::value_if_ok(a.window->title());
            a.role = platform::value_if_ok(a.window->role());
            a.subrole = platform::value_if_ok(a.window->subrole());
        }
    });

    for (Accepted& a : accepted) {
        if (!a.state) continue;
        const layout::Rect& frame = a.state->frame;
        // Built before the spawn below, which moves the window out of the entry whose id is read
        // here.
        events::WindowSpawned announced{a.window->id(),
                                        a.application->pid(),
                                        a.application->name(),
                                        a.application->bundle_id().value_or(""),
                                        std::move(a.title),
                                        std::move(a.role),
                                        std::move(a.subrole),
                                        {{double(frame.min.x), double(frame.min.y)},
                                         {double(layout::width_of(frame)), double(layout::height_of(frame))}},
                                        false,
                                        true};
        const std::int32_t width = layout::width_of(frame);
        // The centre decides the display, so a window across two displays counts for the one
        // holding its middle. Halves are cut to whole points: x 100 and width 801 give 500.
        const layout::Point centre{frame.min.x + width / 2, frame.min.y + layout::height_of(frame) / 2};
        const Display* display = display_for(displays, centre);
        const std::int32_t display_width = display ? layout::width_of(display->bounds) : 0;
        // The share of the display's full width, so 960 on a display of 1920 gives 0.5. Without a
        // display, or with one of no width, it is 0.
        const double ratio = display_width > 0 ? double(width) / double(display_width) : 0.0;
        // The frame, the ratio and the full-screen answer all come from the one snapshot.
        // FullscreenSeen lets later systems use that answer without asking the application again.
        auto spawned = commands.spawn(Position{frame.min.x, frame.min.y}, Bounds{width, layout::height_of(frame)},
                                      WidthRatio{ratio}, model::Window{std::move(a.window)}, LayoutPosition{},
                                      ecs::ChildOf{a.owner}, FullscreenSeen{a.state->full_screen});
        // At start-up a minimized window leaves the strips' care before they are reconciled.
        if (initializing && a.state->minimized) spawned.try_insert(Unmanaged{Unmanaged::Minimized});
        // Queued after the spawn, so the entity's creation comes ahead of its announcement in the
        // command order.
        commands.trigger(RequeueEvent{platform::Event(std::move(announced))});
    }
    // Windows that arrive during the restore's grace period may belong to the saved session.
    if (!initializing && restoring) commands.trigger(SessionRestoreTrigger{});
}

void resolve_unknown_focus(ecs::MessageReader<platform::Event> events, ecs::Local<UnmanageableIds> unmanageable,
                           ecs::Res<config::Config> config, ecs::Query<model::Window> windows,
                           ecs::Query<Application> applications, ecs::Commands commands) {
    // Kept between runs, so an id that could not be resolved does not cause a new search at each
    // focus event. Past the limit the whole set is dropped, and those ids may be searched for once
    // more.
    auto& ids = unmanageable->ids;
    if (ids.size() > kUnmanageableLimit) ids.clear();
    std::optional<std::unordered_set<macos::WindowId>> known;
    const config::Config& configuration = *config;
    for (const platform::Event& event : events.read()) {
        const auto* focused = event.get_if<events::WindowFocused>();
        if (focused == nullptr) continue;
        const std::int32_t wanted = focused->window_id;
        // The known ids are gathered at the first focus event, so runs without one do not walk the
        // windows.
        if (!known) {
            known.emplace();
            for (const model::Window& window : windows)
                if (window.window) known->insert(window->id());
        }
        if (known->contains(macos::WindowId(wanted)) || ids.contains(wanted)) continue;
        spdlog::trace("Focus event for unknown window id {}; attempting on-the-fly discovery.", wanted);
        // Frontmost applications come first, as the likeliest owners of a focused window; the
        // second loop adds the rest, so a window of a background application can still be found.
        std::vector<const Application*> order;
        for (const Application& app : applications)
            if (app.application && app->is_frontmost()) order.push_back(&app);
        for (const Application& app : applications)
            if (app.application && !app->is_frontmost()) order.push_back(&app);
        bool found = false;
        for (const Application* app : order) {
            // The application's focused window is tried first, and its full list is scanned only
            // when that is missing or has another id.
            auto window = app->application->focused_window(configuration);
            const char* via = "focused_window";
            if (!window || window->id() != macos::WindowId(wanted)) {
                // Cleared so that a scan without a hit leaves nothing, instead of the window with
                // the wrong id.
                window = nullptr;
                via = "window_list scan";
                for (auto& listed : app->application->window_list(configuration))
                    if (listed && listed->id() == macos::WindowId(wanted)) {
                        window = std::move(listed);
                        break;
                    }
            }
            if (!window) continue;
            spdlog::debug("Discovered unknown focused window {} via {}.", wanted, via);
            SpawnWindows spawn;
            spawn.windows.push_back(std::move(window));
            commands.trigger(std::move(spawn));
            found = true;
            break;
        }
        if (found) {
            // The spawn is only queued, so the id is noted here; otherwise a second focus event
            // for it in this run would trigger another spawn.
            known->insert(macos::WindowId(wanted));
            continue;
        }
        spdlog::trace("Failed to discover manageable window for focused ID {}; caching as unmanageable.", wanted);
        // Reached after every listed application was asked without success. Later focus events for
        // this id are skipped until the set is cleared.
        ids.insert(wanted);
    }
}

}  // namespace korvix_engine::intake
