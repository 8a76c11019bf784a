/*
 * Works on the rows it is handed and keeps no state: moved() walks the flat list from navigable(),
 * while activate() searches the groups themselves so that it can tell a disabled row from a usable
 * one.
 */
#include "app/core/menu_panel/panel_keyboard.h"

#include <algorithm>

namespace korvix_app::menu_panel {

std::vector<std::string> PanelKeyboard::navigable(const MenuPopoverGroups& groups) {
    std::vector<std::string> ids;
    for (const auto& group : groups)
        for (const auto& item : group)
            if (!item.disabled) ids.push_back(item.id);
    return ids;
}

std::optional<std::string> PanelKeyboard::moved(HighlightMove move, const std::optional<std::string>& highlighted,
                                                const MenuPopoverGroups& groups) {
    if (move == HighlightMove::left || move == HighlightMove::right) return highlighted;
    const auto ids = navigable(groups);
    if (ids.empty()) return highlighted;
    const auto found = highlighted ? std::find(ids.begin(), ids.end(), *highlighted) : ids.end();
    if (found == ids.end()) return move == HighlightMove::up ? ids.back() : ids.front();
    const auto index = static_cast<std::size_t>(found - ids.begin());
    // The index is unsigned, so zero is tested before subtracting. With three ids, up from index 0
    // gives 2, and down from index 2 gives 0.
    if (move == HighlightMove::up) return ids[index == 0 ? ids.size() - 1 : index - 1];
    return ids[index + 1 == ids.size() ? 0 : index + 1];
}

bool PanelKeyboard::activate(const std::optional<std::string>& id, const MenuPopoverGroups& groups,
                             const std::function<void()>& dismiss) {
    if (!id) return false;
    for (const auto& group : groups) {
        for (const auto& item : group) {
            if (item.id != *id) continue;
            if (item.disabled) return false;
            // Copied: closing the panel may drop the rows it was handed.
            auto action = item.action;
            if (item.closes && dismiss) dismiss();
            if (action) action();
            // A row with an empty action also counts as run, and it still closes the panel if it
            // asks for that.
            return true;
        }
    }
    return false;
}

}  // namespace korvix_app::menu_panel
