#pragma once
// The application's holder of the engine's latest state document. The store
// is its only writer; views read it and redraw when it announces a change.
// Besides the state it keeps two values derived once per change, the window
// that window commands target and the tutorial's observation of the strip,
// and it keeps the strip miniature it last built.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/engine_link/engine_state.h"
#include "app/core/engine_link/window_target.h"
#include "app/core/signals/signal.h"
#include "app/core/strip/strip_model.h"
#include "app/core/tutorial/tutorial_progress.h"

namespace korvix_app::engine_link {

class EngineModel {
public:
    enum class Field : std::uint8_t { state, observation, windowTarget };

    // The windows of the host application (its own panels) are never targeted.
    explicit EngineModel(std::string hostBundleID);

    const std::optional<EngineState>& state() const { return state_; }
    const tutorial::TutorialObservation& observation() const { return observation_; }
    const std::optional<WindowTarget>& windowTarget() const { return windowTarget_; }

    // A state is held, it runs and it is not paused.
    bool running() const { return state_ && state_->running && !state_->paused; }
    // A state is held, whatever its flags.
    bool connected() const { return state_.has_value(); }
    // The windows that do not float.
    std::int64_t windowCount() const;
    // One window per application whose floating windows can join the strip,
    // sorted by application name as a person would (case aside, numbers by value).
    std::vector<EngineState::ManagedWindow> floatingApplications() const;

    // The strip miniature of the running state for a gap; built once per state
    // and gap however many views ask.
    const std::optional<strip::StripModel>& strip(double gap) const;

    // Takes a new state (or none); nothing happens when it equals the one held.
    // Returns whether it changed; when it did and `previous` is given, the
    // state it replaced is moved there.
    bool set(std::optional<EngineState> state, std::optional<EngineState>* previous = nullptr);

    // Announced after each field that changed, in the order state, window
    // target, observation.
    signals::Signal<Field> changed;

private:
    std::string hostBundleID_;
    std::optional<EngineState> state_;
    tutorial::TutorialObservation observation_;
    std::optional<WindowTarget> windowTarget_;
    struct StripCache {
        double gap = 0;
        std::optional<strip::StripModel> model;
    };
    mutable std::optional<StripCache> stripCache_;
};

}  // namespace korvix_app::engine_link
