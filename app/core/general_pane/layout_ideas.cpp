/*
 * Turns a fixed table of layout presets into configurations and into the rectangles of their
 * miniatures. A preset is laid over a copy of the caller's configuration, and whether a card is in
 * use follows from comparing that copy with the original. The frames are worked out from the same
 * preset fields, and the highlight takes its step count from the number of frames, so it follows
 * the drawing without a count of its own.
 */
#include "app/core/general_pane/layout_ideas.h"

#include <algorithm>

namespace korvix_app::general_pane {

using settings::LayoutAxis;
using settings::LayoutMode;

// Fields the mode does not use keep the caller's values, so isCurrent does not compare them
// against the idea: a strip idea matches whatever layoutSlots holds.
settings::AppConfiguration LayoutIdea::applied(const settings::AppConfiguration& configuration) const {
    settings::AppConfiguration next = configuration;
    next.layoutMode = mode;
    if (mode == LayoutMode::strip) {
        next.axis = axis;
        next.newWindowWidth = newWindowWidth;
    } else {
        next.layoutSlots = slots;
    }
    return next;
}

const std::vector<LayoutIdea>& layoutIdeas() {
    static const std::vector<LayoutIdea> ideas = {
        {"coding", "Coding", "Editor wide in the middle, terminal and docs one step away.", LayoutMode::strip, 2,
         LayoutAxis::horizontal, 0.667},
        {"writing", "Writing with references", "Your draft and your source side by side.", LayoutMode::columns, 2,
         LayoutAxis::horizontal, 0.667},
        {"research", "Research", "Four windows in view at once.", LayoutMode::grid, 4, LayoutAxis::horizontal, 0.667},
        {"calls", "Video calls and notes", "The call and your notes share the screen in halves.", LayoutMode::strip, 2,
         LayoutAxis::horizontal, 0.5},
        {"ultrawide", "Ultrawide display", "Three columns across a wide screen.", LayoutMode::columns, 3,
         LayoutAxis::horizontal, 0.667},
        {"portrait", "Portrait display", "A strip that runs top to bottom.", LayoutMode::strip, 2, LayoutAxis::vertical,
         0.667},
    };
    return ideas;
}

std::vector<geometry::Rect> ideaFrames(const LayoutIdea& idea, double width, double height) {
    constexpr double spacing = 4;
    const geometry::Rect inner{8, 8, width - 16, height - 16};
    std::vector<geometry::Rect> frames;
    switch (idea.mode) {
        case LayoutMode::grid: {
            // Always two by two, whatever the slots.
            const double w = (inner.width - spacing) / 2;
            const double h = (inner.height - spacing) / 2;
            for (int row = 0; row < 2; ++row)
                for (int column = 0; column < 2; ++column)
                    frames.push_back({inner.x + column * (w + spacing), inner.y + row * (h + spacing), w, h});
            break;
        }
        case LayoutMode::columns: {
            // At least one column, so that zero slots do not divide by zero below.
            const std::int64_t n = std::max<std::int64_t>(idea.slots, 1);
            const double w = (inner.width - spacing * double(n - 1)) / double(n);
            for (std::int64_t j = 0; j < n; ++j)
                frames.push_back({inner.x + double(j) * (w + spacing), inner.y, w, inner.height});
            break;
        }
        case LayoutMode::strip: {
            if (idea.axis == LayoutAxis::vertical) {
                const double w = 0.44 * inner.width;
                // Centres the column, 0.22 being half of 0.44: an inner width of 100 gives x = 8 +
                // 50 - 22 = 36 and a width of 44.
                const double x = inner.x + inner.width / 2 - 0.22 * inner.width;
                const double h = (inner.height - spacing) / 2;
                frames.push_back({x, inner.y, w, h});
                frames.push_back({x, inner.y + h + spacing, w, h});
            } else {
                const double share = idea.newWindowWidth > 0 ? idea.newWindowWidth : 0.5;
                // The 2 is half the spacing, so a share of 0.5 gives equal halves: of 100 points,
                // 48, a gap of 4, and 48.
                const double first = inner.width * share - 2;
                frames.push_back({inner.x, inner.y, first, inner.height});
                const double x = inner.x + first + spacing;
                frames.push_back({x, inner.y, inner.x + inner.width - x, inner.height});
            }
            break;
        }
    }
    return frames;
}

std::size_t ideaHighlightSteps(const LayoutIdea& idea) {
    // The number of frames depends on mode and slots, not on the size passed here.
    return std::max<std::size_t>(ideaFrames(idea, 100, 60).size(), 1);
}

std::size_t ideaHighlighted(std::int64_t tick, std::size_t count) {
    if (count == 0) return 0;
    const auto n = std::int64_t(count);
    // The second remainder keeps negative ticks in range: tick -1 of 3 gives -1, then 2, then 2.
    return std::size_t(((tick % n) + n) % n);
}

}  // namespace korvix_app::general_pane
