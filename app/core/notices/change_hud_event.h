#pragma once
// A change notice: what just changed (the strip's axis, a profile, the
// workspace, a desk, a refused command, pause, resume, undo, feedback sent,
// management off) and whether the Dock changed with it, with the headline and
// the optional second line that present it.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/core/engine_link/engine_state.h"

namespace korvix_app::notices {

struct ChangeHUDEvent {
    struct Direction {
        bool vertical = false;
        friend bool operator==(const Direction&, const Direction&) = default;
    };
    struct Profile {
        std::string name;
        friend bool operator==(const Profile&, const Profile&) = default;
    };
    struct Workspace {
        std::int64_t number = 0;
        std::optional<std::string> name;
        bool moved = false;  // a window was carried there rather than the user switching
        friend bool operator==(const Workspace&, const Workspace&) = default;
    };
    struct Desk {
        std::int64_t placed = 0;
        std::int64_t total = 0;
        std::vector<std::string> missing;  // applications of the slots that found no window
        friend bool operator==(const Desk&, const Desk&) = default;
    };
    struct Notice {
        engine_link::EngineNotice::Code code = engine_link::EngineNotice::Code::nothingToStack;
        friend bool operator==(const Notice&, const Notice&) = default;
    };
    struct Arranged {
        std::optional<std::string> undo;  // the chord that undoes it, already isolated
        friend bool operator==(const Arranged&, const Arranged&) = default;
    };
    struct Paused {
        friend bool operator==(const Paused&, const Paused&) = default;
    };
    struct Resumed {
        friend bool operator==(const Resumed&, const Resumed&) = default;
    };
    struct Undone {
        friend bool operator==(const Undone&, const Undone&) = default;
    };
    struct FeedbackSent {
        friend bool operator==(const FeedbackSent&, const FeedbackSent&) = default;
    };
    // The overview was asked for while management is off or paused, or the strip is empty.
    struct Off {
        friend bool operator==(const Off&, const Off&) = default;
    };

    using Kind = std::variant<Direction, Profile, Workspace, Desk, Notice, Arranged, Paused, Resumed, Undone,
                              FeedbackSent, Off>;
    enum class DockNote : std::uint8_t { changed, restored };

    Kind kind;
    std::optional<DockNote> dock;

    // Localised; outside names in them cannot reorder the sentence.
    std::string title() const;
    std::optional<std::string> detail() const;

    friend bool operator==(const ChangeHUDEvent&, const ChangeHUDEvent&) = default;
};

}  // namespace korvix_app::notices
