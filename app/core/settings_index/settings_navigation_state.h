#pragma once
// The settings window's search text and the setting its search jumped to.
// The store owns one for its whole life, so both survive closing and opening
// the window again; each change is announced to the window's views.

#include <optional>
#include <string>

#include "app/core/signals/signal.h"

namespace korvix_app::settings_index {

class SettingsNavigationState {
public:
    const std::string& search() const { return search_; }
    // The anchor of the highlighted row; none when nothing is highlighted.
    const std::optional<std::string>& highlightedSetting() const { return highlightedSetting_; }

    void setSearch(std::string search);
    void setHighlightedSetting(std::optional<std::string> anchor);

    // After a field changed; nothing is announced for an equal value.
    signals::Signal<> changed;

private:
    std::string search_;
    std::optional<std::string> highlightedSetting_;
};

}  // namespace korvix_app::settings_index
