// The configuration commit pipeline.

#include "app/core/localization/app_languages.h"
#include "app/core/store/tests/store_fixture.h"

namespace korvix_app::store::testing {
namespace {

using engine_link::testing::running;
using engine_link::testing::window;
using korvix::testing::file_text;

using Configuration = StoreFixture;

// Follows a configuration edit from the moment it is shown, through a 300ms wait for further edits
// and the engine's check, to the "configure" command and the settings file. A refusal on the way
// puts the earlier configuration back. Time moves only when a test advances or runs the scheduler,
// so the sums of milliseconds decide which stage has been reached. The fake engine is steered
// through verdicts for checks, script for commands and change for states it reports by itself;
// documents holds what was checked and calls what was sent.
std::string savedText(const StoreFixture& f) { return file_text(f.folder / "settings.json"); }
// The ".0," belongs to the match: without it a search for gap 2 would also find 20 or 22.
bool savedGap(const StoreFixture& f, int gap) {
    return savedText(f).find("\"gap\":" + std::to_string(gap) + ".0,") != std::string::npos;
}

TEST_F(Configuration, ABurstOfEditsIsCheckedSavedAndSentOnceWithTheLastValue) {
    launchRunning();
    for (int gap : {14, 16, 18}) {
        store->updateConfiguration(withGap(store->settings().configuration, gap));
        EXPECT_EQ(store->settings().configuration.gap, gap) << "shown at once";
        advance(100ms);
    }
    // The last edit was made at 200ms and the clock stands at 300ms. Nothing has been checked yet,
    // so the wait counts from the latest edit and not from the first.
    EXPECT_EQ(engine->count("validate"), 0u);
    // Now 300ms have passed since the edit to 18, and the three edits become one check and one
    // command.
    advance(200ms);
    EXPECT_EQ(engine->count("validate"), 1u);
    EXPECT_EQ(engine->count("configure"), 1u);
    EXPECT_EQ(engine->documents.back().find("gap")->as_double(), 18);
    const auto& configure = engine->calls.back();
    EXPECT_EQ(configure.action, "configure");
    EXPECT_EQ(configure.args.find("gap")->as_double(), 18);
    EXPECT_EQ(configure.args.find("schemaVersion")->as_double(), 2);
    EXPECT_EQ(store->lastValidConfiguration().gap, 18);
    // Leaves time for the file, which may be written later than the command is sent.
    advance(400ms);
    EXPECT_TRUE(savedGap(*this, 18));
}

TEST_F(Configuration, AnInvalidEditIsShownAsAnErrorAndChangesNothing) {
    launchRunning();
    // 1000 fails the application's own validation, so the edit is refused before anything is
    // scheduled; the second that follows would be long enough for a check to show up.
    store->updateConfiguration(withGap(store->settings().configuration, 1000));
    EXPECT_EQ(store->settings().configuration.gap, 12);
    ASSERT_TRUE(store->banner());
    EXPECT_EQ(store->banner()->severity, engine_link::StatusBanner::Severity::error);
    advance(1s);
    EXPECT_EQ(engine->count("validate"), 0u);
}

TEST_F(Configuration, AnEditTheEngineCheckRefusesIsTakenBack) {
    launchRunning();
    // Lets the launch settle, so that the counts and texts below come from the edits.
    advance(1s);
    store->updateConfiguration(withGap(store->settings().configuration, 20));
    advance(1s);
    // Set after gap 20 was committed, so it meets the edit to 30. The settings go back to 20, the
    // last committed value, and not to the 12 of the launch; the single "configure" is the one for
    // 20.
    engine->verdicts = {EngineValidation::invalid("gap is too wide for this display")};
    store->updateConfiguration(withGap(store->settings().configuration, 30));
    advance(1s);
    EXPECT_EQ(store->settings().configuration.gap, 20);
    EXPECT_EQ(store->banner()->message, "gap is too wide for this display");
    EXPECT_EQ(engine->count("configure"), 1u);
    EXPECT_TRUE(savedGap(*this, 20));
}

TEST_F(Configuration, ARefusedConfigureLeavesTheSavedSettingsAndTheLastValidConfigurationAlone) {
    launchRunning();
    advance(1s);
    const std::string before = savedText(*this);
    // The check passes and the command itself fails, so this covers the stage after validation.
    // Neither the file nor the last valid configuration may have moved ahead of the engine's
    // answer.
    engine->script["configure"] = {Scripted::fails(EngineFailure::timedOut())};
    store->updateConfiguration(withGap(store->settings().configuration, 22));
    advance(2s);
    EXPECT_EQ(store->settings().configuration.gap, 12) << "the engine still runs the old configuration";
    EXPECT_EQ(store->lastValidConfiguration().gap, 12);
    EXPECT_EQ(store->banner()->message, EngineFailure::timedOut().errorDescription());
    EXPECT_EQ(savedText(*this), before);
    EXPECT_FALSE(savedGap(*this, 22));
}

// What the engine reports running once it took the configuration it was sent.
engine_link::EngineConfiguration reportedBack(const json::Object& sent) {
    // Wraps the sent object in a minimal engine state and decodes it with the real decoder, so the
    // test reports the configuration in the form the store receives.
    auto state = engine_link::decodeEngineState(
        R"({"axis":"horizontal","displays":[],"paused":false,"permissionGranted":true,"running":true,)"
        R"("undoCount":0,"windows":[],"config":)" +
        json::to_compact(json::Value(sent)) + "}");
    EXPECT_TRUE(state && state->config) << json::to_compact(json::Value(sent));
    // The expectation above does not stop the test, so a failed decode yields a default
    // configuration instead of reading an empty optional.
    return state && state->config ? *state->config : engine_link::EngineConfiguration{};
}

// A slow engine answers "configure" after the time-out and applies it all the
// same: the settings end with what the engine runs, not with what it ran
// before the request, also when an unrelated change of its state comes first.
TEST_F(Configuration, AConfigureThatTimesOutEndsWithWhatTheEngineAppliedLater) {
    auto state = running({window(1)});
    launchRunning(state);
    advance(1s);
    settings::AppConfiguration withRule = store->settings().configuration;
    ASSERT_TRUE(withRule.rules.empty());
    withRule.rules = settings::enrolling(withRule.rules, "com.notes");
    // First the engine reports the configuration checked at launch, which has no rule. This is the
    // old state that the store must be able to tell from the late result.
    state.config = reportedBack(engine->documents.front());
    engine->change(state);
    advance(1s);
    ASSERT_EQ(store->settings().configuration.rules.size(), 0u);

    engine->script["configure"] = {Scripted::fails(EngineFailure::timedOut(), 2s)};
    store->updateConfiguration(withRule);
    // 300ms until the edit is committed, 2s until the time-out, and 10ms to be past both.
    advance(300ms + 2s + 10ms);
    ASSERT_EQ(engine->count("configure"), 1u);
    EXPECT_EQ(store->banner()->message, EngineFailure::timedOut().errorDescription());
    // A copy, kept to be reported back later as the configuration the engine took.
    const json::Object sent = engine->calls.back().args;

    // A window moves before the engine gets to the request: its configuration is still the old one.
    state.windows.push_back(window(2));
    engine->change(state);
    advance(200ms);
    EXPECT_TRUE(store->settings().configuration.rules.empty());

    // Then it applies the request.
    state.config = reportedBack(sent);
    engine->change(state);
    advance(200ms);
    ASSERT_EQ(store->settings().configuration.rules.size(), 1u) << "the engine uses the rule";
    EXPECT_EQ(store->settings().configuration.rules.front().bundleIdentifier, "com.notes");
    // The late result counts as a valid configuration too, so a later refusal would not return to
    // one without the rule.
    EXPECT_EQ(store->lastValidConfiguration().rules.size(), 1u);
    advance(1s);
    EXPECT_NE(savedText(*this).find("com.notes"), std::string::npos);

    // A newer change is the user's own again: later states do not fold back over it.
    store->updateConfiguration(withGap(store->settings().configuration, 20));
    // Cleared before the 300ms wait is over, so the "configure" for gap 20 does not meet the
    // scripted time-out.
    engine->script["configure"].clear();
    advance(1s);
    EXPECT_EQ(store->settings().configuration.gap, 20);
    state.windows.pop_back();
    engine->change(state);  // still reports gap 12: the fake engine's state is the test's
    advance(200ms);
    EXPECT_EQ(store->settings().configuration.gap, 20);
}

// The check of 14 starts at 300ms and would answer at 1300ms, but the edit to 16 arrives at 500ms.
// That answer is then out of date, so 14 is never sent; 16 gets a check of its own and is the one
// value that reaches the engine.
TEST_F(Configuration, AnEditDuringTheEngineCheckIsCommittedNextByTheSameLoop) {
    launchRunning();
    engine->validateDelay = 1s;
    store->updateConfiguration(withGap(store->settings().configuration, 14));
    advance(500ms);  // the check of 14 runs
    store->updateConfiguration(withGap(store->settings().configuration, 16));
    advance(5s);
    EXPECT_EQ(engine->count("validate"), 2u);
    EXPECT_EQ(engine->count("configure"), 1u) << "the answer for 14 counts for nothing";
    EXPECT_EQ(store->lastValidConfiguration().gap, 16);
}

TEST_F(Configuration, WithoutAnEngineACommitWritesTheSettingsButSendsNothing) {
    makeStore();
    // An unchecked verdict does not block the commit: the value is written and becomes the last
    // valid configuration, though no engine has confirmed it.
    engine->verdicts = {EngineValidation::unchecked()};
    store->updateConfiguration(withGap(store->settings().configuration, 24));
    advance(1s);
    EXPECT_EQ(engine->count("configure"), 0u);
    EXPECT_EQ(store->lastValidConfiguration().gap, 24);
    EXPECT_TRUE(savedGap(*this, 24));
}

TEST_F(Configuration, ASlowCommitShowsThatSettingsAreBeingSaved) {
    launchRunning();
    engine->validateDelay = 1s;
    std::vector<bool> saving;
    auto watch = store->changed.connect([&](StoreField field) {
        if (field == StoreField::savingSettings) saving.push_back(store->savingSettings());
    });
    store->updateConfiguration(withGap(store->settings().configuration, 14));
    // The commit starts at 300ms and the sign appears 400ms into it. At 690ms it must still be
    // off, and 20ms later on, so a quick commit does not make it flicker.
    advance(300ms + 390ms);
    EXPECT_FALSE(store->savingSettings());
    advance(20ms);
    EXPECT_TRUE(store->savingSettings());
    advance(1s);
    // Exactly one change to on and one to off, with no repeats in between.
    EXPECT_EQ(saving, (std::vector<bool>{true, false}));
}

TEST_F(Configuration, SaveReturnsTheRefusalAndPutsThePreviousConfigurationBack) {
    launchRunning();
    engine->verdicts = {EngineValidation::invalid("no")};
    // The star unwraps the finished task's result. What remains is the refusal text, and an empty
    // optional means the configuration was saved.
    EXPECT_EQ(*run(store->save(withGap(store->settings().configuration, 20))), std::optional<std::string>("no"));
    EXPECT_EQ(store->settings().configuration.gap, 12);
    EXPECT_FALSE(store->banner()) << "the caller shows the text";
    engine->verdicts = {EngineValidation::valid()};
    EXPECT_EQ(*run(store->save(withGap(store->settings().configuration, 20))), std::nullopt);
    EXPECT_EQ(store->settings().configuration.gap, 20);
    // The engine's verdict is still valid here, so this refusal comes from the application's own
    // range check.
    EXPECT_EQ(*run(store->save(withGap(store->settings().configuration, -1))),
              std::optional<std::string>(settings::errorDescription(settings::ConfigurationError::invalidValues)));
}

TEST_F(Configuration, ASaveWhileQuittingSaysItSavedNothing) {
    launchRunning();
    // The save comes after the shutdown, so it must answer with a reason instead of waiting for a
    // commit that will not happen, and leave the gap at 12.
    run(store->shutdown());
    const auto refusal = *run(store->save(withGap(store->settings().configuration, 20)));
    EXPECT_EQ(refusal, std::optional<std::string>("Korvix is quitting, so this change was not saved."));
    EXPECT_EQ(store->settings().configuration.gap, 12);
}

TEST_F(Configuration, AFloatingApplicationJoinsTheStripThroughItsRule) {
    // Window 2 is floating, which is what makes its application eligible to join the strip.
    launchRunning(running({window(1), window(2, "Notes", "com.notes", false, true)}));
    run(store->addAppToStrip("com.notes"));
    const auto& configure = engine->calls.back();
    ASSERT_EQ(configure.action, "configure");
    // The command names the application besides carrying the new rule, asking for the rules to be
    // applied to it again.
    EXPECT_EQ(configure.args.find("reapplyRules")->as_string(), "com.notes");
    ASSERT_EQ(store->settings().configuration.rules.size(), 1u);
    EXPECT_FALSE(store->settings().configuration.rules.front().floating);

    // A refused save shows its reason; the busy count is back either way.
    engine->verdicts = {EngineValidation::invalid("no rules today")};
    run(store->addAppToStrip("com.notes"));
    EXPECT_EQ(store->banner()->message, "no rules today");
    EXPECT_EQ(store->busyOperations(), 0);

    // No floating window belongs to this identifier, so nothing may be sent; comparing the number
    // of calls proves it for commands of any kind.
    const auto calls = engine->calls.size();
    run(store->addAppToStrip("com.tiled-or-unknown"));
    EXPECT_EQ(engine->calls.size(), calls);
}

TEST_F(Configuration, TheEnginesConfigurationFoldsBackButKeepsWorkspaceChordsAProfileHotKeyHolds) {
    settings::PersistedSettings document = onboarded();
    document.profiles.front().hotkey = "ctrl+alt+1";
    // The profile holds the first of these two chords, so the engine is sent just the second.
    document.configuration.shortcuts = {{"workspace-1", "ctrl+alt+1;ctrl+alt+f1"}};
    engine->held = running({window(1)});
    writeSettings(document);
    makeStore();
    run(store->launch());
    // What the engine was sent, and reports back: the chord the profile holds is not among them.
    const auto sent = engine->documents.front().find("shortcuts")->as_object();
    EXPECT_EQ(korvix::json::to_compact(*sent.find("workspace-1")), R"(["ctrl + alt - f1"])");
    auto state = running({window(1)});
    state.config = engine_link::EngineConfiguration{};
    state.config->gap = 12;
    state.config->animationMs = 180;
    state.config->modifierScroll = true;
    state.config->shortcuts["workspace-1"] = {{"ctrl + alt - f1"}};
    store->apply(state);
    // The report lists ctrl+alt+f1 alone. Adopted word for word it would erase ctrl+alt+1 from the
    // user's shortcut, so the held chord has to be kept when folding back.
    store->adoptEngineConfiguration();
    EXPECT_EQ(store->settings().configuration.shortcuts.front().key, "ctrl+alt+1;ctrl+alt+f1");
}

TEST_F(Configuration, TryingAnIdeaChangesOnlyTheLayoutAndSaysSo) {
    launchRunning();
    settings::AppConfiguration start = store->settings().configuration;
    // Display 1 gets a direction of its own and the gap leaves its default, so the test can see
    // that the idea touches neither.
    start.displayAxes["1"] = settings::LayoutAxis::horizontal;
    start.gap = 20;
    store->updateConfiguration(start);
    advance(1s);
    const auto& ideas = general_pane::layoutIdeas();
    const auto idea = [&](std::string_view id) {
        // The result is used without a check for the end, so the id passed in must exist among the
        // ideas.
        return *std::find_if(ideas.begin(), ideas.end(), [&](const auto& i) { return i.id == id; });
    };

    store->tryIdea(idea("portrait"));
    const auto& now = store->settings().configuration;
    EXPECT_EQ(now.axis, settings::LayoutAxis::vertical);
    EXPECT_EQ(now.displayAxes.at("1"), settings::LayoutAxis::horizontal) << "a display's own direction stays";
    EXPECT_EQ(now.gap, 20);
    EXPECT_EQ(store->notice(), "\u201cPortrait display\u201d is set. Undo takes it back.");
    advance(1s);
    EXPECT_EQ(engine->calls.back().action, "configure");
    EXPECT_EQ(engine->calls.back().args.find("axis")->as_string(), "vertical");

    // The idea in use changes nothing and says nothing.
    store->setNotice(std::nullopt);
    // Counted just before the second try, so that any further "configure" would show as a
    // difference.
    const auto configures = engine->count("configure");
    store->tryIdea(idea("portrait"));
    advance(1s);
    EXPECT_FALSE(store->notice());
    EXPECT_EQ(engine->count("configure"), configures);
}

TEST_F(Configuration, TheLanguageIsChosenFromTheOfferedOnesAndSaved) {
    launchRunning();
    std::vector<StoreField> announced;
    auto watch = store->changed.connect([&](StoreField f) { announced.push_back(f); });
    store->setLanguage("de");
    EXPECT_EQ(store->settings().language, "de");
    EXPECT_EQ(localization::AppLanguages::currentCode(), "de");
    // A new language affects text throughout the windows, so the store announces everything and
    // not just its settings.
    EXPECT_NE(std::find(announced.begin(), announced.end(), StoreField::everything), announced.end());
    advance(1s);
    EXPECT_NE(savedText(*this).find("\"language\":\"de\""), std::string::npos);

    // The code is compared with the offered languages, so a path-like text is turned away and "de"
    // stays. "system" is accepted although it names no language itself.
    store->setLanguage("../../etc");
    EXPECT_EQ(store->settings().language, "de") << "a code the application does not offer is ignored";
    store->setLanguage("system");
    EXPECT_EQ(store->settings().language, "system");
    advance(1s);
    EXPECT_NE(savedText(*this).find("\"language\":\"system\""), std::string::npos);
}

}  // namespace
}  // namespace korvix_app::store::testing
