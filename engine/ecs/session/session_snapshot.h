#pragma once
// The session document taken from the live model: every display, every
// workspace with its strips (one per virtual row) and their columns, and enough
// of each window to find it again after a restart. Reads the model only; what
// can no longer be described (a window whose application or process id is gone)
// is left out.

#include <chrono>
#include <optional>

#include "ecs/entity.h"
#include "ecs/world.h"
#include "engine/ecs/model/components.h"
#include "engine/formats/session_file.h"

namespace korvix_engine::session {

// One window of the snapshot: its ids, its application's identity and its
// accessibility texts (each empty when unreadable), and, when the display width
// is known and at least 1, its width over that width to four decimals. None when
// the entity has no window, its application is not in the model, or its process
// id cannot be read.
std::optional<formats::SavedWindow> capture_saved_window(ecs::World& world, ecs::Entity window,
                                                         std::optional<std::int32_t> display_width);

formats::OndrikState collect_saved_state(ecs::World& world,
                                         std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace korvix_engine::session
