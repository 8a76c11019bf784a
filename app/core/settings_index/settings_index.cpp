/*
 * Finds settings by words typed into a search field. A fixed table gives each setting an id, a
 * section, a title and extra keywords; the search joins these into one text per item, in the
 * user's language and in English, and keeps the items that contain every word. Settings that
 * matter only to the strip layout are passed over in other modes. The list of matching sections is
 * derived from the same search, so the two cannot disagree.
 */
#include "app/core/settings_index/settings_index.h"

#include <algorithm>

#include "app/core/text/text.h"

namespace korvix_app::settings_index {

namespace {

using S = SettingsSectionID;

// Each entry holds the id, the section, the English title and the keywords. The title doubles as
// the key handed to localize, so changing its wording also changes which translation is looked up.
// The section is what counts for grouping, not the prefix of the id: the "displays" entries belong
// to layout, and the "appearance" ones are split between general and layout. Keywords are searched
// as they stand, without translation, so they serve for English synonyms such as "colour" or
// "hotkeys". Results come out in the order of this table.
std::vector<SettingsItem> makeSettingsItems() {
    return {
        {"general.accessibility", S::general, "Accessibility access", "permission privacy allow"},
        {"general.launch-login", S::general, "Launch at login", "startup open sign in"},
        {"general.manage-at-launch", S::general, "Start managing windows at launch", "auto enable startup"},
        {"general.tutorial", S::general, "Five moves tutorial", "learn guide coach practice"},
        {"general.restore-last-desk", S::general, "Restore my windows after a restart",
         "reboot login desk columns arrange last session"},
        {"general.mac-setup", S::general, "Mac setup check", "stage manager spaces rectangle magnet conflicts"},
        {"layout.mode", S::layout, "Layout", "scroll grid columns focus visible windows slots"},
        {"layout.orientation", S::layout, "Orientation", "horizontal vertical direction axis"},
        {"layout.move-dock", S::layout, "Move the Dock to the left", "vertical dock left edge side restart"},
        {"layout.new-window-width", S::layout, "New window width",
         "open size fill screen two thirds half app opens"},
        {"layout.spacing-preset", S::layout, "Window spacing", "presets none comfortable roomy points"},
        {"layout.gap", S::layout, "Window gap", "spacing padding"},
        {"layout.edge-padding", S::layout, "Edge padding", "margin screen border spacing"},
        {"layout.animation", S::layout, "Animation duration", "speed motion milliseconds"},
        {"layout.center-mode", S::layout, "Center the focused window", "centre overflow always never"},
        {"layout.focus-follows-mouse", S::layout, "Focus follows mouse", "hover pointer"},
        {"layout.mouse-follows-focus", S::layout, "Mouse follows focus", "cursor pointer jump warp"},
        {"layout.modifier-scroll", S::layout, "Modifier + scroll", "control option wheel"},
        {"layout.gestures", S::layout, "Trackpad gestures", "swipe three finger four finger"},
        {"layout.gesture-fingers", S::layout, "Gesture fingers", "three four swipe trackpad"},
        {"layout.snap-to-windows", S::layout, "Snap to windows", "swipe scroll settle stop rest magnet momentum"},
        {"layout.workspace-names", S::layout, "Workspace names", "workspaces rename label desktop one to nine"},
        {"layout.drag-modifier", S::layout, "Drag windows with",
         "mouse drag move resize window anywhere modifier control command option right button edge"},
        {"displays.enabled", S::layout, "Manage this display", "monitor enable screen"},
        {"displays.orientation", S::layout, "Display orientation", "monitor portrait landscape"},
        {"displays.space", S::layout, "Direction for this Space", "workspace desktop per space"},
        {"shortcuts.editor", S::shortcuts, "Keyboard shortcuts", "keys hotkeys bindings record keycap"},
        {"shortcuts.preset", S::shortcuts, "Shortcut style", "vim arrows voiceover command option preset"},
        {"shortcuts.cheat-sheet", S::shortcuts, "Shortcut cheat sheet", "hud overlay help"},
        {"shortcuts.overview", S::shortcuts, "Strip Overview", "mission control all windows columns open"},
        {"shortcuts.undo", S::shortcuts, "Undo layout change", "revert back previous hotkey global"},
        {"rules.apps", S::apps, "Application rules", "floating exceptions size per app open on workspace desktop"},
        {"profiles.library", S::profiles, "Profiles", "coding writing research portrait save apply"},
        {"profiles.hotkey", S::profiles, "Profile hotkey", "shortcut switch quick"},
        {"profiles.auto", S::profiles, "Switch automatically with displays", "monitor connect dock arrangement"},
        {"profiles.dock", S::profiles, "Dock", "apps icons size hide context work mode switch"},
        {"profiles.desk", S::profiles, "Windows and apps",
         "work mode desk capture arrange open launch quit apps columns title"},
        {"profiles.dock-restore", S::profiles, "Restore My Original Dock", "undo backup put back"},
        {"profiles.import", S::profiles, "Import and export profiles", "share json file"},
        {"appearance.language", S::general, "Language", "translation locale"},
        {"appearance.dock", S::general, "Show Korvix in the Dock", "dock icon menu bar only hide"},
        {"appearance.minimap", S::general, "Workspace minimap", "overview always navigating off"},
        {"appearance.change-hud", S::general, "Show changes on screen",
         "hud indicator message confirmation volume direction profile pause undo"},
        {"appearance.border", S::layout, "Show focus border", "outline highlight"},
        {"appearance.border-color", S::layout, "Border color", "colour accent highlight"},
        {"appearance.dim", S::layout, "Dim inactive windows", "fade opacity"},
        {"appearance.reduce-motion", S::layout, "Reduce motion", "accessibility animation"},
        {"diagnostics.log", S::general, "Engine log", "reveal logs support crash"},
        {"diagnostics.check-mac", S::general, "Check This Mac", "setup stage manager edge tiling conflicts"},
        {"diagnostics.export", S::general, "Export diagnostics", "support report"},
        {"diagnostics.restart", S::general, "Restart engine", "reconnect recovery"},
        {"diagnostics.updates", S::general, "Software updates", "check version updater"},
    };
}

}  // namespace

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. The language initialises a local static once even when several threads arrive
// together.
const std::vector<SettingsItem>& SettingsIndex::items() {
    static const std::vector<SettingsItem> table = makeSettingsItems();
    return table;
}

// Ids of settings that search hides outside the strip layout. They must match the table letter for
// letter; a misspelt one would raise no error and simply leave its setting visible in every mode.
// The transparent comparison lets other string types be looked up without first building a
// std::string.
const std::set<std::string, std::less<>>& SettingsIndex::scrollOnly() {
    static const std::set<std::string, std::less<>> ids = {"layout.orientation", "layout.move-dock",
                                                           "layout.center-mode", "layout.new-window-width"};
    return ids;
}

// Words may come in any order and match inside longer words. In strip mode "left dock" finds "Move
// the Dock to the left", because both words occur in its text; in any other mode that item is
// skipped before its text is even built.
std::vector<SettingsItem> SettingsIndex::search(std::string_view query, const catalog::Localize& localize,
                                                settings::LayoutMode layoutMode) {
    const std::vector<std::string> words = text::whitespaceWords(text::lowercased(query));
    // Needed because all_of is true for an empty list: without this return, a blank query would
    // give the whole table.
    if (words.empty()) return {};
    const bool strip = layoutMode == settings::LayoutMode::strip;
    std::vector<SettingsItem> found;
    std::string searchText;
    for (const SettingsItem& item : items()) {
        if (!strip && scrollOnly().contains(item.id)) continue;
        // The section name goes into the text too, so typing it brings up all items of that
        // section that the mode allows.
        const std::string_view section = coding::rawValue(item.section);
        // One buffer serves all items to save allocations. It has to be emptied each time, or
        // words of earlier items would match later ones.
        searchText.clear();
        // Both the translated and the English title go in, so either finds the item. The spaces
        // between the parts matter: query words contain no whitespace, so a match can never run
        // from the end of one part into the start of the next.
        searchText.append(localize(item.title)).append(" ").append(item.title).append(" ");
        searchText.append(localize(section)).append(" ").append(section).append(" ").append(item.keywords);
        // The query went through the same lowercasing; the two sides must be treated alike, or
        // equal words could fail to match.
        const std::string lower = text::lowercased(searchText);
        // Each word may be found in a different part, for instance one in the title and another in
        // the keywords.
        const bool all = std::all_of(words.begin(), words.end(),
                                     [&](const std::string& w) { return lower.find(w) != std::string::npos; });
        // Stores a copy, so the caller can change the result without touching the shared table.
        if (all) found.push_back(item);
    }
    return found;
}

// Several hits in one section collapse into one entry: in English, "border" matches the edge
// padding and both border settings, yet gives only the layout section. The set is sorted by
// section value, not by table order, and a blank query gives an empty set.
std::set<SettingsSectionID> SettingsIndex::sections(std::string_view query, const catalog::Localize& localize,
                                                    settings::LayoutMode layoutMode) {
    std::set<SettingsSectionID> found;
    for (const SettingsItem& item : search(query, localize, layoutMode)) found.insert(item.section);
    return found;
}

}  // namespace korvix_app::settings_index
