#pragma once
// Arranging the view around one window without changing the column order:
// centring it on the display, sharing a stack's height evenly, giving every
// column the focused window's width, and scrolling just far enough to show the
// focused window whole. Scrolling layout only.

#include <cstdint>

#include "engine/commands/command_scene.h"
#include "engine/layout/geometry.h"

namespace korvix_engine::commands {

struct CenterCommand {
    static constexpr const char* name = "center_handler";
    static constexpr Gate gate = Gate::UnpausedScrolling;
    static constexpr Needs needs = Needs::StripAndDisplay;
    static bool accepts(const types::Command& command);
    void operator()(const types::Command& command, Scene& scene);
};

struct EqualizeCommand {
    static constexpr const char* name = "equalize_handler";
    static constexpr Gate gate = Gate::UnpausedScrolling;
    static constexpr Needs needs = Needs::StripAndDisplay;
    static bool accepts(const types::Command& command);
    void operator()(const types::Command& command, Scene& scene);
};

struct BalanceCommand {
    static constexpr const char* name = "balance_handler";
    static constexpr Gate gate = Gate::UnpausedScrolling;
    static constexpr Needs needs = Needs::StripAndDisplay;
    static bool accepts(const types::Command& command);
    void operator()(const types::Command& command, Scene& scene);
};

struct SnapCommand {
    static constexpr const char* name = "snap_handler";
    static constexpr Gate gate = Gate::UnpausedScrolling;
    static constexpr Needs needs = Needs::StripAndDisplay;
    static bool accepts(const types::Command& command);
    void operator()(const types::Command& command, Scene& scene);
};

// The origin that shows a window of `extent` whole within [low, high] with the
// least move: its own origin when it already fits there; the low edge when it
// is larger than the range.
std::int32_t snapped_origin(std::int32_t origin, std::int32_t extent, std::int32_t low, std::int32_t high);

}  // namespace korvix_engine::commands
