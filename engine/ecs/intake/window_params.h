#pragma once
// What the [windows] table says about one window: every entry that matches it
// and the floating decision, shared by placement, the state observers and the
// decorations.

#include <optional>
#include <span>
#include <vector>

#include "engine/core/option_handle.h"
#include "engine/manager/application_api.h"
#include "engine/manager/window_api.h"

namespace korvix_engine::intake {

struct WindowParamsMatch {
    std::vector<config::WindowParams> entries;  // in the table's order
    // With no entry deciding: subrole "AXFloatingWindow", or a window that cannot be resized.
    // Worked out only then (asking whether a window can be resized is a round
    // trip to its application); false when an entry sets `floating`.
    bool default_floating = false;
};

// A cell of a grid, as fractions of the usable area.
struct GridCell {
    double x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const GridCell&, const GridCell&) = default;
};

// The value of the first entry that sets the key.
template <class T>
std::optional<T> first_set(std::span<const config::WindowParams> entries,
                           std::optional<T> config::WindowParams::*key) {
    for (const auto& entry : entries)
        if (entry.*key) return entry.*key;
    return std::nullopt;
}

// The matching entries of the window (unreadable title: empty text; unreadable
// role or subrole: none; no bundle identifier: empty text).
WindowParamsMatch window_params_for(const manager::ApplicationApi& application, const manager::WindowApi& window,
                                    const config::Config& config);

// The default floating flag of a window alone.
bool default_floating(const manager::WindowApi& window);

// The `floating` of the first entry that sets it, else the default flag.
bool floating_decision(const WindowParamsMatch& match);

}  // namespace korvix_engine::intake
