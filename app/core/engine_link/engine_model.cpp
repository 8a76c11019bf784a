/*
 * Holds the latest engine state and keeps the values derived from it in step. Changes enter
 * through set, which replaces the state, drops the cached strip and then recomputes the window
 * target and the observation, announcing as it goes.
 */
#include "app/core/engine_link/engine_model.h"

#include <algorithm>
#include <set>

#include "app/core/text/text.h"

namespace korvix_app::engine_link {

EngineModel::EngineModel(std::string hostBundleID) : hostBundleID_(std::move(hostBundleID)) {}

std::int64_t EngineModel::windowCount() const {
    if (!state_) return 0;
    return std::count_if(state_->windows.begin(), state_->windows.end(),
                         [](const EngineState::ManagedWindow& w) { return w.floating != true; });
}

std::vector<EngineState::ManagedWindow> EngineModel::floatingApplications() const {
    std::vector<EngineState::ManagedWindow> list;
    if (!state_) return list;
    std::set<std::string, std::less<>> seen;
    for (const auto& window : state_->windows) {
        // The strip test comes first, so a window that cannot join does not use up its
        // application's single place.
        if (window.canBeAddedToStrip() && seen.insert(window.bundleId).second) list.push_back(window);
    }
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        return text::naturalCompare(a.appName, b.appName) < 0;
    });
    return list;
}

// The reference is into the cache, so a new state or a call with another gap changes what it
// refers to.
const std::optional<strip::StripModel>& EngineModel::strip(double gap) const {
    static const std::optional<strip::StripModel> none;
    if (!running()) return none;
    if (!stripCache_ || stripCache_->gap != gap) stripCache_ = StripCache{gap, strip::StripModel::make(&*state_, gap)};
    return stripCache_->model;
}

bool EngineModel::set(std::optional<EngineState> state, std::optional<EngineState>* previous) {
    if (state == state_) return false;
    if (previous != nullptr) *previous = std::move(state_);
    state_ = std::move(state);
    // Dropped before the announcement, so a listener that asks for the strip gets one built from
    // the new state. The window target and observation are still the old ones at that point.
    stripCache_.reset();
    changed.emit(Field::state);

    auto target = WindowTarget::next(windowTarget_, state_ ? &*state_ : nullptr, hostBundleID_);
    if (target != windowTarget_) {
        windowTarget_ = std::move(target);
        changed.emit(Field::windowTarget);
    }
    if (!state_) {
        observation_ = {};
        changed.emit(Field::observation);
    } else if (auto observation = tutorial::TutorialObservation::make(*state_); observation != observation_) {
        observation_ = std::move(observation);
        changed.emit(Field::observation);
    }
    return true;
}

}  // namespace korvix_app::engine_link
