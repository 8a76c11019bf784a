/*
 * Picks one screen by going through candidates in order of preference and returning a copy of the
 * first that fits. target() asks the engine state, then tests the pointer with pointerIn(), then
 * takes the main screen it was given. It does not call main() itself, so a caller that wants that
 * fallback works it out beforehand.
 */
#include "app/core/overlays/overlay_screen.h"

#include <algorithm>

namespace korvix_app::overlays {

bool OverlayScreen::pointerIn(geometry::Point pointer, const geometry::Rect& rect) {
    // With y pointing up the top edge is maxY, so the y range is open at the other end from x: in
    // a frame from 0 to 900, y = 900 is inside and y = 0 is not.
    const geometry::Rect r = rect.standardized();
    // The pointer's point names the pixel below and to the right of it.
    return pointer.x >= r.minX() && pointer.x < r.maxX() && pointer.y > r.minY() && pointer.y <= r.maxY();
}

std::optional<ports::Screen> OverlayScreen::main(const std::vector<ports::Screen>& screens,
                                                 const std::optional<geometry::Rect>& keyWindowFrame) {
    if (screens.empty()) return std::nullopt;
    const ports::Screen* best = &screens.front();
    double most = 0;
    if (keyWindowFrame) {
        for (const ports::Screen& screen : screens) {
            const geometry::Rect shared = screen.frame.intersection(*keyWindowFrame);
            const double area = shared.isEmpty() ? 0 : shared.width * shared.height;
            // The strict comparison keeps the earlier screen on a tie, and the first screen when
            // the window overlaps none.
            if (area > most) {
                most = area;
                best = &screen;
            }
        }
    }
    return *best;
}

std::optional<ports::Screen> OverlayScreen::target(const engine_link::EngineState* state,
                                                   const std::vector<ports::Screen>& screens,
                                                   const std::optional<ports::Screen>& main, geometry::Point pointer) {
    if (screens.empty()) return std::nullopt;
    if (state != nullptr && state->groups) {
        const auto& groups = *state->groups;
        const auto focused = std::find_if(groups.begin(), groups.end(), [](const auto& group) {
            // A group that does not say whether it is visible counts as shown.
            return group.focused && group.visible.value_or(true);
        });
        if (focused != groups.end()) {
            const auto screen = std::find_if(screens.begin(), screens.end(), [&](const ports::Screen& s) {
                return static_cast<std::int64_t>(s.displayID) == focused->displayId;
            });
            if (screen != screens.end()) return *screen;
        }
    }
    const auto under = std::find_if(screens.begin(), screens.end(),
                                    [&](const ports::Screen& s) { return pointerIn(pointer, s.frame); });
    if (under != screens.end()) return *under;
    if (main) return *main;
    return screens.front();
}

}  // namespace korvix_app::overlays
