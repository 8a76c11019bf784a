/*
 * Registers the service's systems and the order they take within one frame. Requests and commands
 * are handled in PreUpdate, so the layouts in PostUpdate already work from their results, and
 * replies and status go out in Last, once the frame's work is done. Order against systems
 * registered elsewhere is given by name, so renaming one of those means changing the string here
 * too.
 */
#include "engine/ecs/service/service_wiring.h"

#include "ecs/schedule.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/arrange/fixed_layout_systems.h"
#include "engine/ecs/service/housekeeping.h"
#include "engine/ecs/service/request_processing.h"
#include "engine/ecs/schedule/observer_directory.h"
#include "engine/ecs/service/pause_management.h"
#include "engine/ecs/schedule/run_conditions.h"
#include "engine/ecs/service/status_publication.h"
#include "engine/ecs/service/undo_snapshots.h"
#include "engine/ecs/arrange/vertical_strip_system.h"
#include "engine/ecs/service/service_state.h"

namespace korvix_engine::service {

using ecs::chain;
using ecs::group;
using ecs::Phase;
using ecs::system;

// Split from add_service_chains so that the layout work of PostUpdate can be registered without
// the request and status chains.
void register_service_systems(ecs::App& app) {
    // The cast pins vertical_strip_layout to the form that takes just the world. Parked frames are
    // recorded under the same condition as the fixed layouts, while original frames have no
    // condition and are recorded each frame.
    app.add_systems(Phase::PostUpdate,
                    chain(system("vertical_strip_layout", static_cast<void (*)(ecs::World&)>(arrange::vertical_strip_layout))
                              .run_if(schedule::vertical_layout_needed()),
                          system("apply_fixed_layouts", arrange::apply_fixed_layouts).run_if(schedule::fixed_layout_needed()),
                          system("record_parked_frames", RecordParkedFrames{}).run_if(schedule::fixed_layout_needed()),
                          system("record_original_frames", record_original_frames))
                        .before("animate_entities")
                        .before("commit_window_size"));
    // A group, not a chain: neither system waits for the other, only for the committed sizes.
    app.add_systems(Phase::PostUpdate, group(system("detect_height_floors", detect_height_floors),
                                             system("learn_minimum_sizes", learn_minimum_sizes))
                                           .after("commit_window_size")
                                           .acts_outside_on_changes());
}

void add_service_chains(ecs::App& app) {
    // The snapshot has to see the state before a command changes it, so it is also placed ahead of
    // the two row commands, which this chain doesn't contain.
    app.add_systems(Phase::PreUpdate, chain(system("handle_toggle_pause", HandleTogglePause{}),
                                            system("process_requests", ProcessRequests{}),
                                            // The row commands are command handlers too.
                                            system("snapshot_before_commands", SnapshotBeforeCommands{})
                                                .before("switch_virtual_workspace_bind")
                                                .before("move_virtual_workspace_bind"),
                                            system("handle_fixed_layout_commands", arrange::HandleFixedLayoutCommands{})));
    register_service_systems(app);
    // Changes are detected before the replies and the publication that follow them. Only
    // publishing has a condition; vouch_for_status runs even in frames that publish nothing.
    app.add_systems(Phase::Last, chain(system("restore_on_app_exit", restore_on_app_exit),
                                       system("detect_status_changes", detect_status_changes),
                                       system("answer_pending_requests", answer_pending_requests),
                                       system("publish_status_on_change", publish_status_on_change)
                                           .run_if(schedule::status_publish_due()),
                                       system("vouch_for_status", vouch_for_status)));
    schedule::observe(app, "record_frame_on_window_add", record_frame_on_window_add);
}

}  // namespace korvix_engine::service
