/*
 * Decides which practice buttons can act, carries out a pressed one on the strip and words the
 * coaching line. Until the tutorial is finished, moving, resizing, stacking and tabs unlock only
 * while they are the current move; focusing depends on the strip alone. The vertical flag changes
 * titles and symbols, not which actions are offered.
 */
#include "app/core/tutorial/practice_card_plan.h"

#include <algorithm>

namespace korvix_app::tutorial {

bool PracticeCardPlan::allows(const TutorialProgress& progress, TutorialMove move) {
    return progress.finished() || progress.current() == move;
}

std::vector<PracticeCardPlan::Button> PracticeCardPlan::buttons(const PracticeStrip& strip,
                                                                const TutorialProgress& progress, bool vertical) {
    // The strip must have at least one column, since the focused one is read straight away.
    const std::size_t i = strip.focusedColumn();
    const std::size_t n = strip.columns().size();
    const auto& focused = strip.columns()[i];
    const auto& presets = PracticeStrip::widths;
    // A width between two presets can go both ways; at the largest preset only narrower remains,
    // at the smallest only wider.
    const bool wider = std::ranges::any_of(presets, [&](double p) { return p > focused.width; });
    const bool narrower = std::ranges::any_of(presets, [&](double p) { return p < focused.width; });
    auto make = [&](Action action, std::string_view horizontalTitle, std::string_view verticalTitle,
                    std::string_view horizontalSymbol, std::string_view verticalSymbol, TutorialMove move,
                    bool enabled) {
        Button b{action, vertical ? verticalTitle : horizontalTitle, vertical ? verticalSymbol : horizontalSymbol,
                 move, enabled, false};
        // Highlighting needs both conditions: the focus buttons stay enabled out of turn but are
        // not highlighted then, and a current move that the strip cannot make is not highlighted
        // either.
        b.highlighted = enabled && progress.current() == move;
        return b;
    };
    return {
        make(Action::focusPrevious, "Focus previous", "Focus previous", "arrow.left", "arrow.up", TutorialMove::focus,
             i > 0),
        make(Action::focusNext, "Focus next", "Focus next", "arrow.right", "arrow.down", TutorialMove::focus,
             i + 1 < n),
        make(Action::moveWindow, "Move window", "Move window", "arrow.left.arrow.right", "arrow.up.arrow.down",
             TutorialMove::move, allows(progress, TutorialMove::move) && n >= 2),
        make(Action::wider, "Wider", "Resize Taller", "plus", "plus", TutorialMove::resize,
             allows(progress, TutorialMove::resize) && wider),
        make(Action::narrower, "Narrower", "Resize Shorter", "minus.circle", "minus.circle", TutorialMove::resize,
             allows(progress, TutorialMove::resize) && narrower),
        make(Action::stack, "Stack", "Stack", "square.split.1x2", "square.split.1x2", TutorialMove::stack,
             allows(progress, TutorialMove::stack) && n >= 2),
        make(Action::toggleTabs, "Toggle tabs", "Toggle tabs", "rectangle.stack", "rectangle.stack",
             TutorialMove::tabs, allows(progress, TutorialMove::tabs) && focused.windows.size() >= 2),
    };
}

// Neither the tutorial's progress nor the enabled state is checked here; that gating lives in
// buttons().
void PracticeCardPlan::perform(Action action, PracticeStrip& strip) {
    switch (action) {
        case Action::focusPrevious: strip.focusBy(-1); break;
        case Action::focusNext: strip.focusBy(+1); break;
        case Action::moveWindow:
            // Moves forward unless the focused column is last, then back: with three columns,
            // index 1 goes forward and index 2 goes back.
            strip.moveBy(strip.focusedColumn() + 1 < strip.columns().size() ? +1 : -1);
            break;
        case Action::wider: strip.resizeBy(+1); break;
        case Action::narrower: strip.resizeBy(-1); break;
        case Action::stack: strip.stack(); break;
        case Action::toggleTabs: strip.toggleTabs(); break;
    }
}

std::optional<PracticeCardPlan::Coaching> PracticeCardPlan::coaching(const TutorialProgress& progress,
                                                                     bool vertical) {
    if (progress.finished()) return Coaching{true, 5, 5, "That was all five moves."};
    const auto move = progress.current();
    // Unfinished progress without a current move yields no coaching at all.
    if (!move) return std::nullopt;
    // Only resizing is reworded for a vertical strip, matching the "Resize Taller" and "Resize
    // Shorter" buttons.
    const std::string_view moveTitle =
        vertical && *move == TutorialMove::resize ? std::string_view("Window size") : title(*move);
    return Coaching{false, progress.completedCount(), static_cast<std::int64_t>(*move) + 1, moveTitle};
}

}  // namespace korvix_app::tutorial
