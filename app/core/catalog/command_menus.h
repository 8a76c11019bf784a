#pragma once
// Menu entries made from catalog commands for the moment's context, with the
// one enabling rule every menu shares: nothing while the store is busy, the
// commands that need the engine only while it runs, and undo whenever there
// is something to undo (with or without the engine).

#include <string>
#include <vector>

#include "app/core/catalog/command_catalog.h"

namespace korvix_app::catalog {

struct CommandMenuEntry {
    AppCommand command;
    std::string title;  // localised
    std::optional<keys::KeyChord> chord;
    bool enabled = false;

    const std::string& id() const { return command.id; }
    std::optional<std::vector<std::string>> keycaps() const;
    friend bool operator==(const CommandMenuEntry&, const CommandMenuEntry&) = default;
};

class CommandMenus {
public:
    CommandMenus() = delete;

    struct Context {
        bool running = false;
        bool busy = false;
        std::vector<settings::ShortcutBinding> bindings;
        AppHotkeys hotkeys;
        // Something can be undone (the settings' history, the engine's, a profile's Dock change).
        bool canUndo = false;
        friend bool operator==(const Context&, const Context&) = default;
    };

    struct Family {
        std::string title;
        std::vector<CommandMenuEntry> entries;
        friend bool operator==(const Family&, const Family&) = default;
    };

    static const std::vector<CommandSection>& navigateSections();
    static const std::vector<CommandSection>& windowSections();

    static CommandMenuEntry entry(const AppCommand& command, const Context& context, const Localize& localize);
    // The section's commands without its numbered families.
    static std::vector<CommandMenuEntry> entries(CommandSection section, const Context& context,
                                                 const Localize& localize);
    // One titled group per numbered family of the section.
    static std::vector<Family> families(CommandSection section, const Context& context, const Localize& localize);
};

}  // namespace korvix_app::catalog
