/*
 * Puts the service's systems into the frame's phases: requests and commands in PreUpdate, layouts
 * and frame records in PostUpdate, restoring on exit and status reports in Last.
 * add_service_chains calls register_service_systems itself, so calling both on one app would add
 * the PostUpdate systems twice. Order against systems added elsewhere is given by name, so the
 * strings here must match the names those were added under.
 */
#include "engine/ecs/service_wiring.h"

#include "ecs/schedule.h"
#include "engine/ecs/components.h"
#include "engine/ecs/fixed_layout_systems.h"
#include "engine/ecs/housekeeping.h"
#include "engine/ecs/request_processing.h"
#include "engine/ecs/pending_systems.h"
#include "engine/ecs/run_conditions.h"
#include "engine/ecs/vertical_strip_system.h"
#include "engine/service/service_state.h"

namespace korvix_engine::startup {

using ecs::chain;
using ecs::group;
using ecs::Phase;
using ecs::system;

void register_service_systems(ecs::App& app) {
    // Layouts come before the two recorders, and the whole chain before animation and the size
    // commit, so those work on this frame's layout. record_original_frames has no run condition of
    // its own.
    app.add_systems(Phase::PostUpdate,
                    chain(system("vertical_strip_layout", static_cast<void (*)(ecs::World&)>(layout::vertical_strip_layout))
                              .run_if(vertical_layout_needed()),
                          system("apply_fixed_layouts", layout::apply_fixed_layouts).run_if(fixed_layout_needed()),
                          system("record_parked_frames", RecordParkedFrames{}).run_if(fixed_layout_needed()),
                          system("record_original_frames", record_original_frames))
                        .before("animate_entities")
                        .before("commit_window_size"));
    // A group, not a chain: neither system needs the other's result, only sizes already committed.
    app.add_systems(Phase::PostUpdate, group(system("detect_height_floors", detect_height_floors),
                                             system("learn_minimum_sizes", learn_minimum_sizes))
                                           .after("commit_window_size"));
}

void add_service_chains(ecs::App& app) {
    // The snapshot has to precede handle_fixed_layout_commands, or undo would keep the arrangement
    // after the change.
    app.add_systems(Phase::PreUpdate, chain(pending("handle_toggle_pause"), system("process_requests", process_requests),
                                            pending("snapshot_before_commands"),
                                            system("handle_fixed_layout_commands", layout::HandleFixedLayoutCommands{})));
    register_service_systems(app);
    app.add_systems(Phase::Last, chain(system("restore_on_app_exit", restore_on_app_exit),
                                       system("detect_status_changes", detect_status_changes),
                                       pending("answer_pending_requests"),
                                       pending("publish_status_on_change").run_if(status_publish_due())));
    observe(app, "record_frame_on_window_add", record_frame_on_window_add);
}

}  // namespace korvix_engine::startup
