// What a Mac setup row shows of a finding and the outcomes of its fixes.

#include <gtest/gtest.h>

#include "app/core/setup_check/setup_row.h"

namespace korvix_app::setup_check {
namespace {

using Kind = SetupFinding::Kind;

// The title is the same for every kind; the rows expected below rely on it.
SetupFinding finding(Kind kind, std::string detail = "Displays have separate Spaces") {
    return SetupFinding{kind, "Stage Manager is on", std::move(detail), std::nullopt, {}};
}

// Builds one finding with five sets of outcomes and compares whole rows, so a field that should
// have stayed empty also fails the test.
TEST(SetupRow, TheFormFollowsTheOutcomes) {
    const SetupFinding stage = finding(Kind::stageManager, "Stage Manager moves windows aside.");
    struct Case {
        const char* name;
        SetupOutcomes outcomes;
        SetupRow row;
    };
    SetupOutcomes working;
    working.working.insert("stageManager");
    SetupOutcomes refused;
    refused.failed["stageManager"] = "macOS did not accept the change.";
    SetupOutcomes fixedWithUndo;
    // A kind counts as fixed through the finding in this list; the undo record beside it is what
    // turns on the row's last value.
    fixedWithUndo.fixed = {stage};
    fixedWithUndo.undo["stageManager"] = SetupOutcomes::Undo{{"com.apple.WindowManager", "GloballyEnabled", false}, true, true};
    SetupOutcomes fixedOnly;
    fixedOnly.fixed = {stage};
    // An old failure and a running write are both present, yet the expected row is the plain fixed
    // one: fixed takes precedence over either.
    fixedOnly.failed["stageManager"] = "old";
    // A write still running on a fixed kind does not bring its buttons back.
    fixedOnly.working.insert("stageManager");
    const std::string detail = "Stage Manager moves windows aside.";
    for (const Case& c : {
             // The detail is shown while the problem is open or being worked on and is empty once
             // fixed. The fourth value is the refusal, filled in only for the refused case.
             Case{"open", {}, {SetupRowForm::open, "Stage Manager is on", detail, std::nullopt, false}},
             Case{"working", working, {SetupRowForm::working, "Stage Manager is on", detail, std::nullopt, false}},
             Case{"refused", refused,
                  {SetupRowForm::open, "Stage Manager is on", detail, "macOS did not accept the change.", false}},
             Case{"fixed with undo", fixedWithUndo, {SetupRowForm::fixed, "Stage Manager is on", "", std::nullopt, true}},
             Case{"fixed without undo", fixedOnly, {SetupRowForm::fixed, "Stage Manager is on", "", std::nullopt, false}},
         }) {
        // Names the case in a failure message, since all of them fail on the same line.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SetupRow::of(stage, c.outcomes), c.row);
    }
}

TEST(SetupRow, ARivalsDetailIsTheirNamesAsFound) {
    // Names are data: "%@" in one is not a placeholder and nothing is looked up.
    const SetupRow row = SetupRow::of(finding(Kind::competitor, "Rectangle, My %@ Tool"), {});
    // The names come first and the advice follows as a sentence of its own. The "%@" inside a name
    // must come through unchanged, not be filled in or dropped.
    EXPECT_EQ(row.detail, "Rectangle, My %@ Tool. Pause them before enabling Korvix.");
}

TEST(SetupRow, FixTitlesAndConfirmationsTakeTheirArgument) {
    // The one argument, "Rectangle", fills the placeholder in the title and the one in the
    // confirmation.
    SetupFix quit{SetupFix::Quit{{"com.knollsoft.Rectangle"}}, "Quit %@", "Rectangle",
                  "Quit %@? Windows it arranged stay where they are."};
    EXPECT_EQ(fixTitle(quit), "Quit Rectangle");
    EXPECT_EQ(fixConfirmation(quit), "Quit Rectangle? Windows it arranged stay where they are.");
    // With no argument the title is used as it stands, and with no confirmation text there is
    // nothing to ask.
    SetupFix plain{SetupFix::Ignore{}, "Ignore", std::nullopt, std::nullopt};
    EXPECT_EQ(fixTitle(plain), "Ignore");
    EXPECT_EQ(fixConfirmation(plain), std::nullopt);
}

}  // namespace
}  // namespace korvix_app::setup_check
