#include "engine/ecs/service/housekeeping.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/spdlog.h"
#include "engine/ecs/session/window_restore.h"
#include "engine/manager/window_frame.h"
#include "engine/ecs/service/service_state.h"

namespace korvix_engine::service {

namespace {

using namespace model;

template <class Q>
bool any_changed(const Q& query) {
    return !query.is_empty();
}

// An empty rectangle is no frame a window can be put back to.
bool is_known(const layout::Rect& frame) { return layout::width_of(frame) > 0 && layout::height_of(frame) > 0; }

// For each resized window some strip holds: whether a fixed-layout strip
// (FixedProjection) holds it; a window in no strip is left out. One pass over
// the strips, however many windows changed.
std::unordered_map<Entity, bool> strips_holding(StripsQuery& strips, ResizedWindows& resized) {
    std::unordered_set<Entity> wanted;
    for (auto [entity, window, bounds] : resized) wanted.insert(entity);
    std::unordered_map<Entity, bool> held_by_fixed;
    for (auto [strip, projection] : strips) {
        const bool fixed = projection != nullptr;
        for (const layout::StripColumn& column : strip.columns())
            column.for_each_window([&](Entity w) {
                if (wanted.contains(w)) held_by_fixed[w] = held_by_fixed[w] || fixed;
            });
    }
    return held_by_fixed;
}

// The size a window keeps: the one a resize read back when no size was written
// since (the engine's own moves since leave it as it was), else a read of its own.
manager::EngineResult<layout::Size> actual_size(manager::WindowApi& window) {
    if (auto read = window.size_as_read()) return *read;
    auto frame = window.update_frame();
    if (!frame) return korvix::fail(std::move(frame).error());
    return layout::Size{layout::width_of(*frame), layout::height_of(*frame)};
}

}  // namespace

// ---- Exit ------------------------------------------------------------------------

void exit_teardown(ecs::World& world) {
    model::wait_for_position_writes(world);
    const std::vector<std::int32_t> restored = session::restore_all_windows(world);
    formats::ParkedFrameList& parked = formats::process_parked_frames();
    const auto* state = world.resource<service::ServiceState>();
    if (state && state->parked_path) {
        if (auto released = formats::release_restored_frames(*state->parked_path, parked, restored); !released)
            spdlog::debug("parked frames not updated at exit: {}", released.error().message);
    } else {
        parked.remove_windows(restored);
    }
}

void restore_on_app_exit(ecs::MessageReader<ecs::AppExit> exits, ecs::Commands commands) {
    if (exits.read().empty()) return;
    commands.queue([](ecs::World& world) { exit_teardown(world); });
}

// ---- Status ----------------------------------------------------------------------

void detect_status_changes(ecs::ResMut<StatusChangeTracker> tracker, ecs::RemovedComponents<Window> windows_gone,
                           ecs::RemovedComponents<FocusedMarker> focus_gone,
                           ecs::RemovedComponents<Unmanaged> unmanaged_gone,
                           ecs::Res<service::ServiceState> state, ecs::Res<Notices> notices,
                           ChangedQuery<Window> windows,
                           ChangedQuery<Position> positions, ChangedQuery<Bounds> bounds,
                           ChangedQuery<LayoutStrip> strips, ChangedQuery<Display> displays,
                           ChangedQuery<FocusedMarker> focus, ChangedQuery<Unmanaged> unmanaged,
                           ecs::Res<model::AccessibilityTrust> trust, ecs::Res<ecs::Time> time,
                           ecs::Local<TrustWatch> watch,
                           std::optional<ecs::ResMut<service::DesktopReadingCache>> readings,
                           std::optional<ecs::Res<ecs::TaskPool>> pool) {
    // Removals are consumed every pass, so they never count later.
    const bool removed = !windows_gone.read().empty() | !focus_gone.read().empty() | !unmanaged_gone.read().empty();
    bool trust_changed = false;
    if (trust->query) {
        const ecs::Duration now = time->elapsed();
        std::optional<bool> answer;
        ecs::Duration answered_at = time->clock().now();
        if (watch->asking && watch->asking->is_finished()) {
            answer = watch->asking->poll();
            answered_at = watch->asked_at;
            watch->asking.reset();
        }
        if (!watch->asking && (!watch->last_check || now - *watch->last_check >= std::chrono::seconds(1))) {
            if (pool) {
                watch->asking = (*pool)->spawn([query = trust->query] { return query(); });
                watch->asked_at = time->clock().now();
            } else {
                answer = trust->query();
            }
            watch->last_check = now;
        }
        if (answer) {
            trust_changed = watch->granted && *watch->granted != *answer;
            watch->granted = *answer;
            if (readings) note_permission_reading(readings->bypass_change_detection(), *answer, answered_at);
        }
    }
    if (tracker.get().changed) return;
    const bool changed = removed || trust_changed || state.is_changed() || notices.is_changed() ||
                         any_changed(windows) || any_changed(positions) || any_changed(bounds) ||
                         any_changed(strips) || any_changed(displays) || any_changed(focus) || any_changed(unmanaged);
    if (changed) tracker->changed = true;
}

// ---- Original frames ------------------------------------------------------------

bool record_original_frame(service::ServiceState& state, Entity entity, manager::WindowApi& window,
                           std::optional<layout::Rect> just_read) {
    std::optional<layout::Rect> parked = formats::take_parked_frame(
        state.parked_frames, static_cast<std::int32_t>(window.id()), [&]() -> std::optional<std::int32_t> {
            auto pid = window.pid();
            return pid ? std::optional<std::int32_t>(*pid) : std::nullopt;
        });
    if (state.saved_frames.contains(entity)) return true;
    if (parked) {
        state.saved_frames.emplace(entity, *parked);
        return true;
    }
    // Read the frame now unless it was just read: a window's cached frame is
    // all zeros until it is first read.
    std::optional<layout::Rect> frame = just_read;
    if (!frame || !is_known(*frame)) {
        auto read = window.update_frame();
        if (!read) return false;
        frame = *read;
    }
    if (!is_known(*frame)) return false;
    // Saved frames are where the window really stood, without the paddings.
    state.saved_frames.emplace(entity,
                               manager::unpadded_frame(*frame, window.horizontal_padding(), window.vertical_padding()));
    return true;
}

void record_original_frames(ecs::Query<Entity, Window, ecs::Added<Window>> added, ecs::Query<Window> windows,
                            ecs::RemovedComponents<Window> removed, ecs::ResMut<service::ServiceState> state,
                            ecs::Local<UnrecordedWindows> unrecorded) {
    // The map is bookkeeping for restoring windows; nothing waits for it to change.
    service::ServiceState& service = state.bypass_change_detection();
    for (Entity gone : removed.read()) {
        service.saved_frames.erase(gone);
        unrecorded->entities.erase(gone);
    }
    for (auto [entity, window] : added)
        if (window.window && !record_original_frame(service, entity, *window.window))
            unrecorded->entities.insert(entity);
    std::erase_if(unrecorded->entities, [&](Entity entity) {
        const Window* window = windows.get(entity);
        if (window == nullptr || !window->window) return true;  // gone meanwhile
        return record_original_frame(service, entity, *window->window);
    });
}

void record_frame_on_window_add(ecs::OnAdd<Window> added, ecs::Query<Window> windows,
                                ecs::ResMut<service::ServiceState> state) {
    const Window* window = windows.get(added.entity());
    if (window == nullptr || !window->window) return;
    // The window was spawned from a frame its application gave a moment ago:
    // that is where it stands, without asking again. A frame still unknown here
    // is recorded by record_original_frames later.
    record_original_frame(state.bypass_change_detection(), added.entity(), *window->window,
                          window->window->frame());
}

// ---- Parked frames --------------------------------------------------------------

namespace {

// Whether the list built from `built` still holds: nothing it was built from
// changed and each process asked about still runs, or still does not.
bool still_current(const RecordParkedFrames::Inputs& built, const service::ServiceState& state,
                   const ecs::ColumnTicks& windows) {
    if (built.saved_frames_revision != state.saved_frames.revision() ||
        built.saved_frames_count != state.saved_frames.size() || built.windows_changed != windows.changed ||
        built.windows_removed != windows.removed || built.unclaimed != state.parked_frames)
        return false;
    return std::all_of(built.processes.begin(), built.processes.end(), [](const auto& asked) {
        return formats::process_is_running(asked.first) == asked.second;
    });
}

}  // namespace

void RecordParkedFrames::operator()(ecs::World& world) {
    if (!world.has_resource<service::ServiceState>()) return;
    service::ServiceState* state = &world.resource_mut<service::ServiceState>().bypass_change_detection();
    if (!state->parked_path) return;
    if (!recorder) recorder.emplace(state->parked_path);
    const ecs::ColumnBase* window_column = world.find_column(ecs::type_index<Window>());
    const ecs::ColumnTicks window_ticks = window_column ? window_column->column_ticks() : ecs::ColumnTicks{};
    if (built_from && still_current(*built_from, *state, window_ticks)) return;
    built_from.reset();
    // Every window the engine arranges, so that after a crash each goes back
    // where it stood before, wherever the engine had moved it.
    std::vector<formats::ParkedFrame> records;
    bool pid_unknown = false;
    for (auto [entity, window] : ecs::Query<Entity, Window>(world)) {
        if (!window.window) continue;
        auto saved = state->saved_frames.find(entity);
        if (saved == state->saved_frames.end()) continue;
        auto pid = window->pid();
        if (!pid) {
            pid_unknown = true;
            continue;
        }
        records.push_back(formats::parked_frame_for(static_cast<std::int32_t>(window->id()), *pid, saved->second));
    }
    std::vector<std::pair<std::int32_t, bool>> processes;
    records = formats::with_unclaimed_records(std::move(records), state->parked_frames, [&](std::int32_t pid) {
        const bool running = formats::process_is_running(pid);
        processes.emplace_back(pid, running);
        return running;
    });
    // A pid not read yet is asked again next time. A window column touched in
    // this very tick may change again within it unseen.
    const ecs::Tick now = world.change_tick();
    if (!pid_unknown && window_ticks.changed != now && window_ticks.removed != now)
        built_from = Inputs{state->saved_frames.revision(), state->saved_frames.size(), window_ticks.changed,
                            window_ticks.removed, state->parked_frames, std::move(processes)};
    // The file is synced to disk before it replaces the last one: that wait is
    // the pool's, not the frame's.
    const ecs::TaskPool* pool = world.resource<ecs::TaskPool>();
    recorder->record(std::move(records), [&](formats::ParkedFrameRecorder::FileWrite write) {
        if (pool == nullptr) return write();
        state->parked_write = pool->spawn(std::move(write));
    });
}

// ---- Windows that refuse a size ---------------------------------------------------

void detect_height_floors(ecs::Res<service::ServiceState> state, ResizedWindows resized, StripsQuery strips,
                          ecs::Query<ecs::Mut<PreferredDimensions>> preferred, ecs::Commands commands,
                          model::InFlightWrites in_flight) {
    if (state->paused || resized.is_empty()) return;
    model::wait_for_position_writes(in_flight);
    const auto held = strips_holding(strips, resized);
    for (auto [entity, window, bounds] : resized) {
        if (!window.window || !held.contains(entity)) continue;
        auto actual = actual_size(*window.window);
        if (!actual) continue;
        const std::int32_t height = actual->height;
        if (std::int64_t(bounds.get().height) + 1 >= height) continue;  // at most 1 point taller
        commands.entity(entity).try_insert(HeightFloor{height});
        if (auto wanted = preferred.get(entity)) {
            (*wanted)->height_floor = true;
            (*wanted)->height = height;
        }
        bounds->height = height;
    }
}

void learn_minimum_sizes(ecs::Res<service::ServiceState> state, ResizedWindows resized, StripsQuery strips,
                         ecs::Query<Entity, ecs::Maybe<MinimumSize>, ecs::Maybe<PendingMinimum>> limits,
                         ecs::Commands commands, model::InFlightWrites in_flight) {
    if (state->paused || resized.is_empty()) return;
    model::wait_for_position_writes(in_flight);
    constexpr std::int64_t tolerance = 8;
    const auto held = strips_holding(strips, resized);
    for (auto [entity, window, bounds] : resized) {
        if (!window.window) continue;
        auto [ignored, minimum, pending] = *limits.get(entity);
        (void)ignored;
        const auto holding = held.find(entity);
        if (holding == held.end()) continue;
        const bool fixed = holding->second;
        if (!fixed && !minimum) continue;
        auto actual = actual_size(*window.window);
        if (!actual) continue;
        const std::int32_t width = actual->width;
        const std::int32_t height = actual->height;
        const bool wider = width > std::int64_t(bounds.get().width) + tolerance;
        const bool taller = height > std::int64_t(bounds.get().height) + tolerance;

        if (wider || taller) {
            if (!fixed) continue;
            const PendingMinimum candidate{wider ? width : 0, taller ? height : 0};
            auto agrees = [&](std::int32_t seen, std::int32_t now) {
                return (seen == 0) == (now == 0) && std::abs(std::int64_t(seen) - now) <= tolerance;
            };
            if (pending && agrees(pending->width, candidate.width) && agrees(pending->height, candidate.height)) {
                const MinimumSize previous = minimum ? *minimum : MinimumSize{};
                commands.entity(entity).try_insert(
                    MinimumSize{wider ? width : previous.width, taller ? height : previous.height});
                commands.entity(entity).try_remove<PendingMinimum>();
            } else {
                commands.entity(entity).try_insert(candidate);
            }
            *bounds = Bounds{width, height};
            continue;
        }
        if (minimum && (std::int64_t(width) + tolerance < minimum->width ||
                        std::int64_t(height) + tolerance < minimum->height)) {
            commands.entity(entity).try_remove<MinimumSize, PendingMinimum>();
        } else if (pending) {
            commands.entity(entity).try_remove<PendingMinimum>();
        }
    }
}

}  // namespace korvix_engine::service
