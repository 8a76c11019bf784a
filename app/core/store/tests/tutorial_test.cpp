// The end of onboarding and the guided tutorial in the store: what finishing
// onboarding writes and starts, the tutorial advanced by the engine states the
// store applies, the layout it starts from, and the key caps the coach shows.

#include "app/core/store/tests/store_fixture.h"
#include "app/core/store/tests/tutorial_states.h"

namespace korvix_app::store::testing {
namespace {

using engine_link::testing::column;
using engine_link::testing::running;
using engine_link::testing::window;
using notices::ChangeHUDEvent;

// Keeps the name of each call in order, so a test can check how the coach was first shown through
// front() and how it was left through back().
class RecordingCoach final : public CoachPresenting {
public:
    std::vector<std::string> calls;
    void show() override { calls.push_back("show"); }
    void update() override { calls.push_back("update"); }
    void showFinished() override { calls.push_back("finished"); }
    void hide() override { calls.push_back("hide"); }
};

struct Tutorial : StoreFixture {
    // Owned by the fixture and handed to whatever store is made, so the recorded calls stay
    // readable after a store has been reset.
    std::shared_ptr<RecordingCoach> coach = std::make_shared<RecordingCoach>();

    AppEnvironment environment() override {
        AppEnvironment e = StoreFixture::environment();
        // Replaces just the coach factory and leaves the rest of the base environment as it is.
        // The lambda captures the fixture, so it must not be called once the fixture is gone.
        e.controllers.coach = [this](AppStore&) { return coach; };
        return e;
    }

