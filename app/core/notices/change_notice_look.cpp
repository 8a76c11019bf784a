/*
 * Derives how a notice looks and sounds from its event: a tint by kind, one spoken sentence from
 * headline and detail, and a panel size fitted to the content.
 */
#include "app/core/notices/change_notice_look.h"

#include <algorithm>
#include <cmath>

namespace korvix_app::notices {

ChangeNoticeLook::Tint ChangeNoticeLook::tint(const ChangeHUDEvent& event) {
    // A desk with 3 of 3 placed gets the brand tint, 2 of 3 caution.
    if (const auto* desk = std::get_if<ChangeHUDEvent::Desk>(&event.kind))
        return desk->placed == desk->total ? Tint::brand : Tint::caution;
    if (std::holds_alternative<ChangeHUDEvent::Notice>(event.kind)) return Tint::caution;
    if (std::holds_alternative<ChangeHUDEvent::Paused>(event.kind) ||
        std::holds_alternative<ChangeHUDEvent::Off>(event.kind))
        return Tint::muted;
    return Tint::brand;
}

std::string ChangeNoticeLook::spoken(const ChangeHUDEvent& event) {
    std::string text = event.title();
    if (auto detail = event.detail()) text += ". " + *detail;
    return text;
}

geometry::Size ChangeNoticeLook::panelSize(double contentWidth) {
    // Tested before clamping, because clamping NaN would return NaN.
    const double width = std::isfinite(contentWidth) ? std::ceil(contentWidth) : maxWidth;
    return {std::clamp(width, minWidth, maxWidth), height};
}

}  // namespace korvix_app::notices
