/*
 * Builds the cheat sheet from the shortcut catalog and the user's bindings. For each group the
 * whole catalog is scanned, so rows follow the catalog's order and not that of the bindings.
 */
#include "app/core/overlays/cheat_sheet_content.h"

#include <algorithm>

#include "app/core/coding/enum_words.h"

namespace korvix_app::overlays {

namespace {

// The number-1 member of a family and every action outside one.
bool standsForItsFamily(std::string_view action) {
    using catalog::ShortcutCatalog;
    // The number 1 member speaks for its family: jump number 1 passes, 2 is dropped.
    if (const auto jump = ShortcutCatalog::jumpNumber(action)) return *jump == 1;
    if (const auto workspace = ShortcutCatalog::workspaceNumber(action)) return workspace->number == 1;
    return true;
}

}  // namespace

std::vector<CheatSheetContent::Column> CheatSheetContent::columns(
    const std::vector<settings::ShortcutBinding>& bindings, const catalog::Localize& localize) {
    using catalog::ShortcutCatalog;
    using catalog::ShortcutGroup;
    std::vector<Column> columns;
    for (ShortcutGroup group : {ShortcutGroup::focus, ShortcutGroup::move, ShortcutGroup::layout,
                                ShortcutGroup::windows, ShortcutGroup::workspaces}) {
        Column column{group, localize(coding::rawValue(group)), {}};
        for (const auto& info : ShortcutCatalog::actions()) {
            if (info.group != group || !standsForItsFamily(info.action)) continue;
            // If an action is bound twice, the first binding wins.
            const auto binding = std::ranges::find_if(
                bindings, [&](const settings::ShortcutBinding& b) { return b.action == info.action; });
            if (binding == bindings.end()) continue;
            const auto groups = binding->keycapGroups();
            // Also keeps front() here and back() below valid.
            if (groups.empty() || groups.front().empty()) continue;
            Row row{info.action, {}, groups.front()};
            if (const auto summary = ShortcutCatalog::familySummary(info.action, localize)) {
                row.title = summary->title;
                // Replaces the last cap, the place of the single digit, with the family's digits.
                row.keycaps.back() = summary->digits;
            } else {
                row.title = localize(info.title());
            }
            column.rows.push_back(std::move(row));
        }
        // A group without rows still gets its column, so the result has one for each of the five
        // groups.
        columns.push_back(std::move(column));
    }
    return columns;
}

}  // namespace korvix_app::overlays
