// Profiles as the store applies them, by hand, by hot key, for a display set
// or from automation (the configuration, then the profile's Dock, then its
// desk); saving the current setup; a profile's hot key and its display set;
// profile files out and in.

#include <algorithm>
#include <variant>

#include "app/core/desks/desk_capture.h"
#include "app/core/desks/display_arrangement.h"
#include "app/core/dock/dock_files.h"
#include "app/core/keys/key_chord.h"
#include "app/core/localization/localizer.h"
#include "app/core/localization/safe_format.h"
#include "app/core/profiles/profile_hotkeys.h"
#include "app/core/settings/profile_document.h"
#include "app/core/store/app_store.h"
#include "app/core/store/app_store_parts.h"
#include "app/core/text/text.h"
#include "base/atomic_write.h"

namespace korvix_app::store {

using localization::L;

// Brings a profile into effect and manages the stored ones. Applying one drops the old Dock undo
// step, updates the configuration, and then hands the profile to the Dock and the desk; the Dock
// must come after the update because its step reads configurationEpoch as it starts. Requests from
// automation and links first pass profileRequestsUnavailable, then look the profile up and answer
// with an outcome. Imported files and links that need consent are parked in pendingImport_ and
// linkConfirmation_ until confirmed or cancelled. Edits write into settings_ directly, so they
// announce and persist themselves.
void AppStore::applyProfile(const settings::LayoutProfile& profile, bool interactive) {
    const settings::AppConfiguration current = settings_.configuration;
    const settings::AppConfiguration next = current.applying(profile.configuration);
    const bool layoutChanged = next != current;
    assign(profileDockUndo_, std::optional<profiles::ProfileDockUndo>(), StoreField::profileDockUndo);
    updateConfiguration(next);
    const std::string name = text::composable(profile.displayName());
    if (live_.running()) {
        setNotice(L("Profile applied") + ": " + name);
    } else {
        setNotice(localization::formatText(L("Korvix is off. \u201c%@\u201d applies when you turn it on."), name));
    }
    announceChange(notices::ChangeHUDEvent::Profile{name});
    // Remembered for a later restore without a selector. A desk whose applies is false counts here
    // too; deskToRestore tests that when it is asked.
    if (profile.desk && !profile.desk->isEmpty()) lastDeskProfileID_ = profile.id;
    applyProfileDock(profile, interactive, layoutChanged);
    applyProfileDesk(profile, interactive);
}

void AppStore::applyProfileForCurrentArrangement() {
    std::string arrangement = currentArrangement();
    // The same display set as last time does nothing, so repeated calls do not apply the profile
    // again. A new set is recorded even when no profile matches it.
    if (arrangement == lastArrangement_) return;
    lastArrangement_ = std::move(arrangement);
    const auto* profile = desks::DisplayArrangement::profile(lastArrangement_, settings_.profiles);
    if (profile == nullptr) return;
    // A copy, because the pointer may lead into settings_.profiles while applyProfile works on
    // settings_.
    const settings::LayoutProfile chosen = *profile;
    applyProfile(chosen, false);
    setNotice(localization::formatText(L("Displays changed. Applied the %@ profile."),
                                              text::composable(chosen.displayName())));
}

void AppStore::saveProfile(std::string_view name) {
    std::string trimmed = text::trimmed(name);
    // Blank names and names over 100 characters are dropped without a message. Graphemes are
    // counted, not bytes, so an accented letter counts once: 100 of them pass, 101 do not.
    if (trimmed.empty() || text::graphemeCount(trimmed) > 100) return;
    settings_.profiles.push_back(settings::LayoutProfile::make(ids::Uuid::random(), std::move(trimmed),
                                                               settings_.configuration.portable()));
    announce(StoreField::settings);
    persist();
}

// Returns a message when the chord is refused and nothing otherwise; an unknown profile also
// returns nothing if the chord is free. Passing no chord removes the profile's hot key.
std::optional<std::string> AppStore::setProfileHotkey(const ids::Uuid& id, const std::optional<std::string>& chord) {
    if (!chord) {
        if (settings::LayoutProfile* profile = profileWithID(id)) {
            profile->hotkey.reset();
            announce(StoreField::settings);
            persist();
        }
        return std::nullopt;
    }
    const auto parsed = keys::KeyChord::parsing(*chord);
    if (!parsed) return L("That shortcut is not supported.");
    const auto owners = profiles::ProfileHotkeys::reserved(settings_.configuration.shortcuts,
                                                           settings_.cheatSheetHotkey, settings_.overviewHotkey,
                                                           settings_.undoHotkey, settings_.profiles, id);
    if (auto owner = owners.find(parsed->identity()); owner != owners.end()) {
        return localization::formatText(L("Already used by %@."), owner->second);
    }
    if (settings::LayoutProfile* profile = profileWithID(id)) {
        profile->hotkey = parsed->serialized();
        announce(StoreField::settings);
        persist();
    }
    return std::nullopt;
}

void AppStore::setProfileAutoApply(const ids::Uuid& id, bool enabled) {
    const std::string signature = currentArrangement();
    settings::LayoutProfile* profile = profileWithID(id);
    if (profile == nullptr) return;
    // Ties the profile to the current display set, or unties it. The profile is not applied here,
    // and turning this off leaves other profiles alone.
    profile->arrangement = enabled ? std::optional(signature) : std::nullopt;
    if (enabled) {
        // One profile per display set: the last one enabled wins.
        bool first = true;
        for (auto& other : settings_.profiles) {
            // Spares one entry with this id. If two entries shared the id, the second would be
            // treated like the others and lose the signature, so the rule holds for duplicates as
            // well.
            if (other.id == id && first) {
                first = false;
                continue;
            }
            if (other.arrangement == signature) other.arrangement.reset();
        }
    }
    announce(StoreField::settings);
    persist();
}

std::string AppStore::proposedExportName(const settings::LayoutProfile& profile) {
    // The name comes from outside (an imported file): it may not leave the folder.
    std::string safe;
    for (char c : text::trimmed(profile.name)) {
        // Where char is signed, the bytes of UTF-8 letters beyond ASCII are negative and would
        // count as less than 0x20; without the cast each would become a dash.
        const auto byte = static_cast<unsigned char>(c);
        safe += (c == '/' || c == ':' || c == '\\' || byte < 0x20 || byte == 0x7F) ? '-' : c;
    }
    if (text::hasControlOrFormatCharacter(safe)) {
        std::string plain;
        for (const std::string& word : text::whitespaceWords(safe)) plain += (plain.empty() ? "" : " ") + word;
        safe = plain;
    }
    while (!safe.empty() && safe.front() == '.') safe.erase(safe.begin());
    // Leading dots, which would hide the file, are gone by now: "../Work" became "..-Work" and
    // then "-Work". A name of dots alone ends up empty and is exported as "Profile.korvix.json".
    if (safe.empty()) safe = "Profile";
    return safe + ".korvix.json";
}

void AppStore::exportProfile(const settings::LayoutProfile& profile, const std::filesystem::path& file) {
    auto bytes = settings::ProfileDocument(profile).encoded();
    if (!bytes) {
        reportRecoverable(bytes.error().message);
        return;
    }
    if (auto written = korvix::write_atomically(file, *bytes); !written) reportRecoverable(written.error().message);
}

void AppStore::importProfile() {
    const auto file = environment_.chooseOpenFile({{"public.json"}});
    if (!file || file->empty()) return;
    importProfile(*file);
}

void AppStore::importProfile(const std::filesystem::path& file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error) {
        reportRecoverable(error.message());
        return;
    }
    // The limit itself is refused, and the read below uses the limit minus one to match: with a
    // limit of 1000, 999 bytes pass and 1000 do not. This test spares reading a huge file; the
    // bounded read covers one that grows in between.
    if (size >= settings::ProfileDocument::sizeLimit) {
        report(settings::ConfigurationError::oversizedImport);
        return;
    }
    auto bytes = dock::readFileLimited(file, settings::ProfileDocument::sizeLimit - 1);
    if (!bytes) {
        reportRecoverable(bytes.error().message);
        return;
    }
    auto document = settings::ProfileDocument::decode(*bytes, settings_.profiles);
    if (!document) {
        reportRecoverable(document.error().localizedDescription());
        return;
    }
    // The profile waits here and is not in settings_ yet; confirmImport adds it. A second import
    // before that replaces the waiting one.
    assign(pendingImport_, std::optional(document->profile), StoreField::pendingImport);
}

