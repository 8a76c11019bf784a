// The store's construction, settings persistence, error reporting, readiness,
// undo predicate, status texts and system actions.

#include "app/core/store/tests/store_fixture.h"

namespace korvix_app::store::testing {
namespace {

using engine_link::StatusBanner;
using engine_link::testing::running;
using engine_link::testing::window;
using korvix::testing::file_text;

using Store = StoreFixture;

TEST_F(Store, ConstructionReadsTheSettingsAndStartsNothing) {
    settings::PersistedSettings document = onboarded();
    document.configuration.gap = 20;
    writeSettings(document);
    makeStore();
    EXPECT_EQ(store->settings().configuration.gap, 20);
    EXPECT_EQ(store->lastValidConfiguration().gap, 20);
    EXPECT_TRUE(store->trust().hostTrusted);
    EXPECT_EQ(store->lastAction(), "Ready");
    EXPECT_FALSE(store->banner());
    // Lets anything queued by the constructor run first; without this the empty checks below would
    // pass even if work were waiting.
    scheduler.runUntilIdle();
    EXPECT_TRUE(engine->calls.empty());
    EXPECT_TRUE(hotkeys->registered.empty());
    EXPECT_TRUE(notifications->observers.empty());
}

// The text is cut off after the brace and cannot be parsed, so the store has to fall back to
// defaults without losing the user's file.
TEST_F(Store, UnreadableSettingsGiveTheDefaultsAWarningAndAKeptCopy) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "settings.json") << "{ not json";
    makeStore();
    EXPECT_EQ(store->settings().configuration, settings::AppConfiguration{});
    EXPECT_FALSE(store->settings().onboarded);
    EXPECT_EQ(store->lastValidConfiguration(), settings::AppConfiguration{});
    ASSERT_TRUE(store->banner());
    EXPECT_EQ(store->banner()->severity, StatusBanner::Severity::warning);
    // Only the beginning is compared, since more text may follow it.
    EXPECT_TRUE(store->banner()->message.starts_with(
        "Settings could not be read. A backup of your original settings has been preserved. "));
    // Only the start of the copy's name is fixed, so the folder is searched for it.
    bool kept = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        kept = kept || entry.path().filename().string().starts_with("settings-unreadable-");
    EXPECT_TRUE(kept);
}

TEST_F(Store, PersistWritesOnceAfterABurstAndAnInvalidConfigurationDoesNotHoldBackTheRest) {
    makeStore();
    for (const char* name : {"one", "two", "three"}) {
        store->renameWorkspace(1, name);
        advance(100ms);
    }
    // The renames fall at 0, 100 and 200 ms. At 300 ms the newest is just 100 ms old and nothing
    // may be on disk yet; 300 ms later it is 400 ms old and must have been written.
    EXPECT_FALSE(std::filesystem::exists(folder / "settings.json"));
    advance(300ms);
    EXPECT_NE(file_text(folder / "settings.json").find("three"), std::string::npos);

    // A configuration that fails validation (set behind the store's back):
    // reported, and the rest of the document is still written.
    store->updateSettings([](settings::PersistedSettings& s) {
        s.configuration.gap = 1000;
        s.language = "de";
    });
    ASSERT_TRUE(store->banner());
    EXPECT_EQ(store->banner()->severity, StatusBanner::Severity::error);
    advance(1s);
    const std::string saved = file_text(folder / "settings.json");
    EXPECT_NE(saved.find("\"language\":\"de\""), std::string::npos);
    EXPECT_EQ(saved.find("\"gap\":1000"), std::string::npos);
    EXPECT_EQ(hotkeys->registered.size(), 3u) << "hot keys are synchronised all the same";
}

TEST_F(Store, SettingsAreWrittenOnTheFileQueueNewestLastAndQuittingWaitsForIt) {
    // Set before makeStore, since environment() hands the queue over at that point. From here the
    // two clocks move separately.
    files = std::make_shared<runtime::ManualScheduler>();
    makeStore();
    const auto saved = [&] { return file_text(folder / "settings.json"); };
    store->renameWorkspace(1, "one");
    // Only the main clock moves, far beyond the wait before a write. The file appears once the
    // file queue's own clock has moved 300 ms.
    advance(1s);
    EXPECT_FALSE(std::filesystem::exists(folder / "settings.json")) << "the main executor writes nothing";
    files->advanceBy(300ms);
    EXPECT_NE(saved().find("one"), std::string::npos);

    store->renameWorkspace(1, "two");
    store->renameWorkspace(1, "three");
    files->advanceBy(1s);
    EXPECT_NE(saved().find("three"), std::string::npos) << "the last change wins";

    // An edit still waiting is written at quit, and the quit waits for the queue.
    store->renameWorkspace(1, "four");
    // Spawned by hand because run() would also drive the file queue and hide the moment at which
    // the quit is waiting for it.
    auto quit = runtime::spawn(scheduler, store->shutdown());
    scheduler.runUntilIdle();
    // The file queue has not run since the edit, so shutdown itself must have put "four" on disk.
    EXPECT_NE(saved().find("four"), std::string::npos);
    EXPECT_FALSE(quit.done());
    // The queue finishes first, then the main scheduler has to run again to resume the waiting
    // shutdown.
    files->runUntilIdle();
    scheduler.runUntilIdle();
    EXPECT_TRUE(quit.done());
}

