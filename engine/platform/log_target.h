#pragma once
// Named log targets, so that the environment's log filter can switch a group of
// diagnostics on by itself. Each target writes through the default logger's sinks.

#include <memory>
#include <string_view>

namespace spdlog {
class logger;
}

namespace korvix_engine::platform {

// Accessibility write diagnostics of the enhanced-interface guard.
inline constexpr std::string_view kAxDiagnosticsTarget = "ondrik::ax_diagnostics";
// Warnings of the window interface.
inline constexpr std::string_view kWindowsTarget = "korvix_engine::manager::windows";
// How long the main loop is busy per frame, summed up every ten seconds (debug),
// and each frame on its own (trace).
inline constexpr std::string_view kFrameWorkTarget = "korvix_engine::frame_work";

// The logger of that name, made from the default logger on first use.
std::shared_ptr<spdlog::logger> log_target(std::string_view name);

}  // namespace korvix_engine::platform