void AppStore::confirmImport() {
    if (!pendingImport_) return;
    settings::LayoutProfile profile = std::move(*pendingImport_);
    // A fresh id keeps the import apart from the stored profiles: the same file imported twice
    // makes two profiles that can be edited separately.
    profile.id = ids::Uuid::random();
    settings_.profiles.push_back(std::move(profile));
    // Moving the profile out left the optional filled, so assign still sees a difference and
    // announces it. Resetting it by hand first would make the two equal, and no announcement would
    // follow.
    assign(pendingImport_, std::optional<settings::LayoutProfile>(), StoreField::pendingImport);
    announce(StoreField::settings);
    persist();
}

void AppStore::cancelImport() {
    assign(pendingImport_, std::optional<settings::LayoutProfile>(), StoreField::pendingImport);
}

// --- Automation ------------------------------------------------------------------

namespace {

// Quitting, management off, or another operation running.
bool profileRequestsUnavailable(const AppStore& store) {
    // Asked before the look-up by the automation and link requests, which then answer unavailable
    // without a notice. A request is not kept for later; the caller has to ask again.
    return store.quitting() || !store.live().running() || store.busyOperations() > 0;
}

using LookedUp = std::variant<settings::LayoutProfile, profiles::ProfileOutcomeNotFound, profiles::ProfileOutcomeAmbiguous>;

// The profile a selector names; otherwise the user is told why there is none.
LookedUp lookUpForAutomation(AppStore& store, const settings::ProfileSelector& selector) {
    const auto found = settings::ProfileLookup::find(selector, store.settings().profiles);
    switch (found.kind) {
        case settings::ProfileLookup::Result::Kind::notFound:
            store.setNotice(L("No profile matches that name or ID."));
            return profiles::ProfileOutcomeNotFound{};
        case settings::ProfileLookup::Result::Kind::ambiguous:
            store.setNotice(L("More than one profile has that name."));
            return profiles::ProfileOutcomeAmbiguous{};
        case settings::ProfileLookup::Result::Kind::found: break;
    }
    return *found.profile;
}

// The outcome of a failed look-up, in the outcome type the caller answers with.
template <class Outcome>
Outcome notLookedUp(const LookedUp& lookedUp) {
    // Meant for a failed look-up alone: a variant that holds a profile would come out as
    // ambiguous.
    if (std::holds_alternative<profiles::ProfileOutcomeNotFound>(lookedUp)) return {profiles::ProfileOutcomeNotFound{}};
    return {profiles::ProfileOutcomeAmbiguous{}};
}

}  // namespace

