/*
 * Chooses the size to keep for a window when the system reports a real one beside the size wanted.
 * Unless held_short flags the pair, the real size wins; otherwise the wanted frame and the bounds
 * of every display go to the frame-motion helpers, which decide.
 */
#include "engine/ecs/model/display_edges.h"

#include <vector>

#include "engine/layout/frame_motion.h"

namespace korvix_engine::model {

namespace {

std::vector<layout::Rect> display_rects_of(const DisplayBounds& displays) {
    std::vector<layout::Rect> rects;
    for (const Display& display : displays) rects.push_back(display.bounds);
    return rects;
}

}  // namespace

// An id that matches no display excludes nothing, so all bounds come back.
std::vector<layout::Rect> other_display_bounds(const DisplayBounds& displays, decltype(Display::id) id) {
    std::vector<layout::Rect> rects;
    for (const Display& display : displays)
        if (display.id != id) rects.push_back(display.bounds);
    return rects;
}

layout::Size size_kept_from_readback(const DisplayBounds& displays, layout::Point origin, layout::Size wanted,
                                     layout::Size real) {
    // Returning here also avoids collecting the display rectangles.
    if (!layout::held_short(wanted, real)) return real;
    return layout::size_kept_from_readback(layout::rect_at(origin.x, origin.y, wanted.width, wanted.height), real,
                                           display_rects_of(displays));
}

// Takes the whole reported frame, not just its size, so the helper also sees where the window
// really is.
layout::Size size_kept_from_change(const DisplayBounds& displays, layout::Point origin, layout::Size wanted,
                                   const layout::Rect& real) {
    const layout::Size real_size{layout::width_of(real), layout::height_of(real)};
    if (!layout::held_short(wanted, real_size)) return real_size;
    return layout::size_kept_from_change(layout::rect_at(origin.x, origin.y, wanted.width, wanted.height), real,
                                         display_rects_of(displays));
}

}  // namespace korvix_engine::model
