/*
 * Maps a banner's action and severity to fixed texts, tints and symbol names, and decides when its
 * message is read aloud. The mappings keep no state; the announcement check remembers the last
 * message until the banner is hidden.
 */
#include "app/core/controls/banner_content.h"

namespace korvix_app::controls {

using Action = engine_link::StatusBanner::Action;
using Severity = engine_link::StatusBanner::Severity;

std::optional<std::string_view> BannerContent::actionTitle(Action action) {
    switch (action) {
        case Action::none: return std::nullopt;
        case Action::restartEngine: return "Restart engine";
        case Action::openAccessibility: return "Grant access";
        case Action::repairAccessibility: return "Reset permission";
        case Action::revealLog: return "Reveal log";
    }
    // Reached only by a value outside the listed cases; the switch has no default, so compilers
    // can warn when a new case is left out.
    return std::nullopt;
}

BannerContent::Tint BannerContent::tint(Severity severity) {
    switch (severity) {
        case Severity::info: return Tint::brand;
        case Severity::warning: return Tint::caution;
        case Severity::error: return Tint::red;
    }
    return Tint::brand;
}

std::string_view BannerContent::symbol(Severity severity) {
    switch (severity) {
        case Severity::info: return "info.circle";
        case Severity::warning: return "exclamationmark.triangle.fill";
        case Severity::error: return "xmark.octagon.fill";
    }
    return "info.circle";
}

bool BannerAnnouncements::shouldAnnounce(std::string_view message) {
    // Leaves the remembered text alone, so repeated updates with one message stay silent.
    if (last_ && *last_ == message) return false;
    last_ = std::string(message);
    return true;
}

}  // namespace korvix_app::controls
