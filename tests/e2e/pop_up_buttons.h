#pragma once
// The pop-up buttons of Korvix's windows, as a person finds them: beside the
// row title that labels them. A row lists its title, then the group the
// control's owner names the same, then the button itself, whose label is the
// option chosen.

#include <optional>
#include <string>

#include "base/json/value.h"
#include "tests/e2e/korvix_on_desktop.h"

namespace korvix::e2e {

// The pop-up button labelled `label` in the window `window`, as `app-state` lists it.
inline std::optional<json::Value> pop_up_button(KorvixOnDesktop& korvix, const std::string& window,
                                                const std::string& label) {
    for (const json::Value& w : korvix.windows()) {
        const json::Value* elements = w.find("elements");
        if (KorvixOnDesktop::text(w, "identifier") != window || !elements || !elements->is_array()) continue;
        bool next = false;
        for (const json::Value& e : elements->as_array()) {
            if (next && KorvixOnDesktop::text(e, "role") == "popUpButton") return e;
            next = next ||
                   (KorvixOnDesktop::text(e, "label") == label && KorvixOnDesktop::text(e, "role") == "group");
        }
    }
    return std::nullopt;
}

// The option it shows; empty when there is no such button.
inline std::string pop_up_choice(KorvixOnDesktop& korvix, const std::string& window, const std::string& label) {
    const auto button = pop_up_button(korvix, window, label);
    return button ? KorvixOnDesktop::text(*button, "label") : std::string();
}

// Presses and releases the pointer on the button, which opens its menu;
// then waits for the menu's item `item` to show.
inline bool open_pop_up(DesktopDaemon& desktop, KorvixOnDesktop& korvix, const std::string& window,
                        const std::string& label, const std::string& item) {
    const auto button = pop_up_button(korvix, window, label);
    if (!button) return false;
    const Box at = Box::of(button->find("frame"));
    const std::string centre = std::to_string(int(at.centre_x())) + "," + std::to_string(int(at.centre_y()));
    if (desktop.drive({"press", centre}).status != 0 || desktop.drive({"release", centre}).status != 0) return false;
    return korvix.wait_for_element(item).has_value();
}

}  // namespace korvix::e2e
