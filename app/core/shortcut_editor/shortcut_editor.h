#pragma once
// The rules of the Shortcuts pane, apart from its views: which bindings each
// group lists for a filter, what one editor row does with a recorded key, the
// advisories under a row, restoring an action's defaults, and what a hot-key
// row does with a recorded key. Every edit starts from the settings as they
// are and yields the complete list of bindings to save.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/catalog/chord_recorder.h"
#include "app/core/catalog/localize.h"
#include "app/core/catalog/shortcut_catalog.h"
#include "app/core/catalog/shortcut_preset.h"
#include "app/core/settings/layout_profile.h"
#include "app/core/settings/shortcut_binding.h"

namespace korvix_app::shortcut_editor {

// The chord being recorded in the pane: an action's chord at `index`, or a
// new chord for the action when `index` is none. At most one at a time.
struct RecordingTarget {
    std::string action;
    std::optional<int> index;
    friend bool operator==(const RecordingTarget&, const RecordingTarget&) = default;
};

// What the rows read of the settings.
struct EditorSettings {
    std::vector<settings::ShortcutBinding> shortcuts;
    std::string cheatSheetHotkey;
    std::string overviewHotkey;
    std::string undoHotkey;
    std::vector<settings::LayoutProfile> profiles;
};

struct ShortcutRows {
    // The bindings a group lists, in stored order: those of the group's
    // catalog actions whose title or keys contain the filter (ignoring case,
    // exactly as typed, spaces included); all of them for an empty filter.
    static std::vector<settings::ShortcutBinding> rows(catalog::ShortcutGroup group,
                                                       const std::vector<settings::ShortcutBinding>& shortcuts,
                                                       std::string_view filter, const catalog::Localize& localize);
    // Whether a non-empty filter leaves every group empty.
    static bool nothingMatches(const std::vector<settings::ShortcutBinding>& shortcuts, std::string_view filter,
                               const catalog::Localize& localize);
};

// What one row's recorded key comes to: the pane's recording afterwards, the
// row's note, and the bindings to save (none: nothing to save).
struct RowChange {
    std::optional<RecordingTarget> recording;
    std::optional<std::string> captureNote;
    std::optional<std::vector<settings::ShortcutBinding>> commit;
    friend bool operator==(const RowChange&, const RowChange&) = default;
};

class ShortcutEditorRowModel {
public:
    // A row with more than three chords offers no "Add another shortcut" in its menus.
    static constexpr std::size_t menuChordLimit = 3;

    ShortcutEditorRowModel(std::string action, EditorSettings settings, catalog::Localize localize);

    const std::string& action() const { return action_; }
    std::string title() const;
    // The action's binding as stored now (an empty key when it has none).
    settings::ShortcutBinding binding() const;
    bool canAddFromMenu() const { return binding().chords().size() <= menuChordLimit; }

    // A key recorded by one of the pane's chord fields; `recording` is the
    // pane's recording, `note` the row's note as they are now.
    RowChange handle(const catalog::ChordRecording& outcome, const std::optional<RecordingTarget>& recording,
                     const std::optional<std::string>& note) const;
    // Checks a recorded chord and saves it at `index` (appended for none):
    // a chord that another action uses is refused with "Already used by %@.".
    RowChange place(std::string_view text, std::optional<int> index) const;
    // The advisories under the row: macOS shortcuts and the application's
    // and profiles' hot keys its chords share, then the VoiceOver note once.
    std::vector<std::string> advisories(bool voiceOverRunning) const;
    // The action's default chords in place of its own, leaving out those that
    // another action uses now (the note names the first owner); none when the
    // action has no default.
    std::optional<RowChange> restoreDefault() const;
    std::vector<settings::ShortcutBinding> removing(int index) const;
    std::vector<settings::ShortcutBinding> removingAll() const;

private:
    std::map<std::string, std::string, std::less<>> reservedHotkeys() const;

    std::string action_;
    EditorSettings settings_;
    catalog::Localize localize_;
};

// A row of the pane's application hot keys while or after it records.
struct HotkeyRowState {
    bool recording = false;
    std::optional<std::string> message;
    friend bool operator==(const HotkeyRowState&, const HotkeyRowState&) = default;
};

// A key recorded for an application hot key: a chord goes to the setter
// (whose refusal becomes the message), a refused key keeps recording with the
// modifier note, a cancel stops and keeps the message.
HotkeyRowState applyHotkeyOutcome(const catalog::ChordRecording& outcome, HotkeyRowState state,
                                  const std::function<std::optional<std::string>(const std::string&)>& setter,
                                  const catalog::Localize& localize);

// Whether choosing `preset` would replace bindings the user made: the
// bindings now are those of no preset.
bool presetReplacesCustomBindings(const std::vector<settings::ShortcutBinding>& shortcuts);

}  // namespace korvix_app::shortcut_editor
