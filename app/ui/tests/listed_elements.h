#pragma once
// What the desktop lists of a window (`korvix-sim app-state`), for the tests
// that check what VoiceOver finds in a view: the window is shown first, as
// only shown windows list their elements.

#include <QWidget>
#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "app/core/ports/app_windows_port.h"
#include "app/ui/desktop/window_record.h"

namespace korvix_ui::testing {

inline std::vector<korvix_app::ports::WindowElement> listedElements(QWidget& window) {
    if (!window.isVisible()) window.show();
    return desktop::describeWindow(&window, 1, true).elements;
}

// The first element with this identifier, else with this label.
inline std::optional<korvix_app::ports::WindowElement> listed(QWidget& window, std::string_view identifierOrLabel) {
    const auto elements = listedElements(window);
    for (auto field : {&korvix_app::ports::WindowElement::identifier, &korvix_app::ports::WindowElement::label}) {
        const auto found = std::find_if(elements.begin(), elements.end(),
                                        [&](const auto& e) { return e.*field == identifierOrLabel; });
        if (found != elements.end()) return *found;
    }
    return std::nullopt;
}

}  // namespace korvix_ui::testing
