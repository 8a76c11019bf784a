#pragma once
// Ready-made layouts for kinds of work, offered as cards in the General pane.
// Trying one changes the layout fields only (mode and slots for a fixed
// layout; mode, direction and new-window width for the strip); display and
// Space choices, spacing, rules and shortcuts stay. A card is "in use" when
// trying its idea would change nothing, compared exactly.
//
// The miniature of an idea is a few rectangles inside an 8-point margin; its
// highlight steps from one rectangle to the next.

#include <cstdint>
#include <string>
#include <vector>

#include "app/core/geometry/geometry.h"
#include "app/core/settings/app_configuration.h"

namespace korvix_app::general_pane {

struct LayoutIdea {
    std::string id;      // keys the card and names its button ("ideas.try.<id>")
    std::string title;   // English localisation keys
    std::string detail;
    settings::LayoutMode mode = settings::LayoutMode::strip;
    std::int64_t slots = 2;
    settings::LayoutAxis axis = settings::LayoutAxis::horizontal;
    double newWindowWidth = 0.667;

    friend bool operator==(const LayoutIdea&, const LayoutIdea&) = default;

    // The configuration the idea makes of `configuration`.
    settings::AppConfiguration applied(const settings::AppConfiguration& configuration) const;
    // Trying it would change nothing.
    bool isCurrent(const settings::AppConfiguration& configuration) const { return applied(configuration) == configuration; }
};

// The six ideas, in the order the cards show them.
const std::vector<LayoutIdea>& layoutIdeas();

// The miniature's rectangles for a drawing of that size, in drawing order.
std::vector<geometry::Rect> ideaFrames(const LayoutIdea& idea, double width, double height);
// How many steps the highlight takes before it is back on the first
// rectangle: the rectangles of the reference 100 x 60 miniature, at least 1.
std::size_t ideaHighlightSteps(const LayoutIdea& idea);
// The rectangle highlighted after `tick` steps, of `count`.
std::size_t ideaHighlighted(std::int64_t tick, std::size_t count);

}  // namespace korvix_app::general_pane
