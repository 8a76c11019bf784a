/*
 * Judges the tutorial's moves by comparing snapshots of the strip. TutorialObservation::make
 * builds a snapshot from the engine state, and TutorialProgress::observe compares it with a stored
 * baseline through completes, which holds the rule for each move. A completed move advances the
 * index and makes that snapshot the new baseline. Moves are therefore judged one at a time and in
 * enum order, until the index runs past the last one or the tutorial is skipped.
 */
#include "app/core/tutorial/tutorial_progress.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "app/core/engine_link/engine_state.h"

namespace korvix_app::tutorial {

using engine_link::EngineState;

namespace {

std::set<std::int64_t> windowSet(const TutorialObservation& o) { return {o.order.begin(), o.order.end()}; }

// Compares the windows without regard to order. An empty strip never matches, so two empty
// snapshots cannot complete a move that relies on this check.
bool sameWindows(const TutorialObservation& old, const TutorialObservation& now) {
    return !now.order.empty() && windowSet(old) == windowSet(now);
}

double lengthOf(const TutorialObservation& o, std::int64_t id) {
    auto found = o.lengths.find(id);
    return found == o.lengths.end() ? 0 : found->second;
}

}  // namespace

// The upper bound also ends the tutorial: after the fifth move the index is 5, which gives no move
// here, so current() is empty.
std::optional<TutorialMove> tutorialMove(std::int64_t rawValue) {
    if (rawValue < 0 || rawValue > 4) return std::nullopt;
    return static_cast<TutorialMove>(rawValue);
}

std::string_view title(TutorialMove move) {
    // Indexed by the enum's value, so the entries must stay in the order of the moves, as in
    // action() below.
    static constexpr std::array<std::string_view, 5> titles = {
        "Focus a neighbor", "Move a window", "Change a width", "Stack two windows", "Turn a stack into tabs"};
    return titles[static_cast<std::size_t>(move)];
}

std::string_view action(TutorialMove move) {
    static constexpr std::array<std::string_view, 5> actions = {"focus-right", "move-right", "resize-grow", "stack",
                                                                "toggle-tabs"};
    return actions[static_cast<std::size_t>(move)];
}

TutorialObservation TutorialObservation::make(const EngineState& state) {
    const bool vertical = state.axis == "vertical";
    std::vector<const EngineState::Group*> groups;
    if (state.groups) {
        for (const auto& g : *state.groups)
            if (g.visible.value_or(true)) groups.push_back(&g);
    }
    // The engine lists each strip's columns in their order. Their frames do
    // not tell it: columns parked at a display edge overlap there, ordered by
    // their widths, and change places whenever the view scrolls.
    std::stable_sort(groups.begin(), groups.end(), [](const EngineState::Group* a, const EngineState::Group* b) {
        return a->displayId < b->displayId;
    });

    TutorialObservation o;
    for (const EngineState::Group* g : groups) {
        // Each window of a stack gets the whole column's length, not its own share of it.
        const double length = vertical ? g->frame.height : g->frame.width;
        for (std::int64_t id : g->windowIds) {
            o.order.push_back(id);
            o.lengths[id] = length;
        }
        if (g->windowIds.size() > 1) {
            ++o.stackedGroups;
            if (g->tabbed) ++o.tabbedGroups;
        }
    }
    auto focused = std::find_if(state.windows.begin(), state.windows.end(), [](const auto& w) { return w.focused; });
    if (focused != state.windows.end()) o.focusedWindowID = focused->id;
    return o;
}

std::optional<TutorialMove> TutorialProgress::current() const {
    if (skipped_) return std::nullopt;
    return tutorialMove(currentIndex_);
}

bool TutorialProgress::observe(const TutorialObservation& observation) {
    const auto move = current();
    if (!move) return false;
    if (!baseline_) {
        baseline_ = observation;
        return false;
    }
    // This test comes before the baseline is renewed below, so a window that opens in the same
    // snapshot as a new stack does not hide the stack.
    if (completes(*move, *baseline_, observation)) {
        ++currentIndex_;
        baseline_ = observation;
        return true;
    }
    // A baseline taken while no window had the focus (Korvix's own window was
    // in front, as right after onboarding) could never see the focus move:
    // the first snapshot with a focused window starts it anew.
    const bool focusJudgeable =
        *move != TutorialMove::focus || baseline_->focusedWindowID || !observation.focusedWindowID;
    // With the same windows the baseline stays, so small changes add up: from 500, a length of 512
    // and then 524 is measured as 12 and then 24.
    if (windowSet(*baseline_) != windowSet(observation) || !focusJudgeable) baseline_ = observation;
    return false;
}

// Counts windows, not columns, so two windows in one stack are enough for every move.
bool TutorialProgress::needsMoreWindows(const TutorialObservation& observation) const {
    const auto move = current();
    if (!move) return false;
    switch (*move) {
        case TutorialMove::focus:
        case TutorialMove::move:
        case TutorialMove::stack: return observation.order.size() < 2;
        case TutorialMove::resize:
        case TutorialMove::tabs: return observation.order.empty();
    }
    return false;
}

bool TutorialProgress::completes(TutorialMove move, const TutorialObservation& old, const TutorialObservation& now) {
    switch (move) {
        case TutorialMove::focus:
            // The old snapshot needs a focused window, but the new one does not: losing the focus
            // counts as a change. The order must be unchanged, so a reordering is not taken for a
            // focus move.
            return sameWindows(old, now) && old.order == now.order && old.focusedWindowID &&
                   now.focusedWindowID != old.focusedWindowID;
        case TutorialMove::move: return sameWindows(old, now) && old.order != now.order;
        case TutorialMove::resize:
            if (!sameWindows(old, now) || old.order != now.order) return false;
            // One window whose length grew or shrank by at least the threshold is enough, and it
            // need not be the focused one.
            return std::any_of(now.order.begin(), now.order.end(), [&](std::int64_t id) {
                return std::abs(lengthOf(now, id) - lengthOf(old, id)) >= resizeThreshold;
            });
        // Only the count matters here and for tabs, so windows may come or go, and a stack that
        // was already there does not complete the move.
        case TutorialMove::stack: return now.stackedGroups > old.stackedGroups;
        case TutorialMove::tabs: return now.tabbedGroups > old.tabbedGroups;
    }
    return false;
}

}  // namespace korvix_app::tutorial
