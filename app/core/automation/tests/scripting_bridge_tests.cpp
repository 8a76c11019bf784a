/*
 * Runs whole script commands against a fake store and checks both the answer and what reached the
 * store. A command first has its arguments converted, then the state of the store is checked, then
 * its capabilities, and only then is work started or a profile outcome fetched. The answer holds a
 * text, a list of names or a ScriptingFailure. Since the fake records its calls, the tests can
 * also show that a refused layout command started nothing.
 */
#include "app/core/automation/scripting_bridge.h"

#include <gtest/gtest.h>

#include <set>

namespace korvix_app::automation {
namespace {

using profiles::DeskCaptureOutcome;
using profiles::DeskRestoreOutcome;
using profiles::ProfileRequestOutcome;

// A store that answers as it is told and records what it was asked.
struct FakeScriptingStore final : ScriptingStore {
    // The defaults describe a store that accepts commands: running, idle and with both layout
    // capabilities. Each test changes just the member it is about, so a refusal can be traced to
    // that one cause.
    bool running = true;
    // Any count above zero stands for work in progress; the test below uses 1 and expects layout
    // commands to be refused.
    int busy = 0;
    bool fixedLayouts = true;
    bool layoutFocus = true;
    // Keeps commands in the order of their start, so back() is the latest one and an empty vector
    // shows that nothing got through.
    std::vector<KorvixDeepLink::Command> started;
    // Shared by applyProfile and captureDesk, so a test that uses both must tell the entries apart
    // by position.
    std::vector<settings::ProfileSelector> asked;
    // Keeps the optional itself, because a restore with no profile named has to reach the store as
    // an empty selector.
    std::vector<std::optional<settings::ProfileSelector>> restoreAsked;
    // The prepared answers are successes. They do not depend on the selector, so a name in a
    // result comes from here and not from the script's argument.
    ProfileRequestOutcome applyAnswer{ProfileRequestOutcome::Applied{"Work"}};
    DeskRestoreOutcome restoreAnswer{DeskRestoreOutcome::Restored{"Work"}};
    DeskCaptureOutcome captureAnswer{DeskCaptureOutcome::Captured{"Work", 4}};
    std::vector<settings::LayoutProfile> stored;