profiles::ProfileRequestOutcome AppStore::applyProfile(const settings::ProfileSelector& selector) {
    if (profileRequestsUnavailable(*this)) return {profiles::ProfileOutcomeUnavailable{}};
    const LookedUp found = lookUpForAutomation(*this, selector);
    const auto* chosen = std::get_if<settings::LayoutProfile>(&found);
    if (chosen == nullptr) return notLookedUp<profiles::ProfileRequestOutcome>(found);
    const settings::LayoutProfile profile = *chosen;
    // Not interactive, so a first Dock change gives a notice instead of a question. The Dock job
    // is merely queued at this point and may still fail after Applied has been returned.
    applyProfile(profile, false);
    return {profiles::ProfileRequestOutcome::Applied{profile.displayName()}};
}

std::variant<settings::LayoutProfile, profiles::DeskRestoreOutcome> AppStore::deskToRestore(
    const std::optional<settings::ProfileSelector>& selector) {
    std::optional<settings::LayoutProfile> profile;
    if (!selector) {
        // The remembered profile may have been deleted since; the answer is then the same as when
        // none was applied.
        if (lastDeskProfileID_) {
            if (const settings::LayoutProfile* last = profileWithID(*lastDeskProfileID_)) profile = *last;
        }
        if (!profile) {
            setNotice(L("No work mode has been applied yet."));
            return profiles::DeskRestoreOutcome{profiles::DeskRestoreOutcome::NothingApplied{}};
        }
    } else {
        const LookedUp found = lookUpForAutomation(*this, *selector);
        const auto* chosen = std::get_if<settings::LayoutProfile>(&found);
        if (chosen == nullptr) return notLookedUp<profiles::DeskRestoreOutcome>(found);
        profile = *chosen;
    }
    if (!profile->desk || !profile->desk->applies || profile->desk->isEmpty()) {
        setNotice(L("That profile has no saved desk."));
        return profiles::DeskRestoreOutcome{profiles::DeskRestoreOutcome::NoDesk{}};
    }
    return *profile;
}

