/*
 * Turns recorded keys and menu choices into new lists of bindings, without saving anything itself.
 * A row model holds its own copy of the settings and its methods are const, so after a commit is
 * saved a new model is needed to see it. A recorded key goes through handle(), which passes a
 * chord on to place(); there only a chord of another action is refused. Chords shared with macOS
 * or with reserved hot keys are accepted and reported later by advisories(). Application hot keys
 * take a separate path, through a setter supplied by the caller.
 */
#include "app/core/shortcut_editor/shortcut_editor.h"

#include <algorithm>
#include <set>

#include "app/core/catalog/chord_checker.h"
#include "app/core/catalog/shortcut_editing.h"
#include "app/core/keys/key_chord.h"
#include "app/core/localization/safe_format.h"
#include "app/core/profiles/profile_hotkeys.h"
#include "app/core/text/text.h"

namespace korvix_app::shortcut_editor {

namespace {

using catalog::ChordChecker;
using catalog::ChordRecording;
using catalog::ChordWarning;
using catalog::ShortcutCatalog;
using localization::formatText;
using localization::formatTexts;
using settings::ShortcutBinding;

// Both notes are also the keys handed to the localizer, so changing the wording here changes what
// is looked up.
constexpr std::string_view needsModifierNote = "Include Control, Option or Command so typing never triggers it.";
constexpr std::string_view unsupportedKeyNote = "That key cannot be used in a shortcut.";

}  // namespace

std::vector<ShortcutBinding> ShortcutRows::rows(catalog::ShortcutGroup group, const std::vector<ShortcutBinding>& shortcuts,
                                                std::string_view filter, const catalog::Localize& localize) {
    // The catalog decides which actions belong to the group, so a stored binding for an unknown
    // action is listed in no group.
    std::set<std::string, std::less<>> actions;
    for (const auto& info : ShortcutCatalog::actions())
        if (info.group == group) actions.insert(info.action);
    std::vector<ShortcutBinding> kept;
    for (const ShortcutBinding& binding : shortcuts) {
        if (!actions.contains(binding.action)) continue;
        // The filter is tried on the localized title and on the displayed key caps, not on the
        // stored text such as "ctrl+alt+h". "LEFT" therefore finds Focus Left by its title.
        if (filter.empty() ||
            text::containsIgnoringCase(ShortcutCatalog::displayTitle(binding.action, localize), filter) ||
            text::containsIgnoringCase(binding.displayKeys(), filter))
            kept.push_back(binding);
    }
    return kept;
}

bool ShortcutRows::nothingMatches(const std::vector<ShortcutBinding>& shortcuts, std::string_view filter,
                                  const catalog::Localize& localize) {
    // An empty list without a filter is not a failed search, so it must not count as one.
    if (filter.empty()) return false;
    // Casting the index to a group relies on the enumerators running from 0 in step with the
    // words. Searching group by group also means that a match on an action outside the catalog
    // does not count.
    for (std::size_t g = 0; g < coding::EnumWords<catalog::ShortcutGroup>::words.size(); ++g)
        if (!rows(catalog::ShortcutGroup(g), shortcuts, filter, localize).empty()) return false;
    return true;
}

ShortcutEditorRowModel::ShortcutEditorRowModel(std::string action, EditorSettings settings, catalog::Localize localize)
    : action_(std::move(action)), settings_(std::move(settings)), localize_(std::move(localize)) {}

std::string ShortcutEditorRowModel::title() const { return ShortcutCatalog::displayTitle(action_, localize_); }

ShortcutBinding ShortcutEditorRowModel::binding() const {
    for (const ShortcutBinding& binding : settings_.shortcuts)
        if (binding.action == action_) return binding;
    // An action without a stored entry gets an empty key, so callers can ask for its chords
    // without a special case.
    return {action_, ""};
}

std::map<std::string, std::string, std::less<>> ShortcutEditorRowModel::reservedHotkeys() const {
    // The application's and profiles' hot keys only: other actions' chords are duplicates.
    return profiles::ProfileHotkeys::reserved({}, settings_.cheatSheetHotkey, settings_.overviewHotkey,
                                              settings_.undoHotkey, settings_.profiles, std::nullopt);
}

RowChange ShortcutEditorRowModel::handle(const ChordRecording& outcome, const std::optional<RecordingTarget>& recording,
                                         const std::optional<std::string>& note) const {
    // The recording belongs to the whole pane. A row that is not its target hands it back as it
    // was, because returning none would end the recording of another row.
    if (!recording || recording->action != action_) return {recording, note, std::nullopt};
    if (const auto* chord = std::get_if<ChordRecording::Chord>(&outcome.value)) {
        RowChange change = place(chord->serialized, recording->index);
        // place() gives neither a commit nor a note only when the text cannot be parsed. The old
        // note is then put back, though the recording still ends; a refusal for a duplicate brings
        // its own note and keeps it.
        if (!change.commit && !change.captureNote) change.captureNote = note;  // an unreadable chord changes nothing
        return change;
    }
    if (const auto* invalid = std::get_if<ChordRecording::Invalid>(&outcome.value)) {
        const auto text = invalid->issue == ChordRecording::Issue::unsupportedKey ? unsupportedKeyNote
                                                                                   : needsModifierNote;
        return {recording, localize_(text), std::nullopt};
    }
    // What remains is a cancel: the recording ends, the note is cleared and nothing is saved.
    return {std::nullopt, std::nullopt, std::nullopt};
}

RowChange ShortcutEditorRowModel::place(std::string_view text, std::optional<int> index) const {
    const auto chord = keys::KeyChord::parsing(text);
    if (!chord) return {std::nullopt, std::nullopt, std::nullopt};
    // Only a duplicate stops the edit. System and reserved warnings fall through here on purpose,
    // since advisories() shows them once the chord is stored.
    for (const ChordWarning& warning : ChordChecker::warnings(*chord, action_, settings_.shortcuts, reservedHotkeys())) {
        if (const auto* duplicate = std::get_if<ChordWarning::Duplicate>(&warning.kind))
            return {std::nullopt,
                    formatText(localize_("Already used by %@."), ShortcutCatalog::displayTitle(duplicate->action, localize_)),
                    std::nullopt};
    }
    // Storing the serialized form keeps one spelling per chord: "ALT+CTRL+g" is saved as
    // "ctrl+alt+g".
    return {std::nullopt, std::nullopt,
            catalog::ShortcutEditing::setting(chord->serialized(), index, action_, settings_.shortcuts)};
}

std::vector<std::string> ShortcutEditorRowModel::advisories(bool voiceOverRunning) const {
    std::vector<std::string> lines;
    const auto reserved = reservedHotkeys();
    bool voiceOverChord = false;
    for (const std::string& text : binding().chords()) {
        const auto chord = keys::KeyChord::parsing(text);
        // A stored chord that cannot be parsed gives no advisory, but the ones after it are still
        // checked.
        if (!chord) continue;
        const std::string keycaps = chord->inlineKeycaps();
        const auto& modifiers = chord->modifiers();
        // The size test must come before the indexing. Comparing positions 0 and 1 relies on ctrl
        // being listed before alt; further modifiers do not matter.
        if (!voiceOverChord && modifiers.size() >= 2 && modifiers[0] == "ctrl" && modifiers[1] == "alt")
            voiceOverChord = true;
        for (const ChordWarning& warning : ChordChecker::warnings(*chord, action_, settings_.shortcuts, reserved)) {
            if (const auto* system = std::get_if<ChordWarning::System>(&warning.kind)) {
                const std::string name = localize_(system->name);
                // The array holds views, so the strings behind them are kept in locals until the
                // text is formatted. Their order matches the two placeholders: key caps first,
                // then the name.
                const std::string_view texts[] = {keycaps, name};
                lines.push_back(formatTexts(localize_("%@ is also a macOS shortcut (%@)."), texts));
            } else if (const auto* owner = std::get_if<ChordWarning::Reserved>(&warning.kind)) {
                // A profile's name is the user's own text and may carry direction marks. The name
                // is made fit for insertion first, so that it cannot reorder the sentence around
                // it.
                const std::string name = text::composable(owner->name);
                const std::string_view texts[] = {keycaps, name};
                lines.push_back(formatTexts(localize_("%@ is also used by %@."), texts));
            }
        }
    }
    // Added after the loop, so several Control–Option chords give one line and it comes last.
    if (voiceOverChord && voiceOverRunning)
        lines.push_back(localize_("Control–Option is the VoiceOver modifier. Consider the Command–Option preset."));
    return lines;
}

// Takes the defaults from the vimAndArrows preset, whichever preset the user chose. If Focus Left
// defaults to "ctrl+alt+h;ctrl+alt+left" and Stack now holds "ctrl+alt+left", the result keeps
// "ctrl+alt+h" and notes "Already used by Stack."
std::optional<RowChange> ShortcutEditorRowModel::restoreDefault() const {
    const auto defaults = catalog::bindings(catalog::ShortcutPreset::vimAndArrows);
    const auto found = std::find_if(defaults.begin(), defaults.end(),
                                    [&](const ShortcutBinding& b) { return b.action == action_; });
    if (found == defaults.end()) return std::nullopt;
    // A default chord that another action has taken since stays off this
    // action: two actions never share a chord, whatever the defaults say.
    std::vector<std::string> kept;
    std::optional<std::string> note;
    for (const std::string& text : found->chords()) {
        const auto chord = keys::KeyChord::parsing(text);
        std::optional<std::string> owner;
        // No reserved hot keys are passed, because only duplicates decide here.
        if (chord)
            for (const ChordWarning& warning : ChordChecker::warnings(*chord, action_, settings_.shortcuts, {}))
                if (const auto* duplicate = std::get_if<ChordWarning::Duplicate>(&warning.kind)) {
                    owner = duplicate->action;
                    break;
                }
        if (!owner) {
            kept.push_back(text);
        } else if (!note) {
            // Only the first chord left out sets the note; later ones are dropped without changing
            // it.
            note = formatText(localize_("Already used by %@."), ShortcutCatalog::displayTitle(*owner, localize_));
        }
    }
    std::vector<ShortcutBinding> bindings = settings_.shortcuts;
    for (ShortcutBinding& binding : bindings)
        if (binding.action == action_) binding.key = catalog::bindingKey(kept);
    return RowChange{std::nullopt, note, std::move(bindings)};
}

// An index past the last chord leaves the bindings as they are.
std::vector<ShortcutBinding> ShortcutEditorRowModel::removing(int index) const {
    return catalog::ShortcutEditing::removing(index, action_, settings_.shortcuts);
}

std::vector<ShortcutBinding> ShortcutEditorRowModel::removingAll() const {
    std::vector<ShortcutBinding> bindings = settings_.shortcuts;
    // The entry stays in the list with an empty key, so the row is still shown and can take a new
    // chord.
    for (ShortcutBinding& binding : bindings)
        if (binding.action == action_) binding.key.clear();
    return bindings;
}

HotkeyRowState applyHotkeyOutcome(const ChordRecording& outcome, HotkeyRowState state,
                                  const std::function<std::optional<std::string>(const std::string&)>& setter,
                                  const catalog::Localize& localize) {
    if (const auto* chord = std::get_if<ChordRecording::Chord>(&outcome.value)) {
        state.recording = false;
        // Assigned on success too: a setter that returns none clears an earlier message.
        state.message = setter(chord->serialized);
    } else if (std::holds_alternative<ChordRecording::Invalid>(outcome.value)) {
        // The recording flag is left alone, so the row goes on listening. Unlike handle(), this
        // gives the modifier note for an unsupported key as well.
        state.message = localize(needsModifierNote);
    } else {
        state.recording = false;
    }
    return state;
}

// Compares complete lists, so one changed key, or the same bindings in another order, already
// counts as custom.
bool presetReplacesCustomBindings(const std::vector<ShortcutBinding>& shortcuts) {
    for (std::size_t p = 0; p < coding::EnumWords<catalog::ShortcutPreset>::words.size(); ++p)
        if (catalog::bindings(catalog::ShortcutPreset(p)) == shortcuts) return false;
    return true;
}

}  // namespace korvix_app::shortcut_editor