TEST_F(Store, AFailedSettingsWriteWarnsOnceAndNotWhileQuitting) {
    makeStore();
    // A plain file takes the folder's place, so the settings path cannot be created or opened and
    // the write fails.
    std::filesystem::remove_all(folder);
    { std::ofstream(folder) << "a file where the folder belongs"; }
    store->renameWorkspace(1, "one");
    advance(1s);
    ASSERT_TRUE(store->banner());
    EXPECT_EQ(store->banner()->severity, StatusBanner::Severity::warning);
    // Dismissed, so that a banner seen later could only be a new warning from the second failed
    // write.
    store->dismissBanner();
    store->renameWorkspace(1, "two");
    advance(5s);
    EXPECT_FALSE(store->banner()) << "one warning per run";
}

TEST_F(Store, ReadinessFollowsTrustAndRefusals) {
    makeStore();
    EXPECT_EQ(store->readiness(), Readiness::ready);
    // A denial while trust is still granted counts as a refusal, not as missing permission; one is
    // enough.
    store->permissionDenied();
    EXPECT_EQ(store->readiness(), Readiness::accessibilityRefused);
    // Trust taken away outranks the earlier refusal, and giving it back leads to ready, not to
    // refused.
    store->setAccessibilityGranted(false);
    EXPECT_EQ(store->readiness(), Readiness::needsAccessibility);
    store->setAccessibilityGranted(true);
    EXPECT_EQ(store->readiness(), Readiness::ready) << "each change of trust clears the count";
}

TEST_F(Store, CanUndoWithSettingsHistoryOrAnEngineHistory) {
    makeStore();
    EXPECT_FALSE(store->canUndo());
    auto state = running({window(1)});
    // An undo count of 1 from the engine is enough, with no settings changed so far.
    state.undoCount = 1;
    store->apply(state);
    EXPECT_TRUE(store->canUndo());
    // Drops the engine's state, so the undo found below can only come from the settings change.
    store->apply(std::nullopt);
    store->updateConfiguration(withGap(store->settings().configuration, 20));
    EXPECT_TRUE(store->canUndo());
}

TEST_F(Store, ErrorsTheUserCanRecoverFromAreBannersOthersTheFatalMessage) {
    makeStore();
    store->report(EngineFailure::timedOut());
    EXPECT_EQ(store->banner()->message, EngineFailure::timedOut().errorDescription());
    EXPECT_FALSE(store->fatalMessage());
    // A copy from before the fatal error, to show that reporting one leaves the current banner
    // alone.
    const auto banner = store->banner();
    store->report(EngineFailure::incompatible());
    EXPECT_EQ(store->fatalMessage(), EngineFailure::incompatible().errorDescription());
    EXPECT_EQ(store->banner(), banner);
}

TEST_F(Store, StatusTexts) {
    makeStore();
    EXPECT_EQ(store->statusText(), "Korvix is off");
    EXPECT_EQ(store->statusLine(), "Off");
    // The flag and the call change together, so the store gets the same answer whether it is told
    // or asks the environment.
    trusted = false;
    store->setAccessibilityGranted(false);
    EXPECT_EQ(store->statusLine(), "Allow Korvix to arrange your windows");
    trusted = true;
    store->setAccessibilityGranted(true);
    store->permissionDenied();
    EXPECT_EQ(store->statusLine(), "macOS is holding an old permission");
    // Off and on again clears the refusal recorded above, which would otherwise still decide the
    // status line.
    store->setAccessibilityGranted(false);
    store->setAccessibilityGranted(true);

    auto paused = running({window(1)});
    paused.paused = true;
    store->apply(paused);
    EXPECT_EQ(store->statusText(), "Paused");
    EXPECT_EQ(store->statusLine(), "Paused");
    store->apply(running({}));
    EXPECT_EQ(store->statusText(), "Korvix is on");
    EXPECT_EQ(store->statusLine(), "No windows yet");
    // Four windows but a count of three: the last argument sets the fourth apart from those being
    // arranged.
    store->apply(running({window(1), window(2), window(3), window(4, "F", "f", false, true)}));
    EXPECT_EQ(store->statusLine(), "Arranging 3 windows");

    // The one-second delay keeps enable unfinished, so the working text can be read 100 ms in.
    engine->script["start"] = {Scripted::answers(running({}), 1s)};
    auto enabling = runtime::spawn(scheduler, store->enable(false));
    advance(100ms);
    EXPECT_EQ(store->statusText(), "Working\u2026");
    EXPECT_EQ(store->statusLine(), "Working\u2026");
    // Brings the time to 1.1 s, past the scripted answer, so the operation ends before TearDown
    // checks the busy count.
    advance(1s);
}