profiles::DeskRestoreOutcome AppStore::restoreDesk(const std::optional<settings::ProfileSelector>& selector) {
    if (profileRequestsUnavailable(*this)) return {profiles::ProfileOutcomeUnavailable{}};
    auto found = deskToRestore(selector);
    if (const auto* outcome = std::get_if<profiles::DeskRestoreOutcome>(&found)) return *outcome;
    const settings::LayoutProfile chosen = std::get<settings::LayoutProfile>(std::move(found));
    // Makes this desk the one a later request without a selector brings back.
    lastDeskProfileID_ = chosen.id;
    applyProfileDesk(chosen, false);
    return {profiles::DeskRestoreOutcome::Restored{chosen.displayName()}};
}

// --- Links -------------------------------------------------------------------

profiles::ProfileRequestOutcome AppStore::requestProfileFromLink(const settings::ProfileSelector& selector) {
    // One question at a time: while one is open, further links are turned away, so what the user
    // is looking at does not change before the answer.
    if (profileRequestsUnavailable(*this) || linkConfirmation_) return {profiles::ProfileOutcomeUnavailable{}};
    const LookedUp found = lookUpForAutomation(*this, selector);
    const auto* chosen = std::get_if<settings::LayoutProfile>(&found);
    if (chosen == nullptr) return notLookedUp<profiles::ProfileRequestOutcome>(found);
    const std::string name = chosen->displayName();
    // Any page or program can open a link: the user is asked first only when
    // the profile would change the Dock or open or quit applications. A
    // configuration alone applies as from the menu, and undo takes it back.
    const bool touchesDock = chosen->dock && chosen->dock->applies && !chosen->dock->apps.empty();
    // Both tests must stay in step with the conditions in applyProfileDock and deskToRestore. If
    // those were loosened alone, a link could change something without asking.
    const bool touchesApps = chosen->desk && chosen->desk->applies && !chosen->desk->isEmpty();
    if (!touchesDock && !touchesApps) {
        const settings::LayoutProfile profile = *chosen;
        applyProfile(profile, false);
        return {profiles::ProfileRequestOutcome::Applied{name}};
    }
    // Keeps the profile's id and name, not the profile. The request's own id ties the answer to
    // this question, and the outcome is returned before the user has decided.
    assign(linkConfirmation_,
           std::optional(profiles::LinkConfirmationRequest{ids::Uuid::random(),
                                                           profiles::LinkConfirmationRequest::Kind::applyProfile,
                                                           chosen->id, name}),
           StoreField::linkConfirmation);
    return {profiles::ProfileRequestOutcome::Applied{name}};
}

