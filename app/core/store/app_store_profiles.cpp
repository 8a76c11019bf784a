// Profiles as the store applies them (their configuration), by hand, by hot
// key, for a display set or from automation; and the places where profile
// Docks, desks and the last desk will join in. Profile Docks, desk runs and
// the last-desk file are not part of the application yet: those hooks keep
// nothing and change nothing.

#include "app/core/desks/display_arrangement.h"
#include "app/core/localization/localizer.h"
#include "app/core/localization/safe_format.h"
#include "app/core/store/app_store.h"
#include "app/core/store/app_store_parts.h"

namespace korvix_app::store {

using localization::L;

void AppStore::applyProfile(const settings::LayoutProfile& profile, bool /*interactive*/) {
    updateConfiguration(settings_.configuration.applying(profile.configuration));
}

void AppStore::applyProfileForCurrentArrangement() {
    std::string arrangement = currentArrangement();
    if (arrangement == lastArrangement_) return;
    lastArrangement_ = std::move(arrangement);
    const auto* profile = desks::DisplayArrangement::profile(lastArrangement_, settings_.profiles);
    if (profile == nullptr) return;
    const settings::LayoutProfile chosen = *profile;
    applyProfile(chosen, false);
    setNotice(localization::formatText(L("Displays changed. Applied the %@ profile."), chosen.displayName()));
}

namespace {

// Quitting, management off, or another operation running.
bool profileRequestsUnavailable(const AppStore& store) {
    return store.quitting() || !store.live().running() || store.busyOperations() > 0;
}

}  // namespace

profiles::ProfileRequestOutcome AppStore::applyProfile(const settings::ProfileSelector& selector) {
    if (profileRequestsUnavailable(*this)) return {profiles::ProfileOutcomeUnavailable{}};
    const auto found = settings::ProfileLookup::find(selector, settings_.profiles);
    switch (found.kind) {
        case settings::ProfileLookup::Result::Kind::notFound:
            setNotice(L("No profile matches that name or ID."));
            return {profiles::ProfileOutcomeNotFound{}};
        case settings::ProfileLookup::Result::Kind::ambiguous:
            setNotice(L("More than one profile has that name."));
            return {profiles::ProfileOutcomeAmbiguous{}};
        case settings::ProfileLookup::Result::Kind::found: break;
    }
    applyProfile(*found.profile, false);
    return {profiles::ProfileRequestOutcome::Applied{found.profile->displayName()}};
}

profiles::DeskRestoreOutcome AppStore::restoreDesk(const std::optional<settings::ProfileSelector>& selector) {
    if (profileRequestsUnavailable(*this)) return {profiles::ProfileOutcomeUnavailable{}};
    if (!selector) {
        setNotice(L("No work mode has been applied yet."));
        return {profiles::DeskRestoreOutcome::NothingApplied{}};
    }
    const auto found = settings::ProfileLookup::find(*selector, settings_.profiles);
    if (found.kind == settings::ProfileLookup::Result::Kind::notFound) {
        setNotice(L("No profile matches that name or ID."));
        return {profiles::ProfileOutcomeNotFound{}};
    }
    if (found.kind == settings::ProfileLookup::Result::Kind::ambiguous) {
        setNotice(L("More than one profile has that name."));
        return {profiles::ProfileOutcomeAmbiguous{}};
    }
    if (!found.profile->desk || found.profile->desk->slotCount() == 0) {
        setNotice(L("That profile has no saved desk."));
        return {profiles::DeskRestoreOutcome::NoDesk{}};
    }
    // Desks cannot be run yet.
    return {profiles::ProfileOutcomeUnavailable{}};
}

profiles::DeskCaptureOutcome AppStore::captureDesk(const settings::ProfileSelector& selector) {
    if (profileRequestsUnavailable(*this)) return {profiles::ProfileOutcomeUnavailable{}};
    const auto found = settings::ProfileLookup::find(selector, settings_.profiles);
    if (found.kind == settings::ProfileLookup::Result::Kind::notFound) {
        setNotice(L("No profile matches that name or ID."));
        return {profiles::ProfileOutcomeNotFound{}};
    }
    if (found.kind == settings::ProfileLookup::Result::Kind::ambiguous) {
        setNotice(L("More than one profile has that name."));
        return {profiles::ProfileOutcomeAmbiguous{}};
    }
    if (found.profile->desk && found.profile->desk->slotCount() > 0) {
        setNotice(L("That profile already has a desk. Capture it from Profiles to replace it."));
        return {profiles::DeskCaptureOutcome::AlreadyHasDesk{}};
    }
    // Desks cannot be captured yet.
    return {profiles::ProfileOutcomeUnavailable{}};
}

void AppStore::reconcileDockEdge(bool /*force*/) {}
void AppStore::cleanUpStaleDockLease() {}
runtime::Task<void> AppStore::restoreDockEdgeBeforeQuit(double /*limitSeconds*/) { co_return; }
runtime::Task<void> AppStore::prepareLastDesk() { co_return; }
void AppStore::noteLastDesk(const engine_link::EngineState* /*state*/, bool /*whileQuitting*/) {}
void AppStore::flushLastDesk() {}
runtime::Task<ProfileDockUndoResult> AppStore::takeProfileDockUndo() { co_return ProfileDockUndoResult::none; }

}  // namespace korvix_app::store
