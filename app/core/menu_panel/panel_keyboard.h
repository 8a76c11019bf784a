#pragma once
// The panel's keyboard: which rows the arrow keys walk, where a step lands,
// and what activating a row by Return or by a click does.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/menu_panel/menu_popover_item.h"

namespace korvix_app::menu_panel {

enum class HighlightMove : std::uint8_t { up, down, left, right };

struct PanelKeyboard {
    // The ids of the enabled rows, groups flattened in display order.
    static std::vector<std::string> navigable(const MenuPopoverGroups& groups);
    // The row an arrow key highlights: up from nothing goes to the last row,
    // down to the first, both wrap; left and right keep the highlight. An id
    // that is gone or disabled counts as nothing highlighted.
    static std::optional<std::string> moved(HighlightMove move, const std::optional<std::string>& highlighted,
                                            const MenuPopoverGroups& groups);
    // Runs the first row with that id unless it is disabled, closing the panel
    // first when the row says so; whether a row ran.
    static bool activate(const std::optional<std::string>& id, const MenuPopoverGroups& groups,
                         const std::function<void()>& dismiss);
};

}  // namespace korvix_app::menu_panel
