#pragma once
// The bookkeeping the engine service keeps beside the layout:
//   - restore_on_app_exit: on the exit message, puts every window back and
//     forgets the parked records of the windows really put back;
//   - detect_status_changes: notes that the status document must be published;
//   - record_original_frames (and the observer record_frame_on_window_add): the
//     frame each window had before the engine managed it, never all zeros;
//   - record_parked_frames: the saved frames of the managed windows, on file;
//   - detect_height_floors, learn_minimum_sizes: windows that refuse a size.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>
#include <unordered_set>

#include "ecs/app.h"
#include "ecs/commands.h"
#include "ecs/local.h"
#include "ecs/messages.h"
#include "ecs/observer.h"
#include "ecs/query.h"
#include "ecs/removed_components.h"
#include "ecs/resource.h"
#include "ecs/tick.h"
#include "ecs/time.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/position_writes_in_flight.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/service/desktop_readings.h"
#include "engine/formats/parked_frames.h"

namespace korvix_engine::service {
struct ServiceState;
}

namespace korvix_engine::service {

using model::Entity;

// ---- Exit ----------------------------------------------------------------------

// Puts the windows back, lifts dimming, clears overlays; of the parked records
// (in memory and on file) only those of windows really put back are dropped.
void exit_teardown(ecs::World& world);

void restore_on_app_exit(ecs::MessageReader<ecs::AppExit> exits, ecs::Commands commands);

// ---- Status ----------------------------------------------------------------------

template <class T>
using ChangedQuery = ecs::Query<Entity, ecs::Changed<T>>;

// The Accessibility permission as last seen, asked about once a second so a
// revoked permission is published even when nothing else moves; the answer is
// kept for the publication it triggers. With a task pool the question goes out
// on the pool and its answer is taken in by a later frame: a slow answer from
// the desktop must not stall the main loop.
struct TrustWatch {
    std::optional<ecs::Duration> last_check;
    std::optional<bool> granted;
    std::optional<ecs::Task<bool>> asking;
    ecs::Duration asked_at{};  // by the frame clock, for the reading kept
};

void detect_status_changes(ecs::ResMut<model::StatusChangeTracker> tracker,
                           ecs::RemovedComponents<model::Window> windows_gone,
                           ecs::RemovedComponents<model::FocusedMarker> focus_gone,
                           ecs::RemovedComponents<model::Unmanaged> unmanaged_gone,
                           ecs::Res<service::ServiceState> state, ecs::Res<model::Notices> notices,
                           ChangedQuery<model::Window> windows,
                           ChangedQuery<model::Position> positions, ChangedQuery<model::Bounds> bounds,
                           ChangedQuery<model::LayoutStrip> strips, ChangedQuery<model::Display> displays,
                           ChangedQuery<model::FocusedMarker> focus, ChangedQuery<model::Unmanaged> unmanaged,
                           ecs::Res<model::AccessibilityTrust> trust, ecs::Res<ecs::Time> time,
                           ecs::Local<TrustWatch> watch,
                           std::optional<ecs::ResMut<service::DesktopReadingCache>> readings,
                           std::optional<ecs::Res<ecs::TaskPool>> pool);

// ---- Original frames ------------------------------------------------------------

// Windows whose frame was still unknown (or all zeros) when they came under
// management; looked at again on every pass until a real frame is read.
struct UnrecordedWindows {
    std::unordered_set<Entity> entities;
};

// The rule for one window: its parked frame when one is recorded for it (taken
// out of the parked list), else `just_read` when that is a frame the window's
// interface has just read, else the frame it reads now. True when the map holds
// a frame for the window afterwards.
bool record_original_frame(service::ServiceState& state, Entity entity, manager::WindowApi& window,
                           std::optional<layout::Rect> just_read = std::nullopt);

void record_original_frames(ecs::Query<Entity, model::Window, ecs::Added<model::Window>> added,
                            ecs::Query<model::Window> windows, ecs::RemovedComponents<model::Window> removed,
                            ecs::ResMut<service::ServiceState> state, ecs::Local<UnrecordedWindows> unrecorded);

void record_frame_on_window_add(ecs::OnAdd<model::Window> added, ecs::Query<model::Window> windows,
                                ecs::ResMut<service::ServiceState> state);

// ---- Parked frames --------------------------------------------------------------

// Writes the saved frames of the managed windows, and the records of windows
// still to come back, to the parked file whenever that list changes. It runs in
// every frame a window moves, where the list almost never changes: it builds
// the list again only when a window came, went or changed, a saved frame or a
// record still to come back changed, or the process of such a record ended.
struct RecordParkedFrames {
    void operator()(ecs::World& world);
    std::optional<formats::ParkedFrameRecorder> recorder;

    // What the last list was built from.
    struct Inputs {
        std::uint64_t saved_frames_revision = 0;
        std::size_t saved_frames_count = 0;
        ecs::Tick windows_changed = 0;  // the window column's newest add or change
        ecs::Tick windows_removed = 0;
        formats::ParkedFrames unclaimed;
        // The unclaimed records' processes asked about, and whether each ran.
        std::vector<std::pair<std::int32_t, bool>> processes;
    };
    std::optional<Inputs> built_from;
};

// ---- Windows that refuse a size ---------------------------------------------------

using StripsQuery = ecs::Query<model::LayoutStrip, ecs::Maybe<model::FixedProjection>>;
using ResizedWindows = ecs::Query<Entity, model::Window, ecs::Mut<model::Bounds>, ecs::Changed<model::Bounds>>;

void detect_height_floors(ecs::Res<service::ServiceState> state, ResizedWindows resized, StripsQuery strips,
                          ecs::Query<ecs::Mut<model::PreferredDimensions>> preferred, ecs::Commands commands,
                          model::InFlightWrites in_flight);

void learn_minimum_sizes(ecs::Res<service::ServiceState> state, ResizedWindows resized, StripsQuery strips,
                         ecs::Query<Entity, ecs::Maybe<model::MinimumSize>, ecs::Maybe<model::PendingMinimum>> limits,
                         ecs::Commands commands, model::InFlightWrites in_flight);

}  // namespace korvix_engine::service
