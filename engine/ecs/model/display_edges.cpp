#include "engine/ecs/model/display_edges.h"

#include <vector>

#include "engine/layout/frame_motion.h"

namespace korvix_engine::model {

layout::Size size_kept_from_readback(const DisplayBounds& displays, layout::Point origin, layout::Size wanted,
                                     layout::Size real) {
    if (!layout::held_short(wanted, real)) return real;
    std::vector<layout::Rect> bounds;
    for (const Display& display : displays) bounds.push_back(display.bounds);
    return layout::size_kept_from_readback(layout::rect_at(origin.x, origin.y, wanted.width, wanted.height), real, bounds);
}

}  // namespace korvix_engine::model
