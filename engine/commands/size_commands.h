#pragma once
// Changing the size of one window and the windows that share its column: the
// width (or, in a vertical strip, the preferred height) stepped through the
// presets or set to a ratio, the height shared with a stack neighbour, and the
// full-width toggle. Each applies to the socket's window when one is named,
// else to the focused window, and only in the scrolling layout.

#include <cstdint>
#include <span>
#include <utility>

#include "engine/commands/command_scene.h"
#include "engine/layout/geometry.h"

namespace korvix_engine::commands {

struct ResizeCommand {
    static constexpr const char* name = "resize_handler";
    static constexpr Gate gate = Gate::UnpausedScrolling;
    static constexpr Needs needs = Needs::StripAndDisplay;
    static bool accepts(const types::Command& command);
    void operator()(const types::Command& command, Scene& scene);
};

struct ResizeVerticalCommand {
    static constexpr const char* name = "resize_vertical_handler";
    static constexpr Gate gate = Gate::UnpausedScrolling;
    static constexpr Needs needs = Needs::StripAndDisplay;
    static bool accepts(const types::Command& command);
    void operator()(const types::Command& command, Scene& scene);
};

struct FullWidthCommand {
    static constexpr const char* name = "full_width_handler";
    static constexpr Gate gate = Gate::UnpausedScrolling;
    static constexpr Needs needs = Needs::StripAndDisplay;
    static bool accepts(const types::Command& command);
    void operator()(const types::Command& command, Scene& scene);
};

// Along one axis, the ends of a display beyond which another display lies.
struct DisplaysBeside {
    bool low = false;
    bool high = false;
};

// The displays beside `display` among `others`, along x and along y.
std::pair<DisplaysBeside, DisplaysBeside> displays_beside(const layout::Rect& display,
                                                          std::span<const layout::Rect> others);

// The origin along one axis of a window of `extent` kept centred on `centre`
// and inside [low, high]; when the window is larger than the range the bounds
// trade places, so it hangs over both ends evenly from the low side. It hangs
// over no end another display lies beyond while the other end is free (over
// the high end when both have one): a Mac would show it there and hand it to
// that display, whose edge then cuts it short.
std::int32_t centred_origin(std::int64_t centre, std::int32_t extent, std::int32_t low, std::int32_t high,
                            DisplaysBeside beside = {});

// The height of a stack row and of its partner after a vertical resize to
// `wanted`: kept at least 200 each out of `total`. None when the two rows
// together are 399 points or less.
struct RowHeights {
    std::int32_t row;
    std::int32_t partner;
    friend bool operator==(const RowHeights&, const RowHeights&) = default;
};
std::optional<RowHeights> shared_row_heights(std::int32_t wanted, std::int32_t total);

// The width ratio a full-width window goes back to: the remembered share of the
// display width as a share of the usable width, when below 0.95; else the
// configured new-window ratio, else 0.667.
double full_width_restore_ratio(double remembered, std::int32_t display_width, std::int32_t usable_width,
                                std::optional<double> new_window_ratio);

}  // namespace korvix_engine::commands