    bool engineRunning() const override { return running; }
    int busyOperations() const override { return busy; }
    bool supportsFixedLayouts() const override { return fixedLayouts; }
    bool supportsLayoutFocus() const override { return layoutFocus; }
    // The tests for unknown displays rely on IDs such as 0, 3 and 5 not being in this set.
    std::set<std::int64_t> displays{1, 2};
    bool knowsDisplay(std::int64_t id) const override { return displays.contains(id); }
    void startAutomation(KorvixDeepLink::Command command) override { started.push_back(std::move(command)); }
    ProfileRequestOutcome applyProfile(const settings::ProfileSelector& selector) override {
        asked.push_back(selector);
        return applyAnswer;
    }
    DeskRestoreOutcome restoreDesk(const std::optional<settings::ProfileSelector>& selector) override {
        restoreAsked.push_back(selector);
        return restoreAnswer;
    }
    DeskCaptureOutcome captureDesk(const settings::ProfileSelector& selector) override {
        asked.push_back(selector);
        return captureAnswer;
    }
    std::vector<settings::LayoutProfile> profiles() const override { return stored; }
};

ScriptValue scriptText(std::string s) { return ScriptValue{std::move(s)}; }
ScriptValue scriptInteger(std::int64_t n) { return ScriptValue{n}; }

// Store may be null, which stands for no store at all. Commands must still answer in that case.
ScriptResult run(ScriptCommand command, std::optional<ScriptValue> direct, std::map<std::string, ScriptValue> arguments,
                 ScriptingStore* store) {
    return performScriptCommand(command, direct, arguments, store);
}

TEST(ScriptCommandsLayout, StartsTheVerbAndAnswersAtOnce) {
    FakeScriptingStore store;
    auto result = run(ScriptCommand::setLayout, scriptText("Grid"), {{"slots", scriptInteger(3)}}, &store);
    // The answer is the verb, not the engine action, and startAutomation returns nothing, so the
    // script does not learn here how the action ended.
    EXPECT_EQ(result, ScriptResult{std::string("layout")});
    ASSERT_EQ(store.started.size(), 1u);
    EXPECT_EQ(store.started[0].action(), "set-layout");
    // The engine gets slots as a number and not as the text "3" that the argument map holds.
    // Arguments that were not given must not appear, since the whole object is compared.
    korvix::json::Object expected;
    expected.set("mode", "grid");
    expected.set("slots", 3);
    EXPECT_EQ(store.started[0].engineArguments(), expected);

    EXPECT_EQ(run(ScriptCommand::resetLayout, std::nullopt, {{"displayId", scriptInteger(2)}}, &store),
              ScriptResult{std::string("inherit-layout")});
    EXPECT_EQ(store.started.back().action(), "reset-layout");
    EXPECT_EQ(run(ScriptCommand::toggleLayoutFocus, std::nullopt, {}, &store),
              ScriptResult{std::string("toggle-focus")});
    EXPECT_EQ(run(ScriptCommand::exitLayoutFocus, std::nullopt, {}, &store), ScriptResult{std::string("exit-focus")});
    // One start for each of the four commands above: set, reset, toggle and exit.
    EXPECT_EQ(store.started.size(), 4u);
}

// Fixes which failure wins when several apply. Wrong arguments are reported even if the store is
// stopped or null, then a store that cannot act, and last a missing capability. A change in that
// order would alter the error a script sees.
TEST(ScriptCommandsLayout, ArgumentsFirstThenStateThenCapability) {
    const ScriptResult invalid{ScriptingFailure::invalidLayout()};
    const ScriptResult notManaging{ScriptingFailure::notManaging()};
    const ScriptResult unsupported{ScriptingFailure::unsupportedLayout()};

    FakeScriptingStore stopped;
    stopped.running = false;
    // Seven slots are too many and the store is stopped, so two failures compete. The one about
    // the arguments must win, here and with a null store.
    EXPECT_EQ(run(ScriptCommand::setLayout, scriptText("grid"), {{"slots", scriptInteger(7)}}, &stopped), invalid);
    EXPECT_EQ(run(ScriptCommand::setLayout, scriptText("grid"), {{"slots", scriptInteger(7)}}, nullptr), invalid);
    EXPECT_EQ(run(ScriptCommand::resetLayout, std::nullopt, {}, nullptr), invalid);

    // The cast gives both list elements the type FakeScriptingStore*, without which the type of
    // the braced list could not be deduced. A null store and a stopped one must give the same
    // answer.
    for (auto* store : {static_cast<FakeScriptingStore*>(nullptr), &stopped}) {
        EXPECT_EQ(run(ScriptCommand::setLayout, scriptText("grid"), {}, store), notManaging);
        EXPECT_EQ(run(ScriptCommand::toggleLayoutFocus, std::nullopt, {}, store), notManaging);
    }
    FakeScriptingStore busy;
    busy.busy = 1;
    EXPECT_EQ(run(ScriptCommand::exitLayoutFocus, std::nullopt, {}, &busy), notManaging);

    // The two capabilities are independent. Without fixed layouts, set and reset are refused but
    // the focus commands still work; without layout focus it is the other way round.
    FakeScriptingStore oldEngine;
    oldEngine.fixedLayouts = false;
    EXPECT_EQ(run(ScriptCommand::setLayout, scriptText("grid"), {}, &oldEngine), unsupported);
    EXPECT_EQ(run(ScriptCommand::resetLayout, std::nullopt, {{"displayId", scriptInteger(1)}}, &oldEngine), unsupported);
    EXPECT_EQ(run(ScriptCommand::toggleLayoutFocus, std::nullopt, {}, &oldEngine),
              ScriptResult{std::string("toggle-focus")});
    FakeScriptingStore noFocus;
    noFocus.layoutFocus = false;
    EXPECT_EQ(run(ScriptCommand::toggleLayoutFocus, std::nullopt, {}, &noFocus), unsupported);
    EXPECT_EQ(run(ScriptCommand::setLayout, scriptText("strip"), {}, &noFocus), ScriptResult{std::string("layout")});

    for (auto* store : {&stopped, &busy}) EXPECT_TRUE(store->started.empty());
    // Three commands went to this store and two were refused, so just the focus command may be
    // recorded.
    ASSERT_EQ(oldEngine.started.size(), 1u);
    EXPECT_EQ(oldEngine.started[0].verb(), "toggle-focus");
}

TEST(ScriptCommandsLayout, OnlyDisplaysTheStoreKnowsGetALayoutOfTheirOwn) {
    // A well-formed id of no known display says so; a number that is no id at all is a wrong value.
    const ScriptResult unknown{ScriptingFailure::unknownDisplay()};
    const ScriptResult invalid{ScriptingFailure::invalidLayout()};
    FakeScriptingStore store;
    // 3.0 is whole and reads as display 3, which is well formed but not in the store's set, so it
    // is unknown. 1.5 can be no ID and is refused earlier, as a wrong argument. Setting and
    // resetting must agree on each row.
    const std::pair<ScriptValue, ScriptResult> cases[] = {{scriptInteger(0), unknown},
                                                          {scriptInteger(5), unknown},
                                                          {scriptInteger(2147483647), unknown},
                                                          {ScriptValue{3.0}, unknown},
                                                          {ScriptValue{1.5}, invalid}};
    for (const auto& [display, expected] : cases) {
        EXPECT_EQ(run(ScriptCommand::setLayout, scriptText("grid"), {{"displayId", display}}, &store), expected);
        EXPECT_EQ(run(ScriptCommand::resetLayout, std::nullopt, {{"displayId", display}}, &store), expected);
    }
    EXPECT_EQ(unknown, ScriptResult(ScriptingFailure{ScriptingFailure::noSuchObject,
                                                     "Korvix knows no display with that ID."}));
    EXPECT_TRUE(store.started.empty());

    // A whole real is accepted, and the engine receives the integer 2. The second command uses an
    // integer, and both displays are in the fake's default set.
    EXPECT_EQ(run(ScriptCommand::setLayout, scriptText("grid"), {{"displayId", ScriptValue{2.0}}}, &store),
              ScriptResult{std::string("layout")});
    EXPECT_EQ(run(ScriptCommand::resetLayout, std::nullopt, {{"displayId", scriptInteger(1)}}, &store),
              ScriptResult{std::string("inherit-layout")});
    ASSERT_EQ(store.started.size(), 2u);
    EXPECT_EQ(*store.started[0].engineArguments().find("displayId"), korvix::json::Value(2));
}

TEST(ScriptCommandsLayout, AnInvocationOutsideTheTableNeverStarts) {
    FakeScriptingStore store;
    // Calls the dispatch step directly with hand-made invocations, because the script commands
    // have no way to ask for these verbs. The store is ready to work, so the refusal can only come
    // from the check of the verb and its arguments: "quit" is not in the table, and workspace 0 is
    // out of range.
    EXPECT_EQ(ScriptingBridge::dispatchLayout({"quit", {}}, &store).error(), ScriptingFailure::invalidLayout());
    EXPECT_EQ(ScriptingBridge::dispatchLayout({"workspace", {{"number", "0"}}}, &store).error(),
              ScriptingFailure::invalidLayout());
    EXPECT_TRUE(store.started.empty());
}

TEST(ScriptCommandsProfiles, OutcomesBecomeScriptErrors) {
    FakeScriptingStore store;
    // The blanks are trimmed before the store is asked, as the recorded selector shows.
    EXPECT_EQ(run(ScriptCommand::applyProfile, scriptText(" Work "), {}, &store), ScriptResult{std::string("Work")});
    ASSERT_EQ(store.asked.size(), 1u);
    EXPECT_EQ(store.asked[0], *settings::ProfileSelector::make(std::nullopt, "Work"));

    const std::string message = "No profile matches that name or ID.";
    EXPECT_EQ(run(ScriptCommand::applyProfile, std::nullopt, {}, &store), ScriptResult{ScriptingFailure({-1701, message})});
    EXPECT_EQ(run(ScriptCommand::applyProfile, scriptInteger(3), {}, &store), ScriptResult{ScriptingFailure({-1703, message})});
    // With a valid argument a null store gives notManaging, but with no argument the missing value
    // is reported first. Profile commands thus follow the same order as layout commands.
    EXPECT_EQ(run(ScriptCommand::applyProfile, scriptText("Work"), {}, nullptr), ScriptResult{ScriptingFailure::notManaging()});
    EXPECT_EQ(run(ScriptCommand::applyProfile, std::nullopt, {}, nullptr), ScriptResult{ScriptingFailure({-1701, message})});

    // From here on the arguments are valid and the store decides. Not found uses the same number
    // and message as text that can name no profile, so a script handles both alike.
    store.applyAnswer = {profiles::ProfileOutcomeNotFound{}};
    EXPECT_EQ(run(ScriptCommand::applyProfile, scriptText("Nope"), {}, &store), ScriptResult{ScriptingFailure({-1728, message})});
    store.applyAnswer = {profiles::ProfileOutcomeAmbiguous{}};
    EXPECT_EQ(run(ScriptCommand::applyProfile, scriptText("Twin"), {}, &store),
              ScriptResult{ScriptingFailure({-10000, "More than one profile has that name."})});
    // A store that reports itself unavailable looks to the script just like no store.
    store.applyAnswer = {profiles::ProfileOutcomeUnavailable{}};
    EXPECT_EQ(run(ScriptCommand::applyProfile, scriptText("Work"), {}, &store), ScriptResult{ScriptingFailure::notManaging()});
}

TEST(ScriptCommandsDesks, CaptureAndRestoreOutcomes) {
    FakeScriptingStore store;
    // The result is the profile name alone; the number of windows in the prepared answer, 4, is
    // not passed on.
    EXPECT_EQ(run(ScriptCommand::captureDesk, scriptText("Work"), {}, &store), ScriptResult{std::string("Work")});
    // Capture does not replace an existing desk. The script gets a failure whose message sends the
    // user to Profiles.
    store.captureAnswer = {DeskCaptureOutcome::AlreadyHasDesk{}};
    EXPECT_EQ(run(ScriptCommand::captureDesk, scriptText("Work"), {}, &store), ScriptResult{ScriptingFailure::hasDesk()});
    store.captureAnswer = {DeskCaptureOutcome::NoWindows{}};
    EXPECT_EQ(run(ScriptCommand::captureDesk, scriptText("Work"), {}, &store),
              ScriptResult{ScriptingFailure::noWindowsToCapture()});
    // Unlike restore, capture needs a profile. Index 2 is the alternative that holds a
    // ScriptingFailure; this line checks only that the command fails, not with which number.
    EXPECT_EQ(run(ScriptCommand::captureDesk, std::nullopt, {}, &store).index(), 2u);

    // A null direct parameter counts as not given, so the command goes on without a selector
    // instead of failing.
    EXPECT_EQ(run(ScriptCommand::restoreDesk, ScriptValue{ScriptValue::Null{}}, {}, &store),
              ScriptResult{std::string("Work")});
    ASSERT_EQ(store.restoreAsked.size(), 1u);
    EXPECT_FALSE(store.restoreAsked[0]);  // nothing named: the desk applied last
    store.restoreAnswer = {DeskRestoreOutcome::NothingApplied{}};
    EXPECT_EQ(run(ScriptCommand::restoreDesk, std::nullopt, {}, &store),
              ScriptResult{ScriptingFailure({-10000, "No work mode has been applied yet."})});
    store.restoreAnswer = {DeskRestoreOutcome::NoDesk{}};
    EXPECT_EQ(run(ScriptCommand::restoreDesk, scriptText("Work"), {}, &store), ScriptResult{ScriptingFailure::noDesk()});
    // Leaving the profile out is allowed, but a number in its place is still an error and must not
    // restore the last desk.
    EXPECT_EQ(run(ScriptCommand::restoreDesk, scriptInteger(1), {}, &store).index(), 2u);
    EXPECT_EQ(run(ScriptCommand::restoreDesk, std::nullopt, {}, nullptr), ScriptResult{ScriptingFailure::notManaging()});
}

TEST(ScriptCommandsProfiles, ListingNeverFails) {
    // Even with no store the answer is an empty list, so a script can loop over it without
    // handling an error.
    EXPECT_EQ(run(ScriptCommand::listProfiles, std::nullopt, {}, nullptr), ScriptResult{std::vector<std::string>{}});
    FakeScriptingStore store;
    // Relies on the second starter profile being named "Writing". The copy gets its own name and
    // loses the starter mark, so the list shows that both kinds are included, in stored order.
    auto writing = settings::LayoutProfile::starters()[1];
    auto mine = writing;
    mine.name = "My Setup";
    mine.starter = false;
    store.stored = {writing, mine};
    EXPECT_EQ(run(ScriptCommand::listProfiles, std::nullopt, {}, &store),
              (ScriptResult{std::vector<std::string>{"Writing", "My Setup"}}));
}

TEST(ScriptCommandNames, RuntimeClassNamesRoundTrip) {
    // Class names are matched exactly, including letter case, and an unknown name gives no command
    // instead of a default one.
    EXPECT_EQ(runtimeClassName(ScriptCommand::setLayout), "KXSetLayoutCommand");
    EXPECT_EQ(scriptCommandFromRuntimeClassName("KXRestoreDeskCommand"), ScriptCommand::restoreDesk);
    EXPECT_FALSE(scriptCommandFromRuntimeClassName("KXQuitCommand"));
    EXPECT_FALSE(scriptCommandFromRuntimeClassName("kxsetlayoutcommand"));
}

}  // namespace
}  // namespace korvix_app::automation