// Unlike a profile link, there is no way past the question here: a desk that deskToRestore lets
// through waits for confirmLink.
profiles::DeskRestoreOutcome AppStore::requestDeskFromLink(const std::optional<settings::ProfileSelector>& selector) {
    if (profileRequestsUnavailable(*this) || linkConfirmation_) return {profiles::ProfileOutcomeUnavailable{}};
    auto found = deskToRestore(selector);
    if (const auto* outcome = std::get_if<profiles::DeskRestoreOutcome>(&found)) return *outcome;
    const auto& chosen = std::get<settings::LayoutProfile>(found);
    const std::string name = chosen.displayName();
    assign(linkConfirmation_,
           std::optional(profiles::LinkConfirmationRequest{ids::Uuid::random(),
                                                           profiles::LinkConfirmationRequest::Kind::restoreDesk,
                                                           chosen.id, name}),
           StoreField::linkConfirmation);
    return {profiles::DeskRestoreOutcome::Restored{name}};
}

void AppStore::confirmLink(const ids::Uuid& requestID) {
    // An answer to a question that has been replaced or closed carries another id and is ignored.
    if (!linkConfirmation_ || linkConfirmation_->id != requestID) return;
    const profiles::LinkConfirmationRequest request = *linkConfirmation_;
    // Closes the question before the returns below, so later links are not turned away because of
    // it; request is a copy and outlives it.
    cancelLink();
    if (quitting_) return;
    // The profile as it is now: it may have changed or gone while the sheet was open.
    const settings::LayoutProfile* profile = profileWithID(request.profileID);
    if (profile == nullptr) {
        setNotice(L("No profile matches that name or ID."));
        return;
    }
    const settings::LayoutProfile chosen = *profile;
    if (request.kind == profiles::LinkConfirmationRequest::Kind::applyProfile) {
        applyProfile(chosen, true);
        return;
    }
    // Tested again, because the desk may have been emptied or switched off since the question was
    // asked.
    if (!chosen.desk || !chosen.desk->applies || chosen.desk->isEmpty()) {
        setNotice(L("That profile has no saved desk."));
        return;
    }
    lastDeskProfileID_ = chosen.id;
    applyProfileDesk(chosen, true);
}

void AppStore::cancelLink() {
    assign(linkConfirmation_, std::optional<profiles::LinkConfirmationRequest>(), StoreField::linkConfirmation);
}

profiles::DeskCaptureOutcome AppStore::captureDesk(const settings::ProfileSelector& selector) {
    if (profileRequestsUnavailable(*this)) return {profiles::ProfileOutcomeUnavailable{}};
    const LookedUp lookedUp = lookUpForAutomation(*this, selector);
    const auto* found = std::get_if<settings::LayoutProfile>(&lookedUp);
    if (found == nullptr) return notLookedUp<profiles::DeskCaptureOutcome>(lookedUp);
    // A desk that has slots is not overwritten from here. One without slots counts as none and is
    // replaced whole, its other contents included.
    if (found->desk && found->desk->slotCount() > 0) {
        setNotice(L("That profile already has a desk. Capture it from Profiles to replace it."));
        return {profiles::DeskCaptureOutcome::AlreadyHasDesk{}};
    }
    auto desk = desks::DeskCapture::from(live_.state() ? &*live_.state() : nullptr);
    if (!desk) {
        setNotice(L("There are no windows to capture. Turn Korvix on and open the windows you want."));
        return {profiles::DeskCaptureOutcome::NoWindows{}};
    }
    // Emptied so that the stored desk holds no applications to open or quit, whatever the capture
    // put there.
    desk->launch.clear();
    desk->quit.clear();
    const int slots = static_cast<int>(desk->slotCount());
    const ids::Uuid id = found->id;
    const std::string name = found->displayName();
    // Looked up anew because found points at the copy in lookedUp, and writing there would not
    // reach settings_. The slot count is taken above, before the desk is moved away.
    if (settings::LayoutProfile* profile = profileWithID(id)) profile->desk = std::move(*desk);
    announce(StoreField::settings);
    persist();
    return {profiles::DeskCaptureOutcome::Captured{name, slots}};
}

}  // namespace korvix_app::store
