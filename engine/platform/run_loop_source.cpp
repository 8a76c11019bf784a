/*
 * Looks up an accessibility observer's run-loop source through the port on each call, then adds it
 * to the run loop or invalidates it, so callers need to keep only the observer handle.
 */
#include "engine/platform/run_loop_source.h"

#include <fmt/format.h>

#include "base/spdlog.h"

namespace korvix_engine::platform {

// The # adds the prefix and x gives lower-case digits: 255 becomes 0xff and 0 becomes 0x0.
std::string handle_text(std::uint64_t id) { return fmt::format("{:#x}", id); }

EngineStatus add_run_loop_source(macos::AccessibilityPort& ax, macos::RunLoopPort& run_loop,
                                 macos::ObserverRef observer, macos::RunLoopMode mode) {
    const auto source = ax.observer_run_loop_source(observer);
    if (!source) {
        return korvix::fail(EngineError::permission_denied(fmt::format(
            "Unable to register run loop source for observer {} ", handle_text(observer.id))));
    }
    spdlog::debug("add runloop: {} observer {}", handle_text(source->id), handle_text(observer.id));
    run_loop.add_source(*source, mode);
    return {};
}

void remove_run_loop_source(macos::AccessibilityPort& ax, macos::RunLoopPort& run_loop,
                            macos::ObserverRef observer) {
    const auto source = ax.observer_run_loop_source(observer);
    // No source means nothing to take off, so unlike in add_run_loop_source this is not an error.
    if (!source) return;
    spdlog::debug("removing runloop: {} observer {}", handle_text(source->id),
                  handle_text(observer.id));
    run_loop.invalidate_source(*source);
}

}  // namespace korvix_engine::platform
