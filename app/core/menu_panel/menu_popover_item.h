#pragma once
// One row of the menu-bar panel: what it shows (glyph, title, key caps, a
// detail, a check, an open or closed list), whether it can be used and
// whether using it closes the panel first, and what it does.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/catalog/menu_key_equivalent.h"

namespace korvix_app::menu_panel {

// The leading icon of a row that has no symbol of its own; the names of the
// application's glyph kinds.
enum class RowGlyph : std::uint8_t {
    profiles, layout, general, pauseCircle, undo, overview, more, minimap, tutorial, cheatSheet, dock, updates,
    feedback, arrowRight, rules, app, search,
};

struct MenuPopoverItem {
    std::string id;  // unique in the panel; "popover." + id identifies it
    RowGlyph glyph = RowGlyph::app;
    std::string title;  // localised
    std::optional<std::vector<std::string>> keys;
    std::optional<std::string> detail;
    bool checked = false;
    std::optional<bool> expanded;  // a row that opens a list
    bool disabled = false;
    bool closes = false;  // the panel closes before the action runs
    std::optional<catalog::MenuKeyEquivalent> shortcut;
    bool nested = false;  // a child row: indented, with a check column
    std::optional<std::string> symbol;  // a symbol name in place of the glyph
    std::optional<std::string> help;
    std::function<void()> action;
};

using MenuPopoverGroups = std::vector<std::vector<MenuPopoverItem>>;

// What the panel keeps while it is shown: the highlighted row, which lists are
// open, the command search's text and whether the Dock restore asks now.
struct PanelState {
    std::optional<std::string> highlighted;
    bool profilesExpanded = false;
    bool moreExpanded = false;
    bool confirmDockRestore = false;
    bool windowsExpanded = false;
    bool commandsExpanded = false;
    std::string commandQuery;
    friend bool operator==(const PanelState&, const PanelState&) = default;
};

}  // namespace korvix_app::menu_panel
