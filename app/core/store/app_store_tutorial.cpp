// The end of onboarding and the five-move tutorial in the store: the flow's
// choices written into the settings, management switched on, the tutorial
// started on a strip and advanced by every engine state the store applies;
// and the few fields the first-run and settings windows present.

#include "app/core/keys/key_chord.h"
#include "app/core/logging/log.h"
#include "app/core/store/app_store.h"
#include "app/core/store/app_store_parts.h"
#include "base/spdlog.h"

namespace korvix_app::store {

using logging::Log;

// Turns the first-run choices into stored settings and then drives the tutorial from live engine
// state. Both ways out of onboarding edit a copy of the settings, so refused choices never reach
// settings_. Finishing persists before it awaits enable, and the tutorial starts only if the
// engine runs and the display in use is laid out as a strip. From then on progress comes from
// observing live_; tutorial_ changes in place and is therefore announced by hand, while the active
// flag goes through assign.
void AppStore::setOnboarding(onboarding::OnboardingFlow flow) {
    assign(onboarding_, std::move(flow), StoreField::onboarding);
}
void AppStore::setShowWhatsNew(bool show) { assign(showWhatsNew_, show, StoreField::showWhatsNew); }
void AppStore::setShowPractice(bool show) { assign(showPractice_, show, StoreField::showPractice); }

runtime::Task<void> AppStore::finishOnboarding() {
    settings::PersistedSettings next = settings_;
    onboarding_.apply(next, connectedDisplays());
    next.lastSeenVersion = currentVersion();
    // The choices are checked like any edit: an invalid configuration never
    // becomes the last valid one.
    if (auto valid = next.configuration.validated(&settings_.configuration); !valid) {
        Log::app().error("onboarding choices refused: {}", settings::englishDescription(valid.error()));
        report(valid.error());
        co_return;
    }
    setSettings(std::move(next));
    // Read back from settings_, because next has just been moved from.
    lastValidConfiguration_ = settings_.configuration;
    configurationEpoch.renew();
    persist();

    co_await enable(false);
    if (!live_.running()) co_return;  // the settings stay applied; enabling reported why
    std::optional<std::string> undo;
    // An undo hot key that does not parse leaves undo empty, and the notice goes out without
    // keycaps.
    if (const auto chord = keys::KeyChord::parsing(settings_.undoHotkey)) undo = chord->inlineKeycaps();
    announceChange(notices::ChangeHUDEvent::Arranged{std::move(undo)});
    if (live_.running() && tutorialLayoutMode() == settings::LayoutMode::strip) startTutorial();
}

void AppStore::setUpLater() {
    settings::PersistedSettings next = settings_;
    // Leaving at any other step drops the flow's choices but still marks onboarding as done.
    bool keepChoices = onboarding_.step() == onboarding::OnboardingStep::enable;
    if (keepChoices) {
        onboarding_.apply(next, connectedDisplays());
        if (auto valid = next.configuration.validated(&settings_.configuration); !valid) {
            Log::app().error("onboarding choices refused: {}", settings::englishDescription(valid.error()));
            report(valid.error());
            // apply has already written into next, so the refused choices are removed by starting
            // again from settings_; unlike in finishOnboarding, the rest still runs.
            next = settings_;
            keepChoices = false;
        }
    }
    next.onboarded = true;
    next.lastSeenVersion = currentVersion();
    setSettings(std::move(next));
    if (keepChoices) {
        lastValidConfiguration_ = settings_.configuration;
        configurationEpoch.renew();
    }
    persist();
}

void AppStore::startTutorial() {
    tutorial_.restart();
    announce(StoreField::tutorial);
    // Must be set before advanceTutorial, which returns at once while the flag is false.
    assign(tutorialActive_, true, StoreField::tutorialActive);
    coach().show();
    advanceTutorial();
}

void AppStore::skipTutorial() {
    tutorial_.skip();
    announce(StoreField::tutorial);
    assign(tutorialActive_, false, StoreField::tutorialActive);
    coach().hide();
}

void AppStore::advanceTutorial() {
    if (!tutorialActive_) return;
    // Kept for comparison, so that a state which moves nothing forward is not announced; the coach
    // is still placed again.
    const tutorial::TutorialProgress before = tutorial_;
    tutorial_.observe(live_.observation());
    if (!(tutorial_ == before)) announce(StoreField::tutorial);
    if (tutorial_.finished()) {
        // With the flag down, later engine states return early and the finish is handled once.
        assign(tutorialActive_, false, StoreField::tutorialActive);
        settings_.tutorialCompleted = true;
        announce(StoreField::settings);
        persist();
        coach().showFinished();
    } else {
        coach().update();
    }
}

// The mode the engine reports for the active display wins, then the policy configured for that
// display and space. Without an active display the first one counts; without any, the general
// layout mode does.
settings::LayoutMode AppStore::tutorialLayoutMode() const {
    const auto& configuration = settings_.configuration;
    const auto& state = live_.state();
    if (!state || state->displays.empty()) return configuration.layoutMode;
    const engine_link::EngineState::Display* display = &state->displays.front();
    for (const auto& candidate : state->displays) {
        if (candidate.active == true) {
            display = &candidate;
            break;
        }
    }
    if (display->layoutMode) return *display->layoutMode;
    return configuration.layoutPolicy(display->id, display->spaceId).mode;
}

std::vector<std::string> AppStore::keycaps(tutorial::TutorialMove move) const {
    const std::string_view action = tutorial::action(move);
    for (const auto& binding : settings_.configuration.shortcuts) {
        // The first binding of the action decides, even when it has no keycaps.
        if (binding.action != action) continue;
        auto groups = binding.keycapGroups();
        return groups.empty() ? std::vector<std::string>{} : std::move(groups.front());
    }
    return {};
}

}  // namespace korvix_app::store
