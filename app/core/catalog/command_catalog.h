#pragma once
// The application's menu commands: everything the menus, the panel's command
// search and its keyboard navigation can run, with the section each is listed
// under, what it does, and where the chord shown beside it comes from.

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/core/catalog/localize.h"
#include "app/core/keys/key_chord.h"
#include "app/core/coding/enum_words.h"
#include "app/core/settings/configuration_types.h"
#include "app/core/settings/shortcut_binding.h"

namespace korvix_app::catalog {

// The word of a section ("navigate") is its id.
enum class CommandSection : std::uint8_t { navigate, workspaces, arrange, tabs, layout, app };

// The English title, a localisation key ("Tabs and stacks").
std::string_view title(CommandSection section);

struct CommandEffect {
    // Send the engine action without arguments.
    struct Engine {
        std::string action;
        friend bool operator==(const Engine&, const Engine&) = default;
    };
    // Send the engine action for the targeted window, when there is one.
    struct Targeted {
        std::string action;
        friend bool operator==(const Targeted&, const Targeted&) = default;
    };
    struct Layout {
        settings::LayoutMode mode;
        friend bool operator==(const Layout&, const Layout&) = default;
    };
    struct PreviousWindow { friend bool operator==(PreviousWindow, PreviousWindow) { return true; } };
    struct NextWindow { friend bool operator==(NextWindow, NextWindow) { return true; } };
    struct Overview { friend bool operator==(Overview, Overview) { return true; } };
    struct CheatSheet { friend bool operator==(CheatSheet, CheatSheet) { return true; } };
    struct Undo { friend bool operator==(Undo, Undo) { return true; } };
    struct TogglePause { friend bool operator==(TogglePause, TogglePause) { return true; } };
    struct ToggleMinimap { friend bool operator==(ToggleMinimap, ToggleMinimap) { return true; } };
    struct ToggleAxis { friend bool operator==(ToggleAxis, ToggleAxis) { return true; } };

    std::variant<Engine, Targeted, Layout, PreviousWindow, NextWindow, Overview, CheatSheet, Undo, TogglePause,
                 ToggleMinimap, ToggleAxis>
        value;
    friend bool operator==(const CommandEffect&, const CommandEffect&) = default;
};

struct CommandShortcutSource {
    // The first chord of the user's binding for this shortcut action.
    struct Action {
        std::string name;
        friend bool operator==(const Action&, const Action&) = default;
    };
    struct OverviewHotkey { friend bool operator==(OverviewHotkey, OverviewHotkey) { return true; } };
    struct CheatSheetHotkey { friend bool operator==(CheatSheetHotkey, CheatSheetHotkey) { return true; } };
    struct UndoHotkey { friend bool operator==(UndoHotkey, UndoHotkey) { return true; } };

    std::variant<Action, OverviewHotkey, CheatSheetHotkey, UndoHotkey> value;
    friend bool operator==(const CommandShortcutSource&, const CommandShortcutSource&) = default;
};

// The chord texts of the application's own hot keys; absent: no chord shown.
struct AppHotkeys {
    std::optional<std::string> overview;
    std::optional<std::string> cheatSheet;
    std::optional<std::string> undo;
    friend bool operator==(const AppHotkeys&, const AppHotkeys&) = default;
};

struct AppCommand {
    std::string id;
    std::optional<std::string> titleKey;  // absent: the title comes from the id
    std::string symbol;
    CommandSection section;
    CommandEffect effect;
    std::optional<CommandShortcutSource> shortcut;
    bool needsRunning = true;

    // The action of an engine or targeted effect.
    std::optional<std::string> engineAction() const;
    std::string title(const Localize& localize) const;
    std::optional<keys::KeyChord> chord(const std::vector<settings::ShortcutBinding>& bindings,
                                        const AppHotkeys& hotkeys) const;

    friend bool operator==(const AppCommand&, const AppCommand&) = default;
};

class CommandCatalog {
public:
    CommandCatalog() = delete;

    static const std::vector<AppCommand>& all();
    // The engine actions that act on a targeted window.
    static const std::set<std::string, std::less<>>& targetedActions();
    // Exact, case-sensitive lookup; nullptr for an unknown id.
    static const AppCommand* command(std::string_view id);
    static std::vector<AppCommand> commands(CommandSection section);
    // The commands whose title, section title and chord keycaps hold every
    // word of the query, ignoring case, diacritics and width; all of them for
    // a blank query. Catalog order.
    static std::vector<AppCommand> matching(std::string_view query,
                                            const std::vector<settings::ShortcutBinding>& bindings,
                                            const AppHotkeys& hotkeys, const Localize& localize);
    // Members 2 to 9 of a numbered family, which whole-catalog lists leave out.
    static bool isFoldedInList(const AppCommand& command);
    // "Scroll", "Grid", "Columns"; the same in every language.
    static std::string_view layoutTitle(settings::LayoutMode mode);
};

}  // namespace korvix_app::catalog

namespace korvix_app::coding {
template <>
struct EnumWords<catalog::CommandSection> {
    static constexpr std::array<std::string_view, 6> words = {"navigate", "workspaces", "arrange",
                                                              "tabs",     "layout",     "app"};
};
}  // namespace korvix_app::coding
