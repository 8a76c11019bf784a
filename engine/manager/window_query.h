#pragma once
// Listing the window server's windows on a set of Spaces, keeping the ones that
// are real application windows by their tags, attributes and parent.

#include <span>
#include <vector>

#include "engine/manager/macos_alias.h"
#include "engine/platform/engine_result.h"
#include "engine/platform/macos/window_server_port.h"

namespace korvix_engine::manager {

// Rule A: a top-level window (no parent) that is shown or on a Space, and
// document-like by its tags; rule B: a window with few attributes but one of the
// Space-related tags, document-like likewise (the parent does not matter).
bool keeps_window(const macos::WindowQueryRecord& record);

// The kept windows of the Spaces, in the window server's order; owner 0 means any
// application. Fails when the server answers nothing or no window at all.
platform::EngineResult<std::vector<macos::WindowId>> window_iterator_for_connection(
    macos::WindowServerPort& window_server, macos::ConnectionId connection,
    std::span<const macos::SpaceId> spaces, macos::ConnectionId owner);

}  // namespace korvix_engine::manager
