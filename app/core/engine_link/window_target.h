#pragma once
// The window that window commands act on. While no window of another
// application is focused (the application's own panel or settings window is in
// front), the target stays on the last window of another application for as
// long as that window exists.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/engine_link/engine_state.h"

namespace korvix_app::engine_link {

struct WindowTarget {
    std::int64_t id = 0;
    std::string appName;
    std::string bundleId;
    bool floating = false;
    // The width of the window's column as a fraction of the display (its
    // height in a vertical strip); none when the window is in no column.
    std::optional<double> sizeRatio;

    friend bool operator==(const WindowTarget&, const WindowTarget&) = default;

    // The target for a new state: the focused window unless it is the host's,
    // else the previous target's window while it is still there and not the
    // host's; every field comes from the new state.
    static std::optional<WindowTarget> next(const std::optional<WindowTarget>& previous, const EngineState* state,
                                            std::string_view hostBundleID);
};

// The three column widths the focused-window controls offer.
enum class WidthPreset : std::uint8_t { half, twoThirds, full };

struct WidthPresets {
    static constexpr double tolerance = 0.03;
    static double rawValue(WidthPreset preset);
    // Exactly the three raw values.
    static std::optional<WidthPreset> fromRawValue(double value);
    // The first preset within the tolerance (inclusive) of the ratio.
    static std::optional<WidthPreset> matching(std::optional<double> ratio);
};

// Which engine notices are shown: each once, and none that was already there
// when the application connected.
struct NoticeTracker {
    std::optional<std::int64_t> lastSerial;
    bool connected = false;

    // The code of a notice not shown yet; none without a state (which also
    // disconnects), for the first state after connecting, and for an unknown code.
    std::optional<EngineNotice::Code> fresh(const EngineState* state);

    friend bool operator==(const NoticeTracker&, const NoticeTracker&) = default;
};

}  // namespace korvix_app::engine_link
