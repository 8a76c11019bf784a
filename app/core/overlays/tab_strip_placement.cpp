/*
 * Resolves a group's front tab to a window and turns that window's frame into the tab strip's
 * rectangle. rect() gets an id from selectedWindowID() and looks it up again, because the id may
 * belong to a window that is not listed or has no frame; both cases fall through to the group's
 * frame.
 */
#include "app/core/overlays/tab_strip_placement.h"

#include <algorithm>
#include <cmath>

#include "app/core/overlays/overlay_layout.h"

namespace korvix_app::overlays {

using engine_link::EngineState;

namespace {

// Null when no window has the id; otherwise the pointer aims into the caller's vector and lasts no
// longer than its elements.
const EngineState::ManagedWindow* firstWindowWithId(const std::vector<EngineState::ManagedWindow>& windows,
                                                    std::int64_t id) {
    auto found = std::find_if(windows.begin(), windows.end(), [&](const auto& w) { return w.id == id; });
    return found == windows.end() ? nullptr : &*found;
}

}  // namespace

std::optional<std::int64_t> TabStripPlacement::selectedWindowID(const EngineState::Group& group,
                                                                const std::vector<EngineState::ManagedWindow>& windows) {
    if (group.selectedWindowId) return group.selectedWindowId;
    std::optional<std::int64_t> firstMember;
    for (std::int64_t id : group.windowIds) {
        const EngineState::ManagedWindow* member = firstWindowWithId(windows, id);
        if (!member) continue;
        if (member->focused) return member->id;
        // The search goes on after this, since a focused member further down the list still wins.
        if (!firstMember) firstMember = member->id;
    }
    return firstMember;
}

geometry::Rect TabStripPlacement::rect(const EngineState::Group& group,
                                       const std::vector<EngineState::ManagedWindow>& windows, double padding) {
    constexpr double band = EngineContract::tabHeaderHeight;
    if (auto id = selectedWindowID(group, windows)) {
        const EngineState::ManagedWindow* selected = firstWindowWithId(windows, *id);
        if (selected && selected->frame) {
            const EngineState::Frame& f = *selected->frame;
            // The window's top is f.y + padding and the band ends there: y = 77 with padding 6 and
            // a band of 28 gives 55.
            return {f.x + padding, f.y + padding - band, f.width - 2 * padding, band};
        }
    }
    return {group.frame.x + padding, group.frame.y + padding, group.frame.width - 2 * padding, band};
}

double TabStripPlacement::windowPadding(const EngineState& state) {
    // Rounded down, so a gap of 13 gives 6; a negative gap gives 0.
    return state.config ? std::max(0.0, std::floor(state.config->gap / 2)) : 0;
}

}  // namespace korvix_app::overlays