    static EngineState strip(std::int64_t focused = 1) { return tutorialStrip(focused); }
    static std::vector<EngineState> fiveMoves() { return fiveTutorialMoves(); }
    // The document is written before the store is made, because a store takes its settings from
    // the file it finds. A test that changes the folder or the file scheduler has to do so before
    // calling this.
    void notOnboarded() {
        settings::PersistedSettings document;
        document.onboarded = false;
        writeSettings(document);
        makeStore();
    }
};

TEST_F(Tutorial, FinishingOnboardingOnAStripAnnouncesTheArrangementAndStartsTheTutorial) {
    // Set before onboarding finishes, so a strip is what the engine holds when management starts.
    engine->held = strip();
    notOnboarded();
    run(store->finishOnboarding());
    EXPECT_TRUE(store->settings().onboarded);
    EXPECT_EQ(store->settings().lastSeenVersion, AppStore::currentVersion());
    EXPECT_EQ(store->lastValidConfiguration(), store->settings().configuration);
    ASSERT_TRUE(store->live().running());
    // Asserted rather than expected because the next statement reads the last notice: back() needs
    // a notice to be there, and std::get throws if the last one is of another kind.
    ASSERT_EQ(shown<ChangeHUDEvent::Arranged>(), 1u);
    const auto& arranged = std::get<ChangeHUDEvent::Arranged>(notices->shown.back().kind);
    // The expected caps come from the store's own undo hotkey, so the test holds whatever the
    // default chord is.
    EXPECT_EQ(arranged.undo, keys::KeyChord::parsing(store->settings().undoHotkey)->inlineKeycaps());
    EXPECT_TRUE(store->tutorialActive());
    EXPECT_EQ(store->tutorial().currentIndex(), 0);
    ASSERT_FALSE(coach->calls.empty());
    EXPECT_EQ(coach->calls.front(), "show");
}

// The three cases separate the two outcomes. Without permission nothing is announced and no
// tutorial starts; with a grid the arrangement is announced but the tutorial stays off; with an
// undo hotkey that does not parse both happen, and the notice just carries no undo text.
TEST_F(Tutorial, WhatFinishingOnboardingLeavesWhenManagementCannotStartOrTheLayoutIsFixed) {
    struct Case {
        std::string name;
        bool trusted;
        settings::LayoutMode chosen;
        std::string undoHotkey;
        std::size_t arranged;
        std::optional<std::string> undoText;
        bool tutorial;
    };
    const std::string undoCaps = keys::KeyChord::parsing("ctrl+alt+z")->inlineKeycaps();
    const Case cases[] = {
        {"no permission", false, settings::LayoutMode::strip, "ctrl+alt+z", 0, std::nullopt, false},
        {"grid chosen", true, settings::LayoutMode::grid, "ctrl+alt+z", 1, undoCaps, false},
        {"undo unparsable", true, settings::LayoutMode::strip, "not a chord", 1, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder per case keeps the settings one case saved from being read by the next.
        folder = scratch.path() / c.name;
        // The recorder outlives the stores. Without this the third case would count two
        // arrangements, its own and the one from the grid case.
        notices->shown.clear();
        engine->held = strip();
        // The engine object is shared by the cases, so its running flag is put back before the
        // next store is made.
        engine->running = false;
        trusted = c.trusted;
        settings::PersistedSettings document;
        document.onboarded = false;
        document.undoHotkey = c.undoHotkey;
        writeSettings(document);
        makeStore();
        onboarding::OnboardingFlow flow;
        flow.layoutMode = c.chosen;
        // The flow has to be in the store before finishing, as its layout mode is what
        // finishOnboarding writes to the configuration.
        store->setOnboarding(flow);
        run(store->finishOnboarding());
        EXPECT_TRUE(store->settings().onboarded) << "the choices stay applied and saved";
        EXPECT_EQ(store->settings().configuration.layoutMode, c.chosen);
        EXPECT_EQ(store->settings().lastSeenVersion, AppStore::currentVersion());
        EXPECT_EQ(shown<ChangeHUDEvent::Arranged>(), c.arranged);
        // The case without permission expects no such notice, so back() may have nothing to return
        // there.
        if (c.arranged == 1) {
            EXPECT_EQ(std::get<ChangeHUDEvent::Arranged>(notices->shown.back().kind).undo, c.undoText);
        }
        EXPECT_EQ(store->tutorialActive(), c.tutorial);
        // Run to its end while the store still exists; the reset on the next line destroys it.
        run(store->shutdown());
        store.reset();
    }
}

// "Set up later" chosen while the launch still waits for its files (the last
// desk is read off the main thread) keeps management off: the launch does not
// take the onboarding that just ended for one that ended before it.
TEST_F(Tutorial, SettingUpLaterWhileTheLaunchReadsItsFilesKeepsManagementOff) {
    // Installed before the store is made, so file work waits until the test runs this queue by
    // hand.
    files = std::make_shared<runtime::ManualScheduler>();
    notOnboarded();
    // Spawned instead of run to completion, because the launch cannot end before the file queue is
    // run further down.
    auto launch = runtime::spawn(scheduler, store->launch());
    scheduler.runUntilIdle();
    ASSERT_FALSE(launch.done()) << "the launch waits for the file queue";
    store->setUpLater();
    // The order matters: the file queue finishes the read first, and then the main scheduler
    // resumes the launch that was waiting for it.
    files->runUntilIdle();
    scheduler.runUntilIdle();
    EXPECT_TRUE(launch.done());
    EXPECT_TRUE(store->settings().onboarded);
    EXPECT_EQ(engine->count("start"), 0u) << "management stays off";
    EXPECT_FALSE(store->live().running());
}

// The number of advances decides the outcome: after none or two the flow's choices are dropped,
// after three it stands on the last page and they are kept.
TEST_F(Tutorial, SettingUpLaterEndsOnboardingWithManagementOffKeepingTheChoicesOnlyFromTheLastPage) {
    struct Case {
        std::string name;
        int advances;  // from the welcome page, with the permission
        bool choicesKept;
    };
    const Case cases[] = {{"welcome", 0, false}, {"style", 2, false}, {"enable", 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder = scratch.path() / c.name;
        notOnboarded();
        // A copy taken before the flow is handed over, to compare with when the choices are
        // dropped.
        const settings::AppConfiguration before = store->settings().configuration;
        onboarding::OnboardingFlow flow;
        for (int i = 0; i < c.advances; ++i) flow.advance(true, false);
        // Grid and a false launch flag are values the checks below expect to find only in the case
        // that keeps its choices.
        flow.layoutMode = settings::LayoutMode::grid;
        flow.direction = settings::LayoutAxis::vertical;
        flow.manageAtLaunch = false;
        store->setOnboarding(flow);
        store->setUpLater();
        EXPECT_TRUE(store->settings().onboarded);
        EXPECT_EQ(store->settings().lastSeenVersion, AppStore::currentVersion());
        EXPECT_EQ(store->settings().configuration.layoutMode == settings::LayoutMode::grid, c.choicesKept);
        // The flow asked for false, so the setting reads false when the choices are kept and stays
        // true when they are dropped.
        EXPECT_EQ(store->settings().manageAtLaunch, !c.choicesKept);
        if (c.choicesKept) {
            EXPECT_EQ(store->lastValidConfiguration(), store->settings().configuration);
        } else {
            EXPECT_EQ(store->settings().configuration, before);
        }
        EXPECT_FALSE(store->live().running());
        EXPECT_EQ(engine->count("start"), 0u) << "management stays off";
        // Saved: a store made anew reads the same.
        advance(seconds(1));
        // A copy, because the store holding these settings is reset on the next line.
        const settings::PersistedSettings saved = store->settings();
        store.reset();
        makeStore();
        EXPECT_TRUE(store->settings().onboarded);
        EXPECT_EQ(store->settings().configuration, saved.configuration);
        store.reset();
    }
}

TEST_F(Tutorial, EngineStatesAdvanceTheMovesUntilTheTutorialCompletesItself) {
    launchRunning(strip());
    const std::vector<EngineState> moves = fiveMoves();
    store->apply(moves[0]);  // while inactive nothing reaches the tutorial
    EXPECT_EQ(store->tutorial(), tutorial::TutorialProgress{});
    // Puts the plain strip back, so the tutorial starts from it and the first move's state counts
    // as a change.
    store->apply(strip());

    store->startTutorial();
    // The index is checked before each state is applied, which proves one step per state: before
    // moves[2] it must be 2, neither 1 nor 3. The last state leaves the tutorial finished.
    for (std::size_t i = 0; i < moves.size(); ++i) {
        EXPECT_TRUE(store->tutorialActive()) << "move " << i;
        EXPECT_EQ(store->tutorial().currentIndex(), static_cast<std::int64_t>(i));
        store->apply(moves[i]);
    }
    EXPECT_TRUE(store->tutorial().finished());
    EXPECT_FALSE(store->tutorialActive());
    EXPECT_TRUE(store->settings().tutorialCompleted);
    EXPECT_EQ(coach->calls.back(), "finished");
    // Moves time on so that a delayed save reaches the file before it is read.
    advance(1s);
    std::ifstream saved(folder / "settings.json");
    const std::string text{std::istreambuf_iterator<char>(saved), {}};
    // Matched as raw text with no space after the colon, so this also depends on how the writer
    // formats its JSON.
    EXPECT_NE(text.find("\"tutorialCompleted\":true"), std::string::npos) << text;

    // Starting again begins at the first move with a fresh baseline.
    store->startTutorial();
    EXPECT_TRUE(store->tutorialActive());
    EXPECT_EQ(store->tutorial().currentIndex(), 0);
    // Whatever progress this state brings, starting again while the tutorial is active must go
    // back to the first move.
    store->apply(moves[0]);
    store->startTutorial();
    EXPECT_EQ(store->tutorial().currentIndex(), 0);
}

TEST_F(Tutorial, SkippingEndsTheTutorialWithoutCompletingIt) {
    launchRunning(strip());
    store->startTutorial();
    store->skipTutorial();
    EXPECT_FALSE(store->tutorialActive());
    EXPECT_TRUE(store->tutorial().skipped());
    EXPECT_EQ(coach->calls.back(), "hide");
    // This state completes the first move of an active tutorial; after a skip it must not lead to
    // the tutorial being marked completed.
    store->apply(fiveMoves()[0]);
    EXPECT_FALSE(store->settings().tutorialCompleted);
}

// The rows with a state take away one source at a time, so they spell out the precedence: the
// report of the display in use, then its workspace entry, then its display entry, then the global
// mode. Without a state no display is known and the entries are passed over.
TEST_F(Tutorial, TheLayoutTheTutorialStartsFrom) {
    using settings::LayoutMode;
    struct Case {
        std::string name;
        bool withState;
        std::optional<LayoutMode> reported;  // by the display in use
        bool workspaceEntry;
        bool displayEntry;
        LayoutMode expected;
    };
    const Case cases[] = {
        {"no state: global, even with display entries", false, std::nullopt, true, true, LayoutMode::columns},
        {"the display's own report wins", true, LayoutMode::strip, true, true, LayoutMode::strip},
        {"the workspace entry", true, std::nullopt, true, true, LayoutMode::grid},
        {"the display entry", true, std::nullopt, false, true, LayoutMode::strip},
        {"the global mode", true, std::nullopt, false, false, LayoutMode::columns},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pointer difference is the case's index, giving folders 0 to 4.
        folder = scratch.path() / std::to_string(&c - cases);
        settings::PersistedSettings document = onboarded();
        document.configuration.layoutMode = LayoutMode::columns;
        // The key joins display id and space id, so "2:7" matches the active display built below,
        // with id 2 and space 7. The entry for display "2" covers any space on it.
        if (c.workspaceEntry) document.configuration.workspaceLayouts["2:7"] = settings::LayoutPolicy{LayoutMode::grid, 4};
        if (c.displayEntry) document.configuration.displayLayouts["2"] = settings::LayoutPolicy{LayoutMode::strip, 3};
        writeSettings(document);
        makeStore();
        if (c.withState) {
            EngineState state = strip();
            // The inactive display comes first in the list, so picking the first display instead
            // of the active one would miss both entries and fail the test.
            engine_link::EngineState::Display other, inUse;
            other.id = 1;
            inUse.id = 2;
            inUse.active = true;
            inUse.spaceId = 7;
            inUse.layoutMode = c.reported;
            state.displays = {other, inUse};
            store->apply(state);
        }
        EXPECT_EQ(store->tutorialLayoutMode(), c.expected);
    }
}

TEST_F(Tutorial, TheKeyCapsOfAMoveAreThoseOfTheFirstChordBoundToItsAction) {
    settings::PersistedSettings document = onboarded();
    // Bound by reference, since the loop edits the document itself before it is written.
    for (auto& binding : document.configuration.shortcuts) {
        if (binding.action == tutorial::action(tutorial::TutorialMove::stack)) binding.key = "";  // unbound by the user
        // Two chords separated by a semicolon; the caps expected below are those of the first
        // alone.
        if (binding.action == tutorial::action(tutorial::TutorialMove::tabs)) binding.key = "ctrl+alt+t;ctrl+alt+y";
    }
    writeSettings(document);
    makeStore();
    EXPECT_TRUE(store->keycaps(tutorial::TutorialMove::stack).empty());
    EXPECT_EQ(store->keycaps(tutorial::TutorialMove::tabs), keys::KeyChord::parsing("ctrl+alt+t")->keycaps());
}

TEST_F(Tutorial, TheSettingsWindowsNavigationIsKeptAndAnnouncedOnlyWhenItChanges) {
    makeStore();
    int changes = 0;
    auto listening = store->settingsNavigation().changed.connect([&] { ++changes; });
    store->settingsNavigation().setSearch("gap");
    store->settingsNavigation().setSearch("gap");
    store->settingsNavigation().setHighlightedSetting("layout.gap");
    store->settingsNavigation().setHighlightedSetting("layout.gap");
    // Four calls but two changes: setting a value that is already there stays silent.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(store->settingsNavigation().search(), "gap");
    EXPECT_EQ(store->settingsNavigation().highlightedSetting(), "layout.gap");
}

}  // namespace
}  // namespace korvix_app::store::testing
