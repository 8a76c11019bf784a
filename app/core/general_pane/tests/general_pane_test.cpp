// The General pane's decisions as tables: layout ideas and their miniatures,
// the status label and blocked state, the Advanced disclosure's rules.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/core/general_pane/general_status.h"
#include "app/core/general_pane/layout_ideas.h"
#include "app/core/store/app_store.h"

namespace korvix_app::general_pane {
namespace {

using geometry::Rect;
using settings::AppConfiguration;
using settings::LayoutAxis;
using settings::LayoutMode;
using store::Readiness;

// The id has to be one from the table, as the search result is dereferenced directly. The
// reference stays valid because the table is static.
const LayoutIdea& idea(std::string_view id) {
    const auto& all = layoutIdeas();
    return *std::find_if(all.begin(), all.end(), [&](const LayoutIdea& i) { return i.id == id; });
}

// Three differs both from the 4 that research sets and from the 2 in the coding idea, so a strip
// idea that wrote its slots would be noticed.
AppConfiguration withSlots(AppConfiguration c) {
    c.layoutSlots = 3;
    return c;
}

// Collects every match instead of stopping at the first, so two cards in use at once would fail
// the comparison.
std::vector<std::string> current(const AppConfiguration& c) {
    std::vector<std::string> ids;
    for (const auto& i : layoutIdeas())
        if (i.isCurrent(c)) ids.push_back(i.id);
    return ids;
}

// Applies ideas of both kinds to one starting configuration and checks the fields they write as
// well as those they must leave alone.
TEST(LayoutIdeas, AnIdeaChangesOnlyTheFieldsOfItsMode) {
    AppConfiguration start;
    start.gap = 20;
    // Per-display and per-Space choices are filled in so that the loop at the end has something to
    // lose if an idea cleared them.
    start.displayLayouts["1"] = {LayoutMode::columns, 3};
    start.workspaceAxes["1:5"] = LayoutAxis::vertical;

    const AppConfiguration research = idea("research").applied(start);
    EXPECT_EQ(research.layoutMode, LayoutMode::grid);
    EXPECT_EQ(research.layoutSlots, 4);
    EXPECT_EQ(research.axis, start.axis);
    EXPECT_EQ(research.newWindowWidth, start.newWindowWidth);

    // Back to the strip: the slots stay as research left them.
    const AppConfiguration coding = idea("coding").applied(withSlots(research));
    EXPECT_EQ(coding.layoutMode, LayoutMode::strip);
    EXPECT_EQ(coding.axis, LayoutAxis::horizontal);
    // Exact comparison works because the value is copied from the same literal, with no arithmetic
    // in between.
    EXPECT_EQ(coding.newWindowWidth, 0.667);
    EXPECT_EQ(coding.layoutSlots, 3);

    const AppConfiguration portrait = idea("portrait").applied(start);
    EXPECT_EQ(portrait.axis, LayoutAxis::vertical);
    // Nothing of this Mac's or the user's other choices moves.
    for (const AppConfiguration* c : {&research, &coding, &portrait}) {
        EXPECT_EQ(c->gap, 20);
        EXPECT_EQ(c->displayLayouts, start.displayLayouts);
        EXPECT_EQ(c->workspaceAxes, start.workspaceAxes);
    }
}

// Each row starts from the default configuration and names the cards that should match. An empty
// list means that no idea fits exactly.
TEST(LayoutIdeas, AtMostOneCardIsInUseComparedExactly) {
    struct Case {
        const char* name;
        AppConfiguration configuration;
        std::vector<std::string> inUse;
    };
    // Takes a generic lambda, so a row can state just the fields in which it departs from the
    // defaults.
    const auto with = [](auto change) {
        AppConfiguration c;
        change(c);
        return c;
    };
    for (const Case& c : {
             // Passes only while the default configuration is a horizontal strip with a new-window
             // width of 0.667, the three fields coding compares besides nothing else.
             Case{"defaults", {}, {"coding"}},
             Case{"vertical halves", with([](auto& c) {
                      // Half of two ideas at once: portrait has this axis but wants 0.667, calls
                      // has this width but wants the horizontal axis.
                      c.axis = LayoutAxis::vertical;
                      c.newWindowWidth = 0.5;
                  }),
                  {}},
             Case{"a width almost the coding one", with([](auto& c) { c.newWindowWidth = 0.6670001; }), {}},
             Case{"halves", with([](auto& c) { c.newWindowWidth = 0.5; }), {"calls"}},
             Case{"grid of two: the grid idea wants four", with([](auto& c) {
                      c.layoutMode = LayoutMode::grid;
                      c.layoutSlots = 2;
                  }),
                  {}},
             Case{"three columns", with([](auto& c) {
                      // Writing is also a columns idea but wants two slots, so the slot count
                      // alone tells the two apart.
                      c.layoutMode = LayoutMode::columns;
                      c.layoutSlots = 3;
                  }),
                  {"ultrawide"}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(current(c.configuration), c.inUse);
    }
}

// Runs every preset through the settings' own validation, so a table entry with a value it refuses
// is reported under its id.
TEST(LayoutIdeas, EveryIdeaIsAValidConfiguration) {
    for (const auto& i : layoutIdeas()) {
        SCOPED_TRACE(i.id);
        const AppConfiguration start;
        EXPECT_TRUE(i.applied(start).validated(&start));
    }
}

// The expected frames are written out by hand from the 100 x 60 inner rectangle and the 4-point
// spacing.
TEST(LayoutIdeas, MiniaturesByMode) {
    struct Case {
        const char* id;
        std::vector<Rect> frames;
    };
    // 116 x 76: the inner rectangle is 100 x 60 at (8, 8).
    for (const Case& c : {
             // Each cell is (100 - 4) / 2 = 48 wide and (60 - 4) / 2 = 28 high; the second column
             // starts at 8 + 48 + 4 = 60 and the second row at 8 + 28 + 4 = 40.
             Case{"research", {{8, 8, 48, 28}, {60, 8, 48, 28}, {8, 40, 48, 28}, {60, 40, 48, 28}}},
             Case{"ultrawide", {{8, 8, 92.0 / 3, 60}, {8 + 92.0 / 3 + 4, 8, 92.0 / 3, 60},
                                {8 + 2 * (92.0 / 3 + 4), 8, 92.0 / 3, 60}}},
             Case{"portrait", {{36, 8, 44, 28}, {36, 40, 44, 28}}},
             Case{"calls", {{8, 8, 48, 60}, {60, 8, 48, 60}}},
         }) {
        SCOPED_TRACE(c.id);
        const auto frames = ideaFrames(idea(c.id), 116, 76);
        // Asserted, not just expected, because the loop below indexes both lists with the same k.
        ASSERT_EQ(frames.size(), c.frames.size());
        for (std::size_t k = 0; k < frames.size(); ++k) {
            // A tolerance is needed for the thirds of the three-column case, which have no exact
            // binary value.
            EXPECT_NEAR(frames[k].x, c.frames[k].x, 1e-9);
            EXPECT_NEAR(frames[k].y, c.frames[k].y, 1e-9);
            EXPECT_NEAR(frames[k].width, c.frames[k].width, 1e-9);
            EXPECT_NEAR(frames[k].height, c.frames[k].height, 1e-9);
        }
    }
    // A strip idea without a width splits in halves; a grid is four whatever its slots.
    LayoutIdea open = idea("coding");
    // Zero falls back to a share of one half: 100 * 0.5 - 2 = 48.
    open.newWindowWidth = 0;
    EXPECT_EQ(ideaFrames(open, 116, 76)[0].width, 48);
    LayoutIdea small = idea("research");
    small.slots = 1;
    EXPECT_EQ(ideaFrames(small, 116, 76).size(), 4u);
    LayoutIdea none = idea("writing");
    none.slots = 0;
    EXPECT_EQ(ideaFrames(none, 116, 76).size(), 1u) << "at least one column";
}

TEST(LayoutIdeas, TheHighlightWalksEveryRectangleAndComesBack) {
    std::vector<std::size_t> steps;
    for (const auto& i : layoutIdeas()) steps.push_back(ideaHighlightSteps(i));
    // Follows the table's order, so reordering the ideas or changing a slot count means changing
    // this list: the 4 is the grid, the 3 the three columns.
    EXPECT_EQ(steps, (std::vector<std::size_t>{2, 2, 4, 2, 3, 2}));
    const std::size_t n = ideaHighlightSteps(idea("ultrawide"));
    std::vector<std::size_t> path;
    // Runs one tick past the last rectangle, so that the path includes the return to the first.
    for (std::int64_t tick = 0; tick <= std::int64_t(n); ++tick) path.push_back(ideaHighlighted(tick, n));
    EXPECT_EQ(path, (std::vector<std::size_t>{0, 1, 2, 0}));
    EXPECT_EQ(ideaHighlighted(5, 1), 0u) << "a single rectangle stays highlighted";
}

// The rows fix the precedence as well as the wording: running comes first, then the permission,
// then paused or off.
TEST(GeneralStatus, TheStatusLabelReadsTheFirstMatchingRow) {
    struct Case {
        StatusFacts facts;
        StatusTexts texts;
    };
    // Shared by the paused and the off row, which differ in their title alone.
    const std::string off = "Turn it on and your windows line up in a strip.";
    for (const Case& c : {
             // The facts are given by position: running, connected, window count, readiness.
             Case{{true, true, 5, Readiness::ready}, {"Korvix is on", "Arranging 5 windows"}},
             Case{{true, true, 0, Readiness::ready}, {"Korvix is on", "No windows yet"}},
             // Running wins over a missing permission.
             Case{{true, true, 2, Readiness::needsAccessibility}, {"Korvix is on", "Arranging 2 windows"}},
             Case{{false, false, 0, Readiness::needsAccessibility},
                  {"Allow Korvix to arrange your windows",
                   "Korvix moves and resizes windows. It reads window titles only to label tabs, and they never "
                   "leave this Mac."}},
             Case{{false, true, 0, Readiness::accessibilityRefused},
                  {"macOS is holding an old permission",
                   "Reset it, then switch Korvix on again in Accessibility settings."}},
             Case{{false, true, 3, Readiness::ready}, {"Paused", off}},
             Case{{false, false, 0, Readiness::ready}, {"Korvix is off", off}},
         }) {
        SCOPED_TRACE(c.texts.title + " / " + c.texts.detail);
        EXPECT_EQ(statusTexts(c.facts), c.texts);
    }
}

// Covers the three decisions around a missing permission: whether the switch gives way, what the
// button does, and whether the pane shows that it is waiting.
TEST(GeneralStatus, TheBlockedStateAndItsWaitingIndicator) {
    // Something running keeps the switch in place even though the permission is missing.
    EXPECT_FALSE(showsBlockedState(true, Readiness::needsAccessibility));
    EXPECT_FALSE(showsBlockedState(false, Readiness::ready));
    EXPECT_TRUE(showsBlockedState(false, Readiness::accessibilityRefused));
    EXPECT_EQ(blockedAction(Readiness::needsAccessibility), BlockedAction::grantAccess);
    EXPECT_EQ(blockedAction(Readiness::accessibilityRefused), BlockedAction::repair);
    // With the permission in order there is no button, hence no action.
    EXPECT_EQ(blockedAction(Readiness::ready), std::nullopt);

    // (trusted, start when trusted, onboarded) → waiting
    EXPECT_FALSE(waitsForPermission(false, false, true)) << "onboarded, Grant Access not clicked";
    EXPECT_TRUE(waitsForPermission(false, true, true));
    // Before onboarding is finished it waits even without a request to start.
    EXPECT_TRUE(waitsForPermission(false, false, false));
    // A permission that is already there ends the waiting, whatever the other two say.
    EXPECT_FALSE(waitsForPermission(true, true, false));
}

TEST(GeneralStatus, SearchJumpsThatOpenTheAdvancedSection) {
    for (const char* opens : {"diagnostics.log", "diagnostics.export", "general.restore-last-desk", "appearance.minimap"})
        EXPECT_TRUE(revealsAdvanced(std::string(opens))) << opens;
    // These share a prefix with anchors that do open the section, so matching by prefix would be
    // wrong: "diagnostics" alone stays closed while "diagnostics.log" opens it.
    for (const char* stays : {"diagnostics.updates", "general.launch-login", "appearance.dock", "diagnostics"})
        EXPECT_FALSE(revealsAdvanced(std::string(stays))) << stays;
    EXPECT_FALSE(revealsAdvanced(std::nullopt));
}

TEST(GeneralStatus, HealthRowsAndRecovery) {
    EXPECT_EQ(accessibilityHealth(true), (HealthLabel{"Granted", "checkmark.circle.fill", false}));
    EXPECT_EQ(accessibilityHealth(false), (HealthLabel{"Not granted", "exclamationmark.triangle.fill", true}));
    // No state at all reads as stopped and is a caution, whereas a held state that is not running
    // reads as paused and is not.
    EXPECT_EQ(engineHealth(false, false), (HealthLabel{"Stopped", "exclamationmark.triangle.fill", true}));
    EXPECT_EQ(engineHealth(true, false), (HealthLabel{"Paused", "checkmark.circle.fill", false}));
    EXPECT_EQ(engineHealth(true, true), (HealthLabel{"Active", "checkmark.circle.fill", false}));

    struct Case {
        const char* name;
        bool connected;
        bool running;
        int busy;
        bool pause;
        bool restart;
    };
    // The second and fourth rows each rule out a restart for one reason alone: an operation in
    // progress, or an engine that is running. Pausing depends on the connection alone.
    for (const Case& c : {
             Case{"no engine state", false, false, 0, false, true},
             Case{"no engine state, busy", false, false, 1, false, false},
             Case{"paused", true, false, 0, true, true},
             Case{"running", true, true, 0, true, false},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(canPauseAndRestore(c.connected), c.pause);
        EXPECT_EQ(canRestartEngine(c.busy, c.running), c.restart);
    }
    EXPECT_EQ(macCheckLabel(false), "Nothing here will get in Korvix\u2019s way.");
    EXPECT_EQ(macCheckLabel(true), "Worth fixing on this Mac");
    EXPECT_EQ(conflictsText({"Rectangle", "yabai"}), "Rectangle, yabai");
    // The empty text is what tells the pane to leave the row out.
    EXPECT_EQ(conflictsText({}), "");
}

TEST(GeneralStatus, TheTutorialRowFollowsTheLayoutInUse) {
    EXPECT_FALSE(tutorialRow(LayoutMode::strip).practice);
    EXPECT_EQ(tutorialRow(LayoutMode::strip).button, "Start");
    for (LayoutMode fixed : {LayoutMode::grid, LayoutMode::columns}) {
        EXPECT_TRUE(tutorialRow(fixed).practice);
        EXPECT_EQ(tutorialRow(fixed).button, "Practice");
        // Looks for one phrase, so the rest of the sentence can change without touching this test.
        EXPECT_NE(tutorialRow(fixed).detail.find("Practice Grid and Columns here instead"), std::string::npos);
    }
}

}  // namespace
}  // namespace korvix_app::general_pane