TEST_F(Store, BannerActionsRunAndDismissExceptNone) {
    makeStore();
    store->reportRecoverable("x");
    store->performBannerAction(*store->banner());
    EXPECT_TRUE(store->banner()) << "a banner without action stays";

    trusted = false;
    // This banner is made by hand and never reported. The one dismissed is "x", still showing from
    // above.
    store->performBannerAction(StatusBanner::make(StatusBanner::Severity::warning, "y",
                                                  StatusBanner::Action::openAccessibility));
    EXPECT_FALSE(store->banner());
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(opened.back(), std::string(AppStore::accessibilityPaneURL));

    // The log is selected when there is one, else its folder is made and opened.
    store->performBannerAction(StatusBanner::make(StatusBanner::Severity::warning, "z", StatusBanner::Action::revealLog));
    EXPECT_TRUE(std::filesystem::is_directory(scratch.path() / "logs"));
    EXPECT_EQ(opened.back(), "file://" + (scratch.path() / "logs").string());
}

TEST_F(Store, TheLoginItemIsLeftAloneWithoutLeaveToTouchTheSystem) {
    AppEnvironment e = environment();
    e.touchesSystem = false;
    int registrations = 0;
    // Counts attempts to change the login item; with touchesSystem off, the setting must not get
    // this far.
    e.setLoginItem = [&](bool) {
        ++registrations;
        return korvix::Status{};
    };
    store = AppStore::make(folder, e);
    store->setLaunchAtLogin(true);
    EXPECT_EQ(registrations, 0);

    // A login item waiting for approval opens the Login Items settings.
    e.touchesSystem = true;
    LoginItemStatus status = LoginItemStatus::notRegistered;
    int settingsOpened = 0;
    e.loginItemStatus = [&] { return status; };
    // Registering succeeds but changes the shared status, which loginItemStatus then reports. That
    // stands for a system that accepts the item and still wants the user's approval.
    e.setLoginItem = [&](bool) {
        status = LoginItemStatus::requiresApproval;
        return korvix::Status{};
    };
    e.openLoginItemsSettings = [&] { ++settingsOpened; };
    // A new store for the changed environment; it replaces the first one.
    store = AppStore::make(folder, e);
    store->setLaunchAtLogin(true);
    EXPECT_TRUE(store->loginItemNeedsApproval());
    EXPECT_EQ(settingsOpened, 1);
}

TEST_F(Store, WithoutLeaveToTouchTheSystemNoSystemShortcutsAreRead) {
    // Answers for each id and reports three input sources, so a missing hot key or a count of 1
    // proves that this reader was not used.
    struct Reader final : catalog::SystemShortcutReading {
        std::optional<catalog::SymbolicHotKey> symbolicHotKey(int) const override { return catalog::SymbolicHotKey{}; }
        std::optional<int> enabledInputSourceCount() const override { return 3; }
    };
    AppEnvironment e = environment();
    e.systemShortcuts = std::make_shared<Reader>();
    store = AppStore::make(folder, e);
    EXPECT_EQ(store->systemShortcuts().enabledInputSourceCount(), 3);
    e.touchesSystem = false;
    store = AppStore::make(folder, e);
    // Without leave the count is 1 instead of the reader's 3, and hot key 60 is absent although
    // the reader would have returned one.
    EXPECT_EQ(store->systemShortcuts().enabledInputSourceCount(), 1);
    EXPECT_FALSE(store->systemShortcuts().symbolicHotKey(60));
}

TEST_F(Store, WithoutAWebsiteAddressOpeningAPageShowsWhy) {
    makeStore();
    store->openWebsite("download");
    // The fixture sets no website address, so nothing may be opened and the reason goes to the
    // banner.
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(store->banner()->message, "The website is not configured in this build.");
}

TEST_F(Store, WorkspacesOneToNineCanBeSwitchedToAndNamed) {
    launchRunning();
    // 0 and 10 lie just outside the range and are dropped without reaching the engine. Of the
    // three calls only the 9 is sent, hence a count of 1.
    store->switchWorkspace(0);
    store->switchWorkspace(10);
    store->switchWorkspace(9);
    scheduler.runUntilIdle();
    ASSERT_EQ(engine->count("workspace"), 1u);
    EXPECT_EQ(engine->calls.back().args.find("number")->as_double(), 9);

    int settingsChanges = 0;
    auto watch = store->changed.connect([&](StoreField f) { settingsChanges += f == StoreField::settings; });
    // Outer spaces are trimmed and the line break becomes a space, giving "Mail and chat".
    store->renameWorkspace(2, "  Mail\nand chat ");
    EXPECT_EQ(store->settings().workspaceNames.at("2"), "Mail and chat");
    // Equal to the stored name after that clean-up, so no second change is signalled and the count
    // stays at 1.
    store->renameWorkspace(2, "Mail and chat");
    EXPECT_EQ(settingsChanges, 1) << "the same name again changes nothing";
}

}  // namespace
}  // namespace korvix_app::store::testing
