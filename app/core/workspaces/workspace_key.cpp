/*
 * Derives a key's colours and dot from a chip plus the hover flag, with no state kept between
 * calls. The texts come from separate functions, so hovering affects the look alone.
 */
#include "app/core/workspaces/workspace_key.h"

#include "app/core/localization/localizer.h"
#include "app/core/localization/safe_format.h"
#include "app/core/workspaces/workspace_names.h"

namespace korvix_app::workspaces {

using localization::L;

WorkspaceKey WorkspaceKey::of(const WorkspaceSummary::Chip& chip, bool hovering) {
    WorkspaceKey key;
    key.number = chip.number;
    key.selected = chip.isCurrent;
    key.semibold = chip.isCurrent;
    // Being current is tested first, so the pointer over the current key leaves its brand fill in
    // place.
    key.fill = chip.isCurrent ? Fill::brand : hovering ? Fill::hover : Fill::clear;
    key.ink = chip.isCurrent ? Ink::white : Ink::ink;
    // Occupancy is tested first: an empty workspace has no dot even when it is current.
    key.dot = !chip.isOccupied ? Dot::none : chip.isCurrent ? Dot::white : Dot::ink;
    return key;
}

std::string WorkspaceKey::label(const WorkspaceSummary::Chip& chip, const std::map<std::int64_t, std::string>& names) {
    return WorkspaceNames::label(chip.number, names);
}

std::string WorkspaceKey::value(const WorkspaceSummary::Chip& chip) {
    return chip.isOccupied ? L("Has windows") : L("Empty");
}

std::string WorkspaceKey::tooltip(std::int64_t number) {
    return localization::formatCount(L("Switch to workspace %d"), number);
}

}  // namespace korvix_app::workspaces
