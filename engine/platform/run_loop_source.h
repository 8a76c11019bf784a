#pragma once
// Putting an accessibility observer's callbacks on the main run loop and taking
// them off again. Shared by the application observers and the Mission Control
// observer of the Dock.

#include <string>

#include "engine/platform/engine_result.h"
#include "engine/platform/macos/accessibility_port.h"
#include "engine/platform/macos/run_loop_port.h"

namespace korvix_engine::platform {

// "0x" and the handle's number in hexadecimal, as log lines show observers.
std::string handle_text(std::uint64_t id);

// Adds the observer's run-loop source to the main run loop in `mode`; fails with
// PermissionDenied when the observer has no source.
EngineStatus add_run_loop_source(macos::AccessibilityPort& ax, macos::RunLoopPort& run_loop,
                                 macos::ObserverRef observer, macos::RunLoopMode mode);
// Invalidates the observer's source, when it has one: no callback arrives afterwards.
void remove_run_loop_source(macos::AccessibilityPort& ax, macos::RunLoopPort& run_loop,
                            macos::ObserverRef observer);

}  // namespace korvix_engine::platform
