#pragma once
// The practice card's strip practice as data: its seven practice buttons (the
// title and symbol for the orientation, the move each teaches, whether it can
// act and whether it is the one to press now), what each does to the strip,
// and the coaching line. While the practice runs only the buttons of the
// current move (and the two focus buttons, within their neighbours) act;
// once all five moves are done every button acts within its own condition.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/tutorial/practice_strip.h"
#include "app/core/tutorial/tutorial_progress.h"

namespace korvix_app::tutorial {

struct PracticeCardPlan {
    enum class Action : std::uint8_t { focusPrevious, focusNext, moveWindow, wider, narrower, stack, toggleTabs };

    struct Button {
        Action action = Action::focusPrevious;
        std::string_view title;   // English; also the localisation key
        std::string_view symbol;  // the system symbol's name
        TutorialMove move = TutorialMove::focus;
        bool enabled = false;
        bool highlighted = false;  // enabled and the move being practised
        friend bool operator==(const Button&, const Button&) = default;
    };

    // Whether a button of the move may act: after the last move all may, before it the current move's.
    static bool allows(const TutorialProgress& progress, TutorialMove move);
    static std::vector<Button> buttons(const PracticeStrip& strip, const TutorialProgress& progress, bool vertical);
    static void perform(Action action, PracticeStrip& strip);

    struct Coaching {
        bool finished = false;
        std::int64_t completed = 0;  // out of five, for the progress bar
        std::int64_t number = 0;     // the move's place, 1 to 5
        std::string_view title;      // English
        friend bool operator==(const Coaching&, const Coaching&) = default;
    };
    // None when there is no move to coach (a skipped progress).
    static std::optional<Coaching> coaching(const TutorialProgress& progress, bool vertical);
};

}  // namespace korvix_app::tutorial
