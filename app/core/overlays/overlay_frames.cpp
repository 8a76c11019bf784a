/*
 * Holds the shared OverlayFrames, made on the first call.
 */
#include "app/core/overlays/overlay_frames.h"

namespace korvix_app::overlays {

OverlayFrames& OverlayFrames::shared() {
    static OverlayFrames frames;
    return frames;
}

}  // namespace korvix_app::overlays
