/*
 * Builds small engine states for tests to adjust and read. window() and column() make the parts,
 * running() joins them into a state that is running and has permission, and display() and
 * withRevision() supply what some tests need besides. Parts are taken by value and moved into
 * place, so a caller's own copies stay as they were. Optional fields left out remain unset, which
 * is not the same as false or zero.
 */
#pragma once
// Engine state documents built in code for the tests of what reads them.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "app/core/engine_link/engine_state.h"

namespace korvix_app::engine_link::testing {

inline EngineState::ManagedWindow window(std::int64_t id, std::string app = "App", std::string bundle = "com.app",
                                         bool focused = false, std::optional<bool> floating = std::nullopt) {
    EngineState::ManagedWindow w;
    w.id = id;
    w.appName = std::move(app);
    w.bundleId = std::move(bundle);
    w.focused = focused;
    w.floating = floating;
    return w;
}

// The ratio assumes a strip 1200 wide: the default width of 600 gives 0.5, and 300 gives 0.25.
inline EngineState::Group column(std::string id, std::vector<std::int64_t> windows, double x, double width = 600) {
    EngineState::Group g;
    g.id = std::move(id);
    g.windowIds = std::move(windows);
    g.frame = {x, 0, width, 800};
    g.displayId = 1;
    g.widthRatio = width / 1200;
    g.heightRatio = 1.0;
    return g;
}

// A running state with the windows, and one column per window unless columns are given.
inline EngineState running(std::vector<EngineState::ManagedWindow> windows,
                           std::optional<std::vector<EngineState::Group>> columns = std::nullopt) {
    EngineState s;
    s.running = true;
    s.axis = "horizontal";
    s.permissionGranted = true;
    if (!columns) {
        columns.emplace();
        double x = 0;
        for (const auto& w : windows) {
            // Only windows marked as floating are skipped; an unset flag counts as tiled. Skipping
            // happens before x moves on, so no gap is left. Windows 1 and 2, both tiled, become g1
            // at 0 and g2 at 600.
            if (w.floating == true) continue;
            columns->push_back(column("g" + std::to_string(w.id), {w.id}, x));
            x += 600;
        }
    }
    // Moved only now, because the loop above still reads the windows.
    s.windows = std::move(windows);
    s.groups = std::move(columns);
    return s;
}

// An enabled display with a horizontal strip.
inline EngineState::Display display(std::int64_t id, std::optional<bool> active = std::nullopt,
                                    std::optional<std::int64_t> space = std::nullopt) {
    EngineState::Display d;
    d.id = id;
    d.name = "Display";
    d.width = 1512;
    d.height = 982;
    d.axis = "horizontal";
    d.enabled = true;
    d.active = active;
    d.spaceId = space;
    return d;
}

inline EngineState withRevision(EngineState s, std::int64_t revision) {
    s.revision = revision;
    return s;
}

}  // namespace korvix_app::engine_link::testing
