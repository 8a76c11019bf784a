/*
 * Pins down the texts a change event yields and when two events count as equal. Each event is a
 * kind payload plus an optional dock note, and the table pairs it with the title and detail
 * expected of it. The later tests feed in names carrying text-direction controls and compare
 * events that differ in one respect.
 */
#include "app/core/notices/change_hud_event.h"

#include <gtest/gtest.h>

namespace korvix_app::notices {
namespace {

using E = ChangeHUDEvent;
using Code = engine_link::EngineNotice::Code;

TEST(ChangeHUDEvent, TitlesAndDetailsOfEveryKind) {
    struct Case {
        E event;
        std::string title;
        std::optional<std::string> detail;
    };
    const auto changed = E::DockNote::changed, restored = E::DockNote::restored;
    // The dock note fills the detail only where the kind has nothing of its own to say: a full
    // desk, 4 of 4, shows "Dock restored", while 2 of 4 names what is missing instead. A workspace
    // or an arrangement without an undo chord drops the note altogether. Three missing names are
    // listed in full; with five, the first three are followed by an ellipsis.
    const Case cases[] = {
        {{E::Direction{true}, std::nullopt}, "Vertical", std::nullopt},
        {{E::Direction{false}, changed}, "Horizontal", "Dock updated"},
        {{E::Profile{"Writing"}, restored}, "Profile: Writing", "Dock restored"},
        {{E::Workspace{3, std::nullopt, false}, changed}, "Workspace 3", std::nullopt},  // never the dock line
        {{E::Workspace{3, "Mail", true}, std::nullopt}, "Moved to workspace 3", "Mail"},
        {{E::Desk{4, 4, {}}, restored}, "Desk arranged", "Dock restored"},
        {{E::Desk{2, 4, {"Mail"}}, changed}, "Desk: 2 of 4 placed", "Missing: Mail"},
        {{E::Desk{1, 4, {"A", "B", "C"}}, std::nullopt}, "Desk: 1 of 4 placed", "Missing: A, B, C"},
        {{E::Desk{0, 5, {"A", "B", "C", "D", "E"}}, std::nullopt}, "Desk: 0 of 5 placed", "Missing: A, B, C\u2026"},
        {{E::Notice{Code::nothingToStack}, std::nullopt}, "Nothing to stack with", std::nullopt},
        {{E::Notice{Code::stackFirst}, changed}, "Stack two windows first", "Dock updated"},
        {{E::Notice{Code::columnFull}, std::nullopt}, "This column is full", std::nullopt},
        {{E::Arranged{"\u2066\u2303\u2325Z\u2069"}, changed}, "Windows arranged", "Undo with \u2066\u2303\u2325Z\u2069"},
        {{E::Arranged{std::nullopt}, changed}, "Windows arranged", std::nullopt},
        {{E::Paused{}, std::nullopt}, "Paused", std::nullopt},
        {{E::Resumed{}, std::nullopt}, "Resumed", std::nullopt},
        {{E::Undone{}, restored}, "Undone", "Dock restored"},
        {{E::FeedbackSent{}, std::nullopt}, "Feedback sent", std::nullopt},
        {{E::Off{}, std::nullopt}, "Korvix is off", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.event.title(), c.title);
        // The title is printed on failure because every case shares this line.
        EXPECT_EQ(c.event.detail(), c.detail) << c.title;
    }
}

TEST(ChangeHUDEvent, OutsideNamesCannotReorderTheSentence) {
    // The right-to-left override U+202E is dropped and the remaining name is enclosed in the
    // isolate pair U+2068 and U+2069. A name without such a control, like "B" below, stays bare.
    EXPECT_EQ((E{E::Profile{"\u202Egnitirw"}, std::nullopt}).title(), "Profile: \u2068gnitirw\u2069");
    EXPECT_EQ((E{E::Desk{0, 2, {"\u202EA", "B"}}, std::nullopt}).detail(), "Missing: \u2068A\u2069, B");
}

TEST(ChangeHUDEvent, EqualityComparesKindPayloadAndDockNote) {
    EXPECT_EQ((E{E::Paused{}, std::nullopt}), (E{E::Paused{}, std::nullopt}));
    EXPECT_NE((E{E::Paused{}, std::nullopt}), (E{E::Paused{}, E::DockNote::changed}));
    EXPECT_NE((E{E::Paused{}, std::nullopt}), (E{E::Resumed{}, std::nullopt}));
    // The order of the missing names is part of equality.
    EXPECT_NE((E{E::Desk{1, 2, {"A", "B"}}, std::nullopt}), (E{E::Desk{1, 2, {"B", "A"}}, std::nullopt}));
    // An absent workspace name and an empty one are different values.
    EXPECT_NE((E{E::Workspace{2, std::nullopt, false}, std::nullopt}), (E{E::Workspace{2, "", false}, std::nullopt}));
}

}  // namespace
}  // namespace korvix_app::notices
