/*
 * Splits a section's commands into two lists: entries() takes those outside the numbered families,
 * families() groups the numbered ones under a title. Both build their items through entry(), which
 * works out title, chord and enabled state from the Context passed in. No menu state is kept
 * between calls, so a changed context needs freshly built entries. A numbered command whose family
 * has no number 1 in the section lands in neither list.
 */
#include "app/core/catalog/command_menus.h"

#include "app/core/catalog/shortcut_catalog.h"

namespace korvix_app::catalog {

namespace {

// "focus-3", "workspace-3" and "move-to-workspace-3" count; "focus-left" does not, because no
// digit follows its prefix.
bool isNumberedCommand(const AppCommand& command) {
    return ShortcutCatalog::jumpNumber(command.id) || ShortcutCatalog::workspaceNumber(command.id);
}

}  // namespace

std::optional<std::vector<std::string>> CommandMenuEntry::keycaps() const {
    if (!chord) return std::nullopt;
    return chord->keycaps();
}

const std::vector<CommandSection>& CommandMenus::navigateSections() {
    static const std::vector<CommandSection> sections = {CommandSection::navigate, CommandSection::workspaces};
    return sections;
}

const std::vector<CommandSection>& CommandMenus::windowSections() {
    static const std::vector<CommandSection> sections = {CommandSection::arrange, CommandSection::tabs};
    return sections;
}

CommandMenuEntry CommandMenus::entry(const AppCommand& command, const Context& context, const Localize& localize) {
    // Undo is recognised by its effect, not its id, and its needsRunning flag is not consulted.
    // For the rest, an idle store with a stopped engine still enables a command whose needsRunning
    // is false.
    const bool enabled = std::holds_alternative<CommandEffect::Undo>(command.effect.value)
                             ? !context.busy && context.canUndo
                             : !context.busy && (context.running || !command.needsRunning);
    return CommandMenuEntry{command, command.title(localize), command.chord(context.bindings, context.hotkeys),
                            enabled};
}

std::vector<CommandMenuEntry> CommandMenus::entries(CommandSection section, const Context& context,
                                                    const Localize& localize) {
    std::vector<CommandMenuEntry> list;
    for (const auto& command : CommandCatalog::commands(section))
        if (!isNumberedCommand(command)) list.push_back(entry(command, context, localize));
    return list;
}

std::vector<CommandMenus::Family> CommandMenus::families(CommandSection section, const Context& context,
                                                         const Localize& localize) {
    const auto commands = CommandCatalog::commands(section);
    std::vector<Family> list;
    // Families come out in the order of their number 1. Each opener rescans the whole section, so
    // members need not stand next to it.
    for (const auto& opener : commands) {
        // A family opens at its member number 1 and gathers its members 1 to 9.
        if (ShortcutCatalog::jumpNumber(opener.id) == 1) {
            Family family{localize("Jump to window 1\u20139"), {}};
            for (const auto& command : commands)
                if (ShortcutCatalog::jumpNumber(command.id)) family.entries.push_back(entry(command, context, localize));
            list.push_back(std::move(family));
            continue;
        }
        auto workspace = ShortcutCatalog::workspaceNumber(opener.id);
        if (!workspace || workspace->number != 1) continue;
        const bool moving = workspace->kind == ShortcutCatalog::WorkspaceKind::moveTo;
        Family family{localize(moving ? "Move window to workspace 1\u20139" : "Switch to workspace 1\u20139"), {}};
        for (const auto& command : commands) {
            auto member = ShortcutCatalog::workspaceNumber(command.id);
            // Comparing the kind keeps "workspace-2" out of the family that "move-to-workspace-1"
            // opens.
            if (member && member->kind == workspace->kind) family.entries.push_back(entry(command, context, localize));
        }
        list.push_back(std::move(family));
    }
    return list;
}

}  // namespace korvix_app::catalog
