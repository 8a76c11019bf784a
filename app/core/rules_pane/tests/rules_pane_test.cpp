// The Apps pane's decisions as tables: rule summaries, what each editor
// control does to its rule, and the list's add, remove and move.

#include <gtest/gtest.h>

#include "app/core/rules_pane/rule_edits.h"
#include "app/core/rules_pane/rule_list.h"
#include "app/core/rules_pane/rule_summary.h"

namespace korvix_app::rules_pane {
namespace {

using settings::AppConfiguration;
using settings::WindowRule;

// Every rule gets its own random id, so rules for the same application stay distinct. Unless told
// otherwise it is tiled at half width with the optional fields unset.
WindowRule rule(std::string bundle, bool floating = false, double width = 0.5) {
    WindowRule r;
    r.id = ids::Uuid::random();
    r.bundleIdentifier = std::move(bundle);
    r.floating = floating;
    r.preferredWidth = width;
    return r;
}

// Checks the order of the phrases as well as which ones appear, since the whole joined string is
// compared.
TEST(RuleSummary, NamesWhatTheRuleDoesInOrder) {
    WindowRule added = rule("com.apple.Notes", true, 0.6);
    EXPECT_EQ(RuleSummary::text(added), "Floats");

    WindowRule full = rule("com.apple.mail", false, 0.5);
    full.workspace = 3;
    full.dontFocus = true;
    full.titleRegex = "^Inbox";
    EXPECT_EQ(RuleSummary::text(full), "50% wide \u00b7 Opens in the background \u00b7 Workspace 3 \u00b7 Some windows only");

    WindowRule floating = rule("com.apple.Notes", true);
    floating.workspace = 2;
    EXPECT_EQ(RuleSummary::text(floating), "Floats") << "a floating rule never shows its workspace";
    floating.dontFocus = true;
    floating.titleRegex = "";
    EXPECT_EQ(RuleSummary::text(floating), "Floats \u00b7 Opens in the background") << "an empty pattern adds nothing";
    // Width is rounded, so 66.7 reads 67%. Height text in the editor cuts off the fraction
    // instead, so 0.655 reads 65% there.
    EXPECT_EQ(RuleSummary::text(rule("x", false, 0.667)), "67% wide");
}

// One rule passes through all the controls in turn, so each block starts from what the earlier
// ones left behind.
TEST(RuleEdits, EachControlChangesItsFieldsAndKeepsTheOthers) {
    WindowRule r = rule("com.apple.Notes", true);
    // Grid, workspace and height are all filled in first, so that switching floating off can be
    // seen to clear the grid alone.
    r.grid = "2:2:0:0:1:2";
    r.workspace = 4;
    r.heightRatio = 0.5;
    RuleEdits::setFloating(r, false);
    EXPECT_FALSE(r.grid) << "only a floating rule keeps a grid";
    EXPECT_EQ(r.workspace, 4);
    EXPECT_EQ(r.heightRatio, 0.5);

    RuleEdits::setOpensInBackground(r, true);
    RuleEdits::setOpensInBackground(r, false);
    EXPECT_EQ(r.dontFocus, false) << "off is stored as false, not removed";

    RuleEdits::setDisplay(r, 7);
    EXPECT_EQ(r.displayId, 7u);
    // 0 must remove the display set just before; storing it as display 0 would fail the check
    // below.
    RuleEdits::setDisplay(r, 0);
    EXPECT_FALSE(r.displayId);
    RuleEdits::setWorkspace(r, 0);
    EXPECT_FALSE(r.workspace);
    RuleEdits::setPlacement(r, "4:4:1:1:2:2");
    EXPECT_EQ(r.grid, "4:4:1:1:2:2");
    RuleEdits::setPlacement(r, "");
    EXPECT_FALSE(r.grid);

    // 0.13 * 20 is 2.6, which rounds to 3 and gives 0.15, while 0.6666 * 20 is 13.332 and falls to
    // 13, giving 0.65. The comparison allows for tiny floating point differences.
    for (auto [proposed, stored] : {std::pair{0.625, 0.65}, {0.6666, 0.65}, {0.13, 0.15}, {1.0, 1.0}}) {
        RuleEdits::setPreferredWidth(r, proposed);
        EXPECT_DOUBLE_EQ(r.preferredWidth, stored) << proposed;
    }

    RuleEdits::setFixedPosition(r, true);
    EXPECT_EQ(r.index, 0);
    // Pairs of the position typed and the index stored. 0 is raised to position 1, and 1002 is
    // held at 1001, the last one allowed.
    for (auto [position, index] : {std::pair{2, 1}, {0, 0}, {1001, 1000}, {1002, 1000}}) {
        RuleEdits::setPosition(r, position);
        EXPECT_EQ(r.index, index) << position;
    }
    RuleEdits::setFixedPosition(r, false);
    EXPECT_FALSE(r.index);

    // Two spaces are not empty, so they are stored; only the empty string clears the pattern.
    RuleEdits::setTitlePattern(r, "  ");
    EXPECT_EQ(r.titleRegex, "  ") << "kept exactly as typed";
    RuleEdits::setTitlePattern(r, "");
    EXPECT_FALSE(r.titleRegex);

    RuleEdits::setInitialHeight(r, true);
    EXPECT_EQ(r.heightRatio, 0.7);
    RuleEdits::setHeight(r, 0.655);
    EXPECT_EQ(r.heightRatio, 0.655) << "unrounded";
    RuleEdits::setInitialHeight(r, false);
    EXPECT_FALSE(r.heightRatio);

    // 0.655 is cut to 65 and not rounded to 66. 0.29 guards against the product landing just under
    // 29.
    for (auto [height, text] : {std::pair{0.655, "65%"}, {0.7, "70%"}, {0.29, "29%"}, {1.0, "100%"}})
        EXPECT_EQ(RuleEdits::heightText(height), text) << height;
}

TEST(RuleEdits, AnEditOfAGoneRuleOrOneThatChangesNothingSendsNothing) {
    AppConfiguration c;
    c.rules = {rule("a"), rule("b")};
    // The callback switches floating on for the second rule only. The first must come back equal,
    // which shows that the rest of the copy is left alone.
    const auto edited = RuleEdits::editing(c, c.rules[1].id, [](WindowRule& r) { RuleEdits::setFloating(r, true); });
    ASSERT_TRUE(edited);
    EXPECT_TRUE(edited->rules[1].floating);
    EXPECT_EQ(edited->rules[0], c.rules[0]);

    // With an unknown id the callback has no rule to run on.
    EXPECT_FALSE(RuleEdits::editing(c, ids::Uuid::random(), [](WindowRule& r) { r.floating = true; }));
    // The helper made this rule tiled and without a grid, so switching floating off leaves it
    // equal to what it was and no configuration is returned.
    EXPECT_FALSE(RuleEdits::editing(c, c.rules[0].id, [](WindowRule& r) { RuleEdits::setFloating(r, false); }));
}

TEST(RuleList, AddsOneFloatingRulePerApplication) {
    AppConfiguration c;
    // Already present and limited by a title pattern, to show below that such a rule still blocks
    // a second one for the same application.
    WindowRule limited = rule("com.apple.mail");
    limited.titleRegex = "Inbox";
    c.rules = {limited};

    const auto added = RuleList::adding(c, "com.apple.Notes");
    ASSERT_TRUE(added.configuration);
    EXPECT_FALSE(added.duplicate);
    ASSERT_EQ(added.configuration->rules.size(), 2u);
    const WindowRule& fresh = added.configuration->rules.back();
    EXPECT_EQ(fresh.bundleIdentifier, "com.apple.Notes");
    EXPECT_TRUE(fresh.floating);
    EXPECT_EQ(fresh.preferredWidth, 0.6);
    // A new rule carries none of the optional settings, so a single one being set makes the whole
    // expression true and fails the check.
    EXPECT_FALSE(fresh.index || fresh.grid || fresh.dontFocus || fresh.titleRegex || fresh.displayId ||
                 fresh.heightRatio || fresh.workspace);
    // ids(c) is the set from before the addition, so the fresh rule is the only one not in it.
    EXPECT_EQ(RuleList::added(*added.configuration, RuleList::ids(c)), fresh.id);

    const auto again = RuleList::adding(c, "com.apple.mail");
    EXPECT_TRUE(again.duplicate) << "even a rule limited to some titles counts";
    EXPECT_FALSE(again.configuration);
    EXPECT_FALSE(RuleList::adding(c, "com.apple.Mail").duplicate) << "identifiers compare exactly";
    EXPECT_FALSE(RuleList::adding(c, "").configuration);
}

TEST(RuleList, RemovesByIdAndMovesByOffsets) {
    AppConfiguration c;
    c.rules = {rule("a"), rule("b"), rule("c")};
    const auto removed = RuleList::removing(c, c.rules[1].id);
    ASSERT_TRUE(removed);
    // The remaining rules keep their order and contents.
    EXPECT_EQ(removed->rules, (std::vector<WindowRule>{c.rules[0], c.rules[2]}));
    EXPECT_FALSE(RuleList::removing(c, ids::Uuid::random())) << "nothing matched: nothing to send";

    // moved is a template, so plain strings can stand for rules and keep the table short.
    const std::vector<std::string> abcd{"a", "b", "c", "d"};
    struct Case {
        std::set<int> sources;
        int destination;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {{3}, 0, {"d", "a", "b", "c"}},     {{0}, 4, {"b", "c", "d", "a"}}, {{0}, 2, {"b", "a", "c", "d"}},
        {{0, 2}, 4, {"b", "d", "a", "c"}},  {{1, 3}, 0, {"b", "d", "a", "c"}}, {{1}, 1, {"a", "b", "c", "d"}},
        {{9}, 0, {"a", "b", "c", "d"}},
    };
    // For {0} to 2, the items that stay are b, c and d, and only b stood before position 2, so a
    // goes in at index 1. For {0, 2} to 4, both b and d stay in front, which gives b, d, a, c.
    for (const auto& m : cases) EXPECT_EQ(moved(abcd, m.sources, m.destination), m.order) << m.destination;

    const auto last = RuleList::moving(c, {2}, 0);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->rules.front().bundleIdentifier, "c");
    // With b taken out, a and c stay and one of them stood before position 2, so b returns to
    // index 1 and the order is the same.
    EXPECT_FALSE(RuleList::moving(c, {1}, 2)) << "dropped where it was";
}

}  // namespace
}  // namespace korvix_app::rules_pane
