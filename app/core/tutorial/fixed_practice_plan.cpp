/*
 * Derives what the fixed-layout practice draws from the desk's current state, keeping nothing
 * between calls. Frames come from the strip model's own fixed placement rather than arithmetic
 * here.
 */
#include "app/core/tutorial/fixed_practice_plan.h"

#include <algorithm>

#include "app/core/strip/strip_model.h"

namespace korvix_app::tutorial {

std::vector<PracticeFixedLayout::Slot> FixedPracticePlan::shown(const PracticeFixedLayout& desk) {
    // Expanded focus without a focused window falls through to the ordinary slots.
    if (desk.focusExpanded() && desk.focused()) return {PracticeFixedLayout::Slot{{*desk.focused()}, *desk.focused()}};
    return desk.slots();
}

std::vector<geometry::Rect> FixedPracticePlan::frames(settings::LayoutMode mode, std::size_t count) {
    // The demonstration strip's columns only carry the rectangles.
    strip::StripModel model = strip::StripModel::sample(false, 1);
    // A count of 0 is raised to 1, so an empty desk is still laid out.
    model.placeFixed(mode, static_cast<std::int64_t>(std::max<std::size_t>(count, 1)), gap, padding);
    std::vector<geometry::Rect> out;
    for (const auto& column : model.columns) out.push_back(column.spatialFrame.value_or(geometry::Rect::null()));
    return out;
}

std::string_view FixedPracticePlan::symbol(std::int64_t window) {
    const auto count = static_cast<std::int64_t>(symbols.size());
    // The second modulo keeps negative numbers in range: with five symbols, 7 picks index 2 and -1
    // picks index 4.
    return symbols[static_cast<std::size_t>(((window % count) + count) % count)];
}

FixedPracticePlan::Controls FixedPracticePlan::controls(const PracticeFixedLayout& desk) {
    Controls c;
    c.open = static_cast<std::int64_t>(desk.windows().size()) < PracticeFixedLayout::maximumWindows;
    c.close = desk.focused().has_value();
    c.focusNext = desk.slots().size() >= 2;
    c.layoutFocus = desk.focused().has_value();
    c.focusExpanded = desk.focusExpanded();
    return c;
}

}  // namespace korvix_app::tutorial
