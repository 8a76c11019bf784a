#pragma once
// What the overlays tell each other while they are up: where the tutorial's
// coach panel stands (the cheat sheet and the minimap keep clear of it) and
// whether the cheat sheet shows (the minimap stays away meanwhile). One per
// process, used on the main thread only; controllers take it by reference so
// tests can hand them their own.

#include <optional>

#include "app/core/geometry/geometry.h"

namespace korvix_app::overlays {

struct OverlayFrames {
    // The coach panel's frame in screen coordinates while it shows.
    std::optional<geometry::Rect> coach;
    // From the moment the cheat sheet starts showing until it starts hiding.
    bool cheatSheetVisible = false;

    static OverlayFrames& shared();
};

}  // namespace korvix_app::overlays
