/*
 * Each setter returns early on an equal value and emits only after storing, so listeners read the
 * new state and writing it back ends there.
 */
#include "app/core/settings_index/settings_navigation_state.h"

namespace korvix_app::settings_index {

void SettingsNavigationState::setSearch(std::string search) {
    if (search == search_) return;
    search_ = std::move(search);
    changed.emit();
}

void SettingsNavigationState::setHighlightedSetting(std::optional<std::string> anchor) {
    if (anchor == highlightedSetting_) return;
    highlightedSetting_ = std::move(anchor);
    changed.emit();
}

}  // namespace korvix_app::settings_index
