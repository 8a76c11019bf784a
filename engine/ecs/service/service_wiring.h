#pragma once
// What `run` adds to the assembled application around the plugins' schedule:
// the engine service's chains and bookkeeping.
//   pre-update   handle_toggle_pause → process_requests → snapshot_before_commands
//                → handle_fixed_layout_commands (before every command handler)
//   post-update  register_service_systems: the service's layouts, parked frames and
//                original frames before frames are animated and committed; height
//                floors and minimum sizes after sizes are committed
//   last         restore_on_app_exit → detect_status_changes → answer_pending_requests
//                → publish_status_on_change (when status_publish_due)
//   observer     record_frame_on_window_add

#include "ecs/app.h"

namespace korvix_engine::service {

void register_service_systems(ecs::App& app);

// The three chains, register_service_systems and the observer, in that order.
void add_service_chains(ecs::App& app);

}  // namespace korvix_engine::service
