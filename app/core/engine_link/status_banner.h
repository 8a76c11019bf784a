#pragma once
// How a problem or a notice reaches the user: one localised sentence, a
// severity and at most one remedy. Every banner is made with a fresh id, so
// showing the same sentence again is a new banner.

#include <cstdint>
#include <string>

#include "app/core/ids/uuid.h"

namespace korvix_app::engine_link {

struct StatusBanner {
    enum class Severity : std::uint8_t { info, warning, error };
    enum class Action : std::uint8_t { none, restartEngine, openAccessibility, repairAccessibility, revealLog };

    ids::Uuid id;
    Severity severity = Severity::info;
    std::string message;
    Action action = Action::none;

    static StatusBanner make(Severity severity, std::string message, Action action = Action::none) {
        return StatusBanner{ids::Uuid::random(), severity, std::move(message), action};
    }

    friend bool operator==(const StatusBanner&, const StatusBanner&) = default;
};

}  // namespace korvix_app::engine_link
