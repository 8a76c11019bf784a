/*
 * Brings running and newly launched processes into the ECS world as process entities with
 * application children, then hands their windows over for spawning. Progress lives in markers on
 * the entities: ExistingMarker carries the start-up path, FreshMarker the path after it, and
 * StalledProcess a launch that took too long. At start-up, processes are gathered, given
 * applications and asked for windows before finish_setup reconciles the strips with the window
 * server and removes Initializing. Later, launch events create entities that are polled until
 * their application and windows appear. These changes are queued as commands, so a step cannot see
 * what it has itself just queued.
 */
#include "engine/ecs/intake/process_intake.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <unordered_set>
#include <utility>

#include "base/spdlog.h"
#include "ecs/fan_out.h"
#include "engine/ecs/arrange/layout_systems.h"
#include "engine/core/enhanced_ui_registry.h"
#include "engine/ecs/intake/window_params.h"
#include "engine/ecs/intake/window_placement.h"
#include "engine/ecs/intake/window_spawning.h"
#include "engine/ecs/model/entity_operations.h"
#include "engine/ecs/model/triggered_events.h"
#include "engine/manager/bruteforce_windows.h"
#include "engine/manager/process_os.h"

namespace korvix_engine::intake {

using namespace model;
namespace events = platform::events;

namespace process_intake_detail {

// Gives null when the platform has no handlers. A process that is made can still have PID 0, so
// both callers test for null first and for PID 0 next before they spawn an entity.
std::unique_ptr<manager::ProcessApi> make_process(const PlatformHandle& platform,
                                                  const events::ApplicationLaunched& launch) {
    if (!platform.handlers) return nullptr;
    return manager::ProcessOS::create(platform.handlers->ports(), launch.psn, launch.observer);
}

std::string psn_text(macos::Psn psn) { return fmt::format("{{ high: {}, low: {} }}", psn.high, psn.low); }

// How long a launched process has to become ready; then it is kept aside as stalled.
Timeout ready_timeout(const std::string& name) {
    Timeout timeout = Timeout::with_message(
        kProcessReadyTimeout, fmt::format("Process '{}' did not become ready in {}s.", name, kProcessReadyTimeout.count()));
    // Swapping FreshMarker for StalledProcess takes the process out of add_launched_process's
    // query but keeps the entity. A second launch report for the same PSN therefore still finds
    // it, and await_process_ready can put it back to waiting with a new Timeout.
    timeout.on_expiry = [](ecs::Commands& commands, Entity process) {
        commands.entity(process).try_remove<FreshMarker, Timeout>();
        commands.entity(process).try_insert(StalledProcess{});
    };
    return timeout;
}

// The first window of a column: its single window, or the first of its first entry.
std::optional<Entity> first_window_of(const layout::StripColumn& column) {
    std::optional<Entity> first;
    // The callback cannot stop the walk, so the optional keeps the first window and ignores those
    // after it. A column without windows gives nullopt.
    column.for_each_window([&](Entity w) {
        if (!first) first = w;
    });
    return first;
}

}  // namespace process_intake_detail

using namespace process_intake_detail;

bool forced_management(const config::Config& config, const manager::ProcessApi& process) {
    // A process without a bundle identifier is never forced, since the configuration is looked up
    // by that identifier.
    const auto bundle = process.bundle_identifier();
    return bundle && config.bundle_has_window_params(*bundle);
}

// ---- Start-up ---------------------------------------------------------------------

void gather_initial_processes(ecs::ResMut<EventReceiverHandle> receiver, ecs::Res<PlatformHandle> platform,
                              ecs::Res<ecs::TaskPool> pool, std::optional<ecs::Res<config::Config>> config, ecs::Query<ecs::Mut<Display>> displays,
                              ecs::MessageWriter<ecs::AppExit> exits, ecs::Commands commands) {
    // Receiving needs mutable access, and bypassing change detection keeps that from marking the
    // resource as changed.
    platform::EventReceiver& channel = receiver.bypass_change_detection().receiver;
    std::optional<config::Config> initial;
    std::vector<events::ApplicationLaunched> launches;
    // Start-up reads the channel within this one run until ProcessesLoaded or Exit arrives or the
    // channel closes. Launches are only collected here, because whether to admit them depends on a
    // configuration that may come later in the same stream.
    for (;;) {
        std::optional<platform::Event> event = channel.receive().value;
        if (!event) {
            spdlog::error("error reading initial processes: the event channel is closed");
            exits.write(ecs::AppExit::error());
            // Unlike the Exit case below, this leaves at once: the launches collected so far are
            // dropped and no configuration is inserted.
            return;
        }
        if (event->is<events::ProcessesLoaded>()) break;
        if (event->is<events::Exit>()) {
            // A stop asked for during start-up still stops the engine.
            exits.write(ecs::AppExit::success());
            // Only the loop ends here, so the processes reported before the stop are still
            // admitted below.
            break;
        }
        if (const auto* loaded = event->get_if<events::InitialConfig>()) {
            initial = loaded->config;
        } else if (const auto* launched = event->get_if<events::ApplicationLaunched>()) {
            launches.push_back(*launched);
        } else {
            spdlog::warn("Stray event during initial process gathering: {}", platform::to_debug_string(*event));
        }
    }

    // A configuration resource that already exists wins over the one from the event. The inserted
    // resource only appears once the commands are applied, so the rest of this run works from the
    // local copy.
    std::optional<config::Config> used = config ? std::optional<config::Config>(**config) : initial;
    if (!config && initial) commands.insert_resource(*initial);
    if (used) {
        const auto override_height = used->menubar_height();
        for (ecs::Mut<Display> display : displays) {
            // Stays empty when the configuration sets no height, which clears an override the
            // display may still carry.
            std::optional<std::uint32_t> wanted;
            if (override_height) wanted = *override_height;
            // The comparison reads through get() and the write goes through the arrow, so a
            // display whose override is already right is not marked as changed.
            if (display.get().menubar_height_override != wanted) display->menubar_height_override = wanted;
        }
    }

    // Each process answers for itself: they are asked side by side, and admitted
    // in the order they were reported, the last first. The policy's read brings
    // the bundle identifier the forced-management test needs.
    struct Admission {
        std::unique_ptr<manager::ProcessApi> process;
        bool forced = false;
        bool regular = false;
    };
    // Sized before the fan-out so that each task writes only its own slot and the vector never
    // reallocates under them. The index also keeps the order of the reports, whichever task ends
    // first.
    std::vector<Admission> admissions(launches.size());
    ecs::fan_out(&*pool, launches.size(), [&](std::size_t i) {
        Admission& a = admissions[i];
        a.process = make_process(*platform, launches[i]);
        // Both flags stay false for such a process, and the loop below drops it before it looks at
        // them.
        if (!a.process || a.process->pid() == 0) return;
        a.regular = a.process->is_regular();
        a.forced = used && forced_management(*used, *a.process);
    });
    for (auto it = admissions.rbegin(); it != admissions.rend(); ++it) {
        std::unique_ptr<manager::ProcessApi>& process = it->process;
        if (!process) continue;
        if (process->pid() == 0) {
            spdlog::debug("Skipping process with PID 0 (likely kernel_task).");
            continue;
        }
        // Tested before the regular case, so a process that is both forced and regular gets the
        // policy override too.
        if (it->forced) {
            spdlog::debug("Forcing management of existing process '{}' despite unobservable policy.",
                          process->name());
            process->set_policy_override(true);
        } else if (it->regular) {
            spdlog::debug("Adding existing process {}", process->name());
        } else {
            spdlog::debug("Existing application '{}' is not observable, ignoring it.", process->name());
            continue;
        }
        // ExistingMarker hands the process to add_existing_process and also holds finish_setup
        // back until it is gone. With launches A, B and C reported in that order, the entities are
        // spawned as C, B, A.
        commands.spawn(ExistingMarker{}, BProcess{std::move(process)});
    }
}

void add_existing_process(ecs::Res<WindowManager> window_manager, ecs::Res<ecs::TaskPool> pool,
                          ecs::Query<Entity, BProcess, ecs::With<ExistingMarker>> processes, ecs::Res<ecs::Time> time,
                          ecs::Local<FailingSince> failing, ecs::Commands commands) {
    // Without the window server interface nothing is touched: the markers stay, so the same
    // processes are found on the next run.
    if (processes.is_empty() || !window_manager->api) return;
    const ecs::Duration now = time->elapsed();
    // The map holds the time of the first failure for each process. Entries whose entity has left
    // the query are dropped, so the map does not grow with processes that ended or moved on.
    std::erase_if(failing->entities, [&](const auto& entry) { return !processes.contains(entry.first); });
    struct Made {
        Entity process;
        // Borrowed from the BProcess component, so it must not be kept beyond this run.
        const manager::ProcessApi* api = nullptr;
        // Has three states: empty when nothing was tried because the process pointer is null, an
        // error when making the application failed, or the application itself.
        std::optional<manager::EngineResult<std::unique_ptr<manager::ApplicationApi>>> application;
    };
    std::vector<Made> made;
    for (auto [entity, process] : processes) made.push_back(Made{entity, process.process.get(), std::nullopt});
    // Each application element and observer is a round trip of its own: made side by side.
    manager::WindowManagerApi& wm = *window_manager->api;
    ecs::fan_out(&*pool, made.size(), [&](std::size_t i) {
        if (made[i].api) made[i].application = wm.new_application(*made[i].api);
    });
    for (Made& m : made) {
        if (!m.application) continue;
        const std::string name = m.api->name();
        if (!*m.application) {
            spdlog::error("creating aplication from process '{}'", name);
            // Tried again next frame, but not for ever: start-up waits for every marker.
            const ecs::Duration since = failing->entities.try_emplace(m.process, now).first->second;
            if (now - since >= kStartupStepLimit) {
                // Start-up goes on without it; it is waited for as a launched process is.
                spdlog::warn("giving up on process '{}' at start-up: no application after {}s", name,
                             kStartupStepLimit.count());
                // Losing ExistingMarker lets finish_setup go ahead, while FreshMarker passes the
                // process to add_launched_process, which keeps trying until the new Timeout
                // expires.
                commands.entity(m.process).try_remove<ExistingMarker>();
                commands.entity(m.process).try_insert(FreshMarker{}, ready_timeout(name));
                failing->entities.erase(m.process);
            }
            continue;
        }
        failing->entities.erase(m.process);
        // The marker moves from the process to its new child within one batch of commands. If the
        // process lost it before the child had it, finish_setup could find no marker at all and
        // reconcile before this application's windows were listed.
        commands.spawn(Application{std::move(**m.application)}, ExistingMarker{}, ecs::ChildOf{m.process});
        commands.entity(m.process).try_remove<ExistingMarker>();
    }
}

void add_existing_application(ecs::Res<WindowManager> window_manager, ecs::Res<PlatformHandle> platform,
                              ecs::Res<ecs::TaskPool> pool, ecs::Res<config::Config> config,
                              ecs::Query<LayoutStrip> strips,
                              ecs::Query<Entity, ecs::Mut<Application>, ecs::With<ExistingMarker>> apps,
                              ecs::Commands commands) {
    // Waits for at least one strip as well, because the Spaces whose windows are asked for are
    // taken from the strips.
    if (strips.is_empty() || apps.is_empty() || !window_manager->api) return;
    std::vector<macos::SpaceId> spaces;
    for (const LayoutStrip& strip : strips) spaces.push_back(strip.id);
    const config::Config& configuration = *config;
    manager::WindowManagerApi& wm = *window_manager->api;

    struct Discovery {
        manager::ApplicationApi* application = nullptr;
        bool observed = false;
        std::optional<manager::EngineResult<manager::ApplicationWindows>> listed;
    };
    std::vector<Discovery> found;
    for (auto [entity, app] : apps) {
        // Removed before the outcome is known, so each application is asked once, and one that
        // cannot be observed or listed does not hold start-up back. From here on, finish_setup is
        // held by the new windows and by the searches spawned below.
        commands.entity(entity).try_remove<ExistingMarker>();
        found.push_back(Discovery{app.bypass_change_detection().application.get()});
    }
    // Each application answers for itself: they are asked side by side, and
    // each one's windows are taken as far as they can be before the model
    // decides on them: observed and read as listed, and, unless an entry of
    // theirs decides whether they float, asked whether they can be resized,
    // which their window rules will want to know.
    const ecs::TaskPool* workers = &*pool;
    ecs::fan_out(workers, found.size(), [&](std::size_t i) {
        Discovery& d = found[i];
        auto observed = d.application->observe();
        // An error and a plain false both count as not observed. Such an application leaves listed
        // empty, and both loops after the fan-out pass over it.
        d.observed = observed && *observed;
        // The menu-bar application's windows are never spawned.
        if (!d.observed || d.application->bundle_id() == std::optional<std::string>(kMenuBarAppBundleId)) return;
        d.listed = wm.existing_application_window_list(*d.application, spaces, configuration);
        if (!*d.listed) return;
        // The returned parameters are discarded: the call is made for the questions it puts to the
        // window, which are answered here on a worker instead of one by one later. Windows in full
        // screen are left out.
        for (const manager::ObservedWindow& listed : (*d.listed)->windows)
            if (!listed.state.full_screen) (void)window_params_for(*d.application, *listed.window, configuration);
    });

    // One hand-over in the order the applications were found: consumed from its
    // end, it spawns their windows as one hand-over per application would.
    SpawnWindows spawn;
    // Applications are walked backwards but the windows of each forwards. If A has a1 and a2 and B
    // has b1, the list becomes b1, a1, a2, and taking it from the end gives a2, a1, b1: all of A
    // before B, as with separate hand-overs.
    for (auto d = found.rbegin(); d != found.rend(); ++d) {
        if (!d->listed || !*d->listed) continue;
        for (manager::ObservedWindow& listed : (*d->listed)->windows) {
            // windows and states are parallel lists, so both must grow together for an index to
            // mean the same window in each.
            spawn.windows.push_back(std::move(listed.window));
            spawn.states.push_back(listed.state);
        }
    }
    if (!spawn.windows.empty()) commands.trigger(std::move(spawn));
    // A second pass over the same results: the listed windows have been moved out by now, but the
    // errors and the unresolved entries are still in place.
    for (Discovery& d : found) {
        if (!d.listed) continue;
        if (!*d.listed) {
            spdlog::warn("{}", d.listed->error().display());
            continue;
        }
        manager::ApplicationApi& application = *d.application;
        auto& unresolved = (*d.listed)->unresolved;
        if (unresolved.empty() || !platform->handlers) continue;
        spdlog::debug("{} has unresolved window on other desktops, bruteforcing them.",
                      manager::display_name(application));
        macos::Ports& ports = platform->handlers->ports();
        // The task outlives this run, so it owns copies of the PID, configuration and bundle
        // identifier and takes the unresolved entries by move. Only the ports are held by
        // reference, so the platform handlers must stay alive until the task ends.
        auto task = pool->spawn([&ports, pid = application.pid(), unresolved = std::move(unresolved),
                                    configuration, bundle = application.bundle_id()]() mutable {
            return manager::bruteforce_windows(ports, pid, std::move(unresolved), configuration, std::move(bundle));
        });
        // The search bounds itself; the Timeout is there so start-up can never hang on one.
        commands.spawn(BruteforceWindows{std::move(task)},
                       Timeout::with_message(kStartupStepLimit,
                                             fmt::format("window search for {} did not finish in {}s.",
                                                         manager::display_name(application),
                                                         kStartupStepLimit.count())));
    }
}

namespace process_intake_detail {

// One row of a Space as start-up finds it.
struct SpaceRow {
    Entity strip;
    std::uint32_t virtual_index = 0;
    bool in_use = false;
    bool selected = false;
};

// The row of a Space that takes the Space's windows at start-up: the one it
// shows (in use, else selected), else its first.
bool shown_before(const SpaceRow& a, const SpaceRow& b) {
    // Each test decides only when the two rows differ in it. A plain row 0, a selected row 1 and a
    // row 2 in use therefore sort as 2, 1, 0, and the Space's unplaced windows go to row 2.
    if (a.in_use != b.in_use) return a.in_use;
    if (a.selected != b.selected) return a.selected;
    return a.virtual_index < b.virtual_index;
}

}  // namespace process_intake_detail

// Passes a series of gates before it touches a strip: the window server interface is there, no
// ExistingMarker is left, no new windows are pending and no search is open. Each early return
// leaves Initializing in place, so start-up is not over until a run gets through to the end.
void finish_setup(ecs::Res<WindowManager> window_manager, ecs::Query<Entity, ecs::With<ExistingMarker>> existing,
                  ecs::Query<Entity, ecs::Mut<BruteforceWindows>> searches, IntakeWindows windows,
                  IntakeStrips strips, IntakeDisplays displays, ecs::Res<config::Config> config,
                  ecs::Query<Application> applications, NewWindows new_windows, ecs::Commands commands) {
    spdlog::debug("finish_setup");
    // Without the window server nothing can be reconciled: start-up waits for it.
    if (!window_manager->api) return;
    if (!existing.is_empty()) return;
    // Windows that came in this frame are first seen by the placement group
    // while start-up still runs (it leaves them to this reconciliation).
    if (!new_windows.is_empty()) return;
    if (!searches.is_empty()) {
        for (auto [entity, search] : searches) {
            auto found = search.bypass_change_detection().task.poll();
            // An empty result means the task is still running, which is different from a finished
            // search that found no windows: that one is despawned without a hand-over.
            if (!found) continue;
            if (!found->empty()) commands.trigger(SpawnWindows{std::move(*found)});
            commands.entity(entity).try_despawn();
        }
        // Returns even when the last search has just finished, because its windows and the despawn
        // are only queued. The reconciliation must wait for a run that can see those windows as
        // entities.
        return;
    }
    struct Known {
        Entity entity;
        manager::WindowApi* window = nullptr;
        bool managed = false;  // still in the strips' care (no Unmanaged)
        const FullscreenSeen* full_screen = nullptr;
    };
    std::unordered_map<macos::WindowId, Known> by_id;
    // Unmanaged windows are recorded too: the strips skip them below, but the focus fallback at
    // the end may still pick one.
    for (auto [entity, window, unmanaged, seen] : windows)
        if (window.window) by_id[window->id()] = Known{entity, window.window.get(), unmanaged == nullptr, seen};
    spdlog::info("Initialization: found {} windows.", windows.count());

    bool focus_chosen = false;
    // A window found minimized when it was spawned is out of the strips' care
    // already (Unmanaged), so it counts as absent below; one minimized since
    // then was reported and handled as that happened.
    manager::WindowManagerApi* wm = window_manager->api.get();
    // The rows of a Space share its windows: each window goes to one row.
    std::map<std::uint64_t, std::vector<SpaceRow>> spaces;
    for (auto [strip_entity, strip_ref, active, selected, strip_position, parent, vertical, fixed] : strips) {
        // A strip starts below the menu bar, and the first focus's reshuffle puts
        // it at the top of the usable area: it starts there instead, so that the
        // first layout places every window where it stays.
        if (vertical == nullptr && fixed == nullptr) {
            if (auto usable = arrange::strip_usable_rect(parent, displays, *config)) {
                // Only y changes, so a horizontal offset survives: a strip at (-200, 0) in an area
                // whose top is 25 goes to (-200, 25). Strips with the vertical or fixed component
                // keep their position.
                const Position at = strip_position.get();
                strip_position.set_if_neq(Position{at.x, usable->min.y});
            }
        }
        const LayoutStrip& strip = strip_ref.get();
        spaces[strip.id].push_back(SpaceRow{strip_entity, strip.virtual_index, active != nullptr, selected != nullptr});
    }
    for (auto& [space, rows] : spaces) {
        // The sort puts the row that takes unplaced windows at the front, and rows.front() below
        // relies on that.
        std::stable_sort(rows.begin(), rows.end(), shown_before);
        for (const SpaceRow& row : rows)
            spdlog::debug("space {}: before refresh {}", space, std::get<1>(*strips.get(row.strip)).get().all_windows().size());
        auto ids = wm->windows_in_space(space);
        if (!ids) {
            spdlog::warn("failed to get windows on workspace {}: {}", space, ids.error().display());
            // Without a list from the window server, absent windows cannot be told from present
            // ones, so the rows of this Space keep what they have.
            continue;
        }
        // Holds windows in the order the window server lists them. Those that are unknown,
        // unmanaged or in full screen are left out, and the next loop therefore removes them from
        // any row that has them.
        std::vector<Entity> present;
        for (const macos::WindowId id : *ids) {
            auto found = by_id.find(id);
            if (found == by_id.end() || !found->second.managed) continue;
            const Known& known = found->second;
            if (in_full_screen(*known.window, known.full_screen)) continue;
            present.push_back(known.entity);
        }
        const std::unordered_set<Entity> keep(present.begin(), present.end());
        std::unordered_set<Entity> placed;
        // Windows already in a row stay in that row. With rows [1, 2] and [3] and a server list of
        // 2, 3, 4, window 1 is removed, 2 and 3 stay where they are, and 4 is left for the first
        // row.
        for (const SpaceRow& row : rows) {
            ecs::Mut<LayoutStrip> strip_ref = std::get<1>(*strips.get(row.strip));
            // The edits are made on a copy and written back with set_if_neq, so a row that comes
            // out the same is not marked as changed.
            LayoutStrip updated = strip_ref.get();
            for (Entity window : updated.all_windows()) {
                if (keep.contains(window)) {
                    placed.insert(window);
                } else {
                    updated.remove_window(window);
                }
            }
            strip_ref.set_if_neq(std::move(updated));
        }
        // Fetched again after the loop, so the copy includes the removals just made in this row.
        // An older copy would bring the removed windows back.
        ecs::Mut<LayoutStrip> home = std::get<1>(*strips.get(rows.front().strip));
        LayoutStrip updated = home.get();
        for (Entity window : present)
            if (placed.insert(window).second) updated.append_window(window);
        home.set_if_neq(std::move(updated));
        for (const SpaceRow& row : rows)
            spdlog::debug("space {}: after refresh {}", space, std::get<1>(*strips.get(row.strip)).get().all_windows().size());
    }
    for (auto [strip_entity, strip_ref, active, selected, strip_position, parent, vertical, fixed] : strips) {
        // The strips were written directly and not through commands, so this already sees the
        // reconciled columns. A strip without columns offers no window to focus.
        if (!active || strip_ref.get().columns().empty()) continue;
        if (auto first = first_window_of(strip_ref.get().columns().front())) {
            focus_entity(commands, *first, true);
            focus_chosen = true;
        }
    }

    if (!focus_chosen) {
        // Used when no active strip had a window to focus. Only the first frontmost application is
        // asked: the loop ends there even if it names no focused window or one that is not in the
        // model.
        for (const Application& app : applications) {
            if (!app.application || !app->is_frontmost()) continue;
            if (auto id = app->focused_window_id()) {
                if (auto found = by_id.find(*id); found != by_id.end())
                    commands.entity(found->second.entity).try_insert(FocusedMarker{});
            }
            break;
        }
    }
    // Ends start-up. The trigger is queued after the removal, so the two must stay in this order
    // for session restore to come when Initializing is gone.
    commands.remove_resource<Initializing>();
    commands.trigger(SessionRestoreTrigger{});
}

// ---- After start-up ---------------------------------------------------------------

void await_process_ready(ecs::MessageReader<platform::Event> events, ecs::Res<PlatformHandle> platform,
                         ecs::Query<Entity, BProcess, ecs::Maybe<StalledProcess>> processes, ecs::Commands commands) {
    using namespace process_intake_detail;
    // Stalled processes count as known too, so a repeated launch report does not create a second
    // entity for one of them.
    auto known = [&](macos::Psn psn) {
        for (auto [entity, process, stalled] : processes)
            if (process.process && process->psn() == psn) return true;
        return false;
    };
    // A stalled process is waited for again when its application shows signs of life.
    std::vector<Entity> retried;
    auto retry = [&](const std::function<bool(const manager::ProcessApi&)>& matches) {
        for (auto [entity, process, stalled] : processes) {
            if (stalled == nullptr || !process.process || !matches(*process.process)) continue;
            // StalledProcess is still visible to the query until the commands are applied. Without
            // this list, several signs of life in one batch would queue the same retry again and
            // again.
            if (std::find(retried.begin(), retried.end(), entity) != retried.end()) continue;
            retried.push_back(entity);
            spdlog::debug("Waiting again for process '{}' to become ready.", process->name());
            commands.entity(entity).try_remove<StalledProcess>();
            commands.entity(entity).try_insert(FreshMarker{}, ready_timeout(process->name()));
        }
    };
    auto by_pid = [&](macos::Pid pid) { retry([pid](const manager::ProcessApi& p) { return p.pid() == pid; }); };
    auto by_psn = [&](macos::Psn psn) { retry([psn](const manager::ProcessApi& p) { return p.psn() == psn; }); };
    std::vector<macos::Psn> spawned_now;  // two launches of one process in one batch give one entity
    for (const platform::Event& event : events.read()) {
        if (const auto* activated = event.get_if<events::ApplicationActivated>()) by_pid(activated->pid);
        if (const auto* shown = event.get_if<events::ApplicationVisible>()) by_pid(shown->pid);
        if (const auto* front = event.get_if<events::ApplicationFrontSwitched>()) by_psn(front->psn);
        if (const auto* created = event.get_if<events::WindowCreated>()) by_pid(created->element.pid);
        if (const auto* launched = event.get_if<events::ApplicationLaunched>()) {
            // Comes before the known test, which skips the rest for a process that has an entity:
            // a stalled one must get its retry first.
            by_psn(launched->psn);
            if (known(launched->psn) ||
                std::find(spawned_now.begin(), spawned_now.end(), launched->psn) != spawned_now.end())
                continue;
            auto process = make_process(*platform, *launched);
            if (!process) continue;
            if (process->pid() == 0) {
                spdlog::debug("Skipping process with PID 0 (likely kernel_task).");
                continue;
            }
            spawned_now.push_back(launched->psn);
            // Made in its own statement because it reads the name, and the spawn call below moves
            // the process away.
            Timeout timeout = ready_timeout(process->name());
            commands.spawn(FreshMarker{}, std::move(timeout), BProcess{std::move(process)});
        } else if (const auto* terminated = event.get_if<events::ApplicationTerminated>()) {
            // Every entity of that process goes, should a twin have slipped in.
            for (auto [entity, process, stalled] : processes) {
                if (!process.process || !(process->psn() == terminated->psn)) continue;
                // The state is kept under the PID, which the system can later give to a different
                // process, so it must go with this one.
                core::forget_enhanced_ui_state(process->pid());
                commands.entity(entity).try_despawn();
            }
        }
    }
}

// Polls the launched processes. One that is not ready keeps FreshMarker and is asked again on the
// next run, until its application appears or the Timeout takes the marker away.
void add_launched_process(
    ecs::Res<WindowManager> window_manager, ecs::Res<config::Config> config,
    ecs::Query<Entity, ecs::Mut<BProcess>, ecs::Maybe<ecs::Children>, ecs::With<FreshMarker>> processes,
    ecs::Query<Entity, ecs::With<Application>> applications, ecs::Commands commands) {
    if (processes.is_empty() || !window_manager->api) return;
    std::vector<macos::Psn> handled;
    for (auto [entity, process_ref, children] : processes) {
        manager::ProcessApi& process = *process_ref.bypass_change_detection().process;
        const macos::Psn psn = process.psn();
        // Entities that share a PSN are served once per run, so twins do not each get an
        // application in the same pass.
        if (std::find(handled.begin(), handled.end(), psn) != handled.end()) continue;
        handled.push_back(psn);
        if (forced_management(*config, process)) {
            spdlog::debug("Forcing management of launched process '{}' despite unobservable policy.",
                          process.name());
            process.set_policy_override(true);
        }
        if (!process.ready()) continue;
        const bool has_application =
            children && std::any_of(children->begin(), children->end(),
                                    [&](Entity child) { return applications.contains(child); });
        if (has_application) {
            // This is how a process normally leaves the polling: one run spawns the application as
            // its child, and a later run finds that child and drops the marker instead of making a
            // second application.
            commands.entity(entity).try_remove<FreshMarker>();
            continue;
        }
        auto made = window_manager->api->new_application(process);
        if (!made) {
            spdlog::error("creating aplication from process '{}'", process.name());
            return;
        }
        std::unique_ptr<manager::ApplicationApi> application = std::move(*made);
        auto observed = application->observe();
        if (!observed || !*observed) {
            spdlog::debug("failed to register some observers {}", process.name());
            // The application is destroyed at the end of this pass and the process keeps
            // FreshMarker, so the next run makes a new one and tries to observe it again.
            continue;
        }
        // Built before the spawn because it reads the application's name, and the application is
        // moved into its component there.
        std::string message = fmt::format("{} did not become observable in {}s.", manager::display_name(*application),
                                          kApplicationObservableTimeout.count());
        commands.spawn(Application{std::move(application)}, FreshMarker{},
                       Timeout::with_message(kApplicationObservableTimeout, std::move(message)),
                       ecs::ChildOf{entity});
    }
}

// Asks each fresh application for its windows until there is something to show. FreshMarker goes
// when the list holds windows new to the model or when the application already has window
// children; otherwise it stays and the next run asks again.
void promote_fresh_applications(
    ecs::Res<config::Config> config,
    ecs::Query<Entity, Application, ecs::Maybe<ecs::Children>, ecs::With<FreshMarker>> applications,
    ecs::Query<model::Window> windows, ecs::Commands commands) {
    if (applications.is_empty()) return;
    // Collected over the windows of all applications, so a window that is already in the model is
    // not handed over a second time.
    std::unordered_set<macos::WindowId> known;
    for (const model::Window& window : windows)
        if (window.window) known.insert(window->id());
    const config::Config& configuration = *config;
    for (auto [entity, app, children] : applications) {
        if (!app.application) continue;
        WindowList listed = app->window_list(configuration);
        // Null entries go as well, so what is left is exactly what has to be spawned, and an empty
        // list means that nothing new was found.
        std::erase_if(listed, [&](const auto& window) { return !window || known.contains(window->id()); });
        const bool has_windows = children && std::any_of(children->begin(), children->end(),
                                                         [&](Entity child) { return windows.contains(child); });
        if (!listed.empty()) {
            commands.entity(entity).try_remove<FreshMarker>();
            spdlog::debug("spawn! (polling path found {} new windows for {})", listed.size(), entity.to_string());
            commands.trigger(SpawnWindows{std::move(listed)});
        } else if (has_windows) {
            spdlog::debug("removing FreshMarker from {}: windows already created via AXCreated", entity.to_string());
            commands.entity(entity).try_remove<FreshMarker>();
        }
    }
}

}  // namespace korvix_engine::intake
