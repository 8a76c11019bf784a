/*
 * Asks one window and its application for the texts that the [windows] table matches on, gathers
 * the matching entries and settles whether the window floats. An entry that sets `floating`
 * decides; the window's own default counts only when none does.
 */
#include "engine/ecs/intake/window_params.h"

#include <string>
#include <string_view>

namespace korvix_engine::intake {

WindowParamsMatch window_params_for(const manager::ApplicationApi& application, const manager::WindowApi& window,
                                    const config::Config& config) {
    const std::string bundle = application.bundle_id().value_or(std::string());
    auto title = window.title();
    auto role = window.role();
    auto subrole = window.subrole();
    // The views point into role and subrole above, so those strings must outlive the
    // find_window_params call.
    const std::optional<std::string_view> role_text =
        role ? std::optional<std::string_view>(*role) : std::nullopt;
    const std::optional<std::string_view> subrole_text =
        subrole ? std::optional<std::string_view>(*subrole) : std::nullopt;
    WindowParamsMatch match;
    match.entries = config.find_window_params(title ? std::string_view(*title) : std::string_view(), bundle,
                                              role_text, subrole_text);
    if (!first_set(match.entries, &config::WindowParams::floating)) match.default_floating = default_floating(window);
    return match;
}

bool default_floating(const manager::WindowApi& window) {
    auto subrole = window.subrole();
    // The subrole is tested first, so a window with the subrole "AXFloatingWindow" is not asked
    // whether it can be resized.
    return (subrole && *subrole == "AXFloatingWindow") || !window.is_resizable();
}

bool floating_decision(const WindowParamsMatch& match) {
    return first_set(match.entries, &config::WindowParams::floating).value_or(match.default_floating);
}

}  // namespace korvix_engine::intake
