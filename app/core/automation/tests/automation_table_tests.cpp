/*
 * Pins down the behaviour of the automation table: which verbs and arguments it accepts, how it
 * rewrites them, and what it gives the engine, the shortcuts, the URLs and the JSON export. Most
 * tests go through AutomationTable::invocation, the validating way in. Some build an Invocation by
 * hand to show what the later steps do with content that was never validated. Counts and the
 * golden document are fixed here, so a change to the table has to be matched in these tests.
 */
#include "app/core/automation/automation_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace korvix_app::automation {
namespace {

namespace json = korvix::json;
using Arguments = std::map<std::string, std::string>;

// One row of the validation test. An empty Arguments in expected means accepted without arguments,
// which is not the same as an absent one.
struct InvocationCase {
    std::string verb;
    Arguments query;
    std::optional<Arguments> expected;  // absent: refused
};

TEST(AutomationTableInvocation, ValidatesAndCanonicalisesAsTheTableSays) {
    // The rows sit mostly on the edges of the rules. An alias is rewritten ("scroll" to "strip"),
    // but an accepted number keeps its text, so "04" stays "04". A number may hold digits only, at
    // most 16 of them, so a 17-digit spelling of 1 is refused. The upper limits are tested from
    // both sides: 2^53 - 1 passes as a spaceId and 2^53 does not, and a window id stops at 2^32 -
    // 1. A spaceId also needs a displayId beside it.
    const std::vector<InvocationCase> cases = {
        {"layout", {{"mode", "scroll"}}, Arguments{{"mode", "strip"}}},
        {"layout", {{"mode", "Grid"}}, std::nullopt},
        {"layout", {{"mode", "grid"}, {"slots", "5"}}, std::nullopt},
        {"layout", {{"mode", "grid"}, {"slots", "04"}}, Arguments{{"mode", "grid"}, {"slots", "04"}}},
        {"layout", {{"mode", "grid"}, {"slots", ""}}, std::nullopt},
        {"layout", {{"mode", "grid"}, {"slots", "+1"}}, std::nullopt},
        {"layout", {{"mode", "grid"}, {"slots", "1.5"}}, std::nullopt},
        {"layout", {{"mode", "grid"}, {"slots", " 2"}}, std::nullopt},
        {"layout", {{"mode", "grid"}, {"spaceId", "3"}}, std::nullopt},
        {"layout",
         {{"mode", "grid"}, {"spaceId", "9007199254740991"}, {"displayId", "1"}},
         Arguments{{"mode", "grid"}, {"spaceId", "9007199254740991"}, {"displayId", "1"}}},
        {"layout", {{"mode", "grid"}, {"spaceId", "9007199254740992"}, {"displayId", "1"}}, std::nullopt},
        {"layout", {{"mode", "grid"}, {"displayId", "00000000000000001"}}, std::nullopt},  // 17 digits
        {"layout", {{"mode", "grid"}, {"displayId", "4294967296"}}, std::nullopt},
        {"layout", {}, std::nullopt},
        {"inherit-layout", {}, std::nullopt},
        {"inherit-layout", {{"displayId", "0"}}, Arguments{{"displayId", "0"}}},
        {"inherit-layout", {{"spaceId", "4"}}, std::nullopt},
        {"focus-window", {{"id", "0"}}, std::nullopt},
        {"focus-window", {{"id", "4294967295"}}, Arguments{{"id", "4294967295"}}},
        {"focus-window", {{"id", "4294967296"}}, std::nullopt},
        {"focus-window", {{"windowId", "5"}}, std::nullopt},  // the MCP name is no argument name
        {"focus", {{"direction", "3"}}, Arguments{{"direction", "3"}}},
        {"focus", {{"direction", "10"}}, std::nullopt},
        {"focus", {{"direction", "left"}, {"Direction", "left"}}, std::nullopt},
        {"focus", {{"direction", "left"}, {"extra", "1"}}, std::nullopt},
        {"move", {{"direction", "3"}}, std::nullopt},
        {"workspace", {{"number", "0"}}, std::nullopt},
        {"workspace", {{"number", "10"}}, std::nullopt},
        {"workspace", {}, std::nullopt},
        {"workspace", {{"number", "9"}}, Arguments{{"number", "9"}}},
        {"center", {}, Arguments{}},
        {"stack", {}, Arguments{}},
        {"unstack", {}, Arguments{}},
        {"resize-cross", {}, Arguments{}},
        {"center", {{"mode", "strip"}}, Arguments{{"mode", "strip"}}},
        {"minimize", {{"mode", "strip"}}, std::nullopt},
        {"Layout", {{"mode", "grid"}}, std::nullopt},
        {"set-layout", {{"mode", "grid"}}, std::nullopt},  // engine action names are not verbs
        {"", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        auto invocation = AutomationTable::invocation(c.verb, c.query);
        SCOPED_TRACE(c.verb);
        // ASSERT ends the test on a mismatch. Once past it, expected is known to hold a value
        // whenever invocation does, so the dereference below is valid.
        ASSERT_EQ(invocation.has_value(), c.expected.has_value());
        if (invocation) {
            EXPECT_EQ(invocation->verb, c.verb);
            EXPECT_EQ(invocation->arguments, *c.expected);
        }
    }
}

TEST(AutomationTableInvocation, EngineArgumentsAreTypedByParameterKind) {
    // All four parameters at once: the alias becomes "strip", and the text "04", kept as it is by
    // validation, turns into the number 4 for the engine.
    auto layout = AutomationTable::invocation(
        "layout", {{"mode", "scroll"}, {"slots", "04"}, {"displayId", "4294967295"}, {"spaceId", "9007199254740991"}});
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->engineAction(), "set-layout");
    json::Object expected;
    expected.set("mode", "strip");
    expected.set("slots", 4);
    // The type is spelled out because the type of so large a literal differs between platforms,
    // and the conversion to a JSON value depends on it.
    expected.set("displayId", std::uint64_t{4294967295});
    expected.set("spaceId", std::uint64_t{9007199254740991});
    EXPECT_EQ(layout->engineArguments(), expected);

    auto focus = AutomationTable::invocation("focus", {{"direction", "3"}});
    ASSERT_TRUE(focus);
    EXPECT_EQ(focus->engineArguments().find("direction")->as_string(), "3");  // a choice stays text

    auto center = AutomationTable::invocation("center", {});
    ASSERT_TRUE(center);
    EXPECT_TRUE(center->engineArguments().empty());

    // Arguments that are no parameter of the verb never travel.
    AutomationTable::Invocation handMade{"workspace", {{"number", "2"}, {"rogue", "x"}}};
    // The hand-built invocation never went through validation; of its two entries only "number" is
    // left.
    EXPECT_EQ(handMade.engineArguments().size(), 1u);
}

TEST(AutomationTableInvocation, AnUnknownVerbNeverNamesAnEngineAction) {
    // Built by hand, because AutomationTable::invocation gives no invocation for a verb it does
    // not know.
    AutomationTable::Invocation unknown{"quit", {{"now", "1"}}};
    EXPECT_EQ(unknown.definition(), nullptr);
    EXPECT_FALSE(unknown.engineAction().has_value());
    EXPECT_TRUE(unknown.engineArguments().empty());
    // The lookup respects letter case: "pause" is a verb, "Pause" is not.
    EXPECT_EQ(AutomationTable::verb("Pause"), nullptr);
    ASSERT_NE(AutomationTable::verb("inherit-layout"), nullptr);
    // A verb and its engine action can have different names, so neither may stand in for the
    // other.
    EXPECT_EQ(AutomationTable::Invocation{"inherit-layout"}.engineAction(), "reset-layout");
    EXPECT_EQ(AutomationTable::Invocation{"axis"}.engineAction(), "set-axis");
}

TEST(AutomationTableParameter, DigitsAndEngineValues) {
    using P = AutomationTable::Parameter;
    EXPECT_EQ(P::digits("0"), 0);
    EXPECT_EQ(P::digits("0004"), 4);
    // The limit counts digits, not size: sixteen nines pass and seventeen do not. Every number
    // that passes therefore fits a 64-bit integer.
    EXPECT_EQ(P::digits("9999999999999999"), 9999999999999999);
    EXPECT_FALSE(P::digits("99999999999999999"));
    EXPECT_FALSE(P::digits(""));
    EXPECT_FALSE(P::digits("-1"));
    EXPECT_FALSE(P::digits("+1"));
    EXPECT_FALSE(P::digits("1 "));
    EXPECT_FALSE(P::digits("\xd9\xa3"));  // ARABIC-INDIC DIGIT THREE is no ASCII digit

    // engineValue is more lenient than digits. It takes one leading sign, and gives 0 for a text
    // it cannot read or a number too large for 64 bits. It does not enforce the 0 to 9 given here
    // either, since "-7" comes out as -7; refusing values is left to validation.
    P number{"n", P::Integer{0, 9}, false, {}, {}};
    EXPECT_EQ(number.engineValue("+7"), json::Value(7));
    EXPECT_EQ(number.engineValue("-7"), json::Value(-7));
    EXPECT_EQ(number.engineValue("+-7"), json::Value(0));
    EXPECT_EQ(number.engineValue("seven"), json::Value(0));
    EXPECT_EQ(number.engineValue("99999999999999999999"), json::Value(0));

    const auto* layout = AutomationTable::verb("layout");
    ASSERT_TRUE(layout && layout->parameter);
    // canonical maps an alias to its main word and leaves a main word as it is.
    EXPECT_EQ(layout->parameter->canonical("scroll"), "strip");
    EXPECT_EQ(layout->parameter->canonical("grid"), "grid");
    EXPECT_TRUE(layout->parameter->accepts("scroll"));
    // Matching respects letter case, which is why ScriptingArguments::layoutInvocation lowers the
    // mode first.
    EXPECT_FALSE(layout->parameter->accepts("Scroll"));
}

TEST(AutomationTableShape, VerbsInOrderWithTheirFrontEnds) {
    const auto& verbs = AutomationTable::verbs();
    // Adding or removing a verb has to be matched here, and so does a new first or last one.
    ASSERT_EQ(verbs.size(), 27u);
    EXPECT_EQ(verbs.front().name, "focus");
    EXPECT_EQ(verbs.back().name, "pause");
    // The three flags are independent of each other: this verb has cli set but neither url nor
    // mcp.
    const auto* cross = AutomationTable::verb("resize-cross");
    ASSERT_TRUE(cross);
    EXPECT_FALSE(cross->url);
    EXPECT_TRUE(cross->cli);
    EXPECT_FALSE(cross->mcp);
    const auto* focusWindow = AutomationTable::verb("focus-window");
    ASSERT_TRUE(focusWindow);
    EXPECT_FALSE(focusWindow->cli);
    // The mcpName differs from the argument name "id"; validation refuses "windowId" as an
    // argument.
    EXPECT_EQ(focusWindow->parameter->mcpName, "windowId");
    const auto* layout = AutomationTable::verb("layout");
    std::vector<std::string> names;
    for (const AutomationTable::Parameter& p : layout->parameters()) names.push_back(p.name);
    // Comparing vectors checks the order as well as the names.
    EXPECT_EQ(names, (std::vector<std::string>{"mode", "slots", "displayId", "spaceId"}));
}

TEST(AutomationTableShortcuts, EveryShortcutIsAValidInvocation) {
    const auto& shortcuts = AutomationTable::shortcuts();
    EXPECT_EQ(shortcuts.size(), 53u);
    for (const auto& [action, invocation] : shortcuts) {
        SCOPED_TRACE(action);
        auto validated = AutomationTable::invocation(invocation.verb, invocation.arguments);
        ASSERT_TRUE(validated);
        // Validation must leave a shortcut unchanged. One stored with the alias "scroll" would be
        // accepted but come back as "strip", and fail here.
        EXPECT_EQ(*validated, invocation);
    }
    // The number at the end of the action name becomes the argument, as text: "focus-7" carries
    // "7".
    EXPECT_EQ(shortcuts.at("focus-7"), (AutomationTable::Invocation{"focus", {{"direction", "7"}}}));
    EXPECT_EQ(shortcuts.at("move-to-workspace-3"),
              (AutomationTable::Invocation{"move-to-workspace", {{"number", "3"}}}));
    EXPECT_EQ(shortcuts.at("resize-shrink"), (AutomationTable::Invocation{"resize", {{"direction", "shrink"}}}));
    EXPECT_TRUE(shortcuts.at("center").arguments.empty());
}

TEST(AutomationTableUrl, SortedQueryAndNoQueryWithoutArguments) {
    // The slots are given first, yet mode leads in the URL, because the query is sorted by key.
    EXPECT_EQ(AutomationTable::url({"layout", {{"slots", "3"}, {"mode", "grid"}}}, "korvix"),
              "korvix://layout?mode=grid&slots=3");
    EXPECT_EQ(AutomationTable::url({"undo", {}}, "korvix"), "korvix://undo");
    // The space becomes %20 and the ampersand %26; left bare, the ampersand would split the value
    // into two query items. The direction is no valid one, so url does not validate arguments.
    EXPECT_EQ(AutomationTable::url({"focus", {{"direction", "a b&c"}}}, "kx"), "kx://focus?direction=a%20b%26c");
    // A verb with a space in it or an empty scheme gives no URL at all.
    EXPECT_FALSE(AutomationTable::url({"bad verb", {}}, "korvix"));
    EXPECT_FALSE(AutomationTable::url({"undo", {}}, ""));
}

TEST(AutomationTableJson, MatchesTheGoldenDocument) {
    // The path starts from a directory set at build time, so the test does not depend on the
    // working directory.
    std::ifstream golden(std::string(KORVIX_APP_CORE_TEST_DIR) + "/automation/tests/golden/automation-table.json");
    ASSERT_TRUE(golden) << "golden file missing";
    std::stringstream expected;
    expected << golden.rdbuf();
    // The comparison covers the whole text, so spacing and line ends count as much as the content.
    // A wanted change to the export needs the golden file updated with it.
    EXPECT_EQ(AutomationTable::json(), expected.str());
}

}  // namespace
}  // namespace korvix_app::automation
