// The store's setup check (rival window managers, findings, free swipe
// fingers) and its cached clash of the overview hot key with macOS's
// input-source shortcuts.

#include "app/core/catalog/shortcut_catalog.h"
#include "app/core/preferences/preference_domains.h"
#include "app/core/store/tests/store_fixture.h"

namespace korvix_app::store::testing {
namespace {

using setup_check::MacSetupSnapshot;
using setup_check::SetupFinding;
using setup_check::SetupFix;
using ToolRuns = std::vector<std::vector<std::string>>;

struct SetupReading {
    std::vector<std::string> given;  // the bundle identifiers the reading got
    // Virtual time at which the reading began, noted before readTime passes.
    runtime::SteadyTime at;
};

// Store fixture in which the Mac's state is scripted. A notification makes the store ask for a
// check, readSetup answers from macs, and the signal counts in announced show what the store
// published. Tests set macs before the step that causes a reading, because the snapshot is picked
// when the reading begins.
struct SetupCheck : StoreFixture {
    std::vector<std::string> runningApps{"com.apple.Safari"};
    std::vector<SetupReading> readings;
    // What the Mac looks like, by reading; the last one stays.
    std::deque<MacSetupSnapshot> macs{MacSetupSnapshot{}};
    // How long a reading takes. Zero answers without waiting; a longer time lets a newer call
    // arrive while the reading is under way.
    runtime::Duration readTime{};
    std::map<StoreField, int> announced;
    signals::Connection listening;
    // What fixes reach: the preferences, the tools (each run takes toolTime), quit requests.
    preferences::MemoryPreferenceDomains domains;
    // Tests advance by multiples of this: one for a fix that only writes a preference, two for a
    // fix that also restarts a process.
    runtime::Duration toolTime = 2s;
    std::vector<std::string> quitRequests;

    static MacSetupSnapshot withRivals(std::vector<std::string> bundles, std::vector<std::string> processes = {}) {
        MacSetupSnapshot mac;
        mac.runningBundleIdentifiers = std::move(bundles);
        mac.runningProcessNames = std::move(processes);
        return mac;
    }

    // Order matters here. The settings file is written before the store is made, the environment
    // is changed before it is handed over, and the listener is connected before the observers are
    // installed, so no announcement they cause is missed.
    void makeCheckingStore(settings::PersistedSettings document) {
        writeSettings(document);
        AppEnvironment e = environment();
        e.runningBundleIdentifiers = [this] { return runningApps; };
        e.readSetup = [this](std::vector<std::string> given) -> runtime::Task<MacSetupSnapshot> {
            readings.push_back({given, scheduler.now()});
            // The snapshot is taken before the wait, so a slow reading returns what the Mac looked
            // like when it began. The last entry is never popped, which keeps front() valid
            // however many readings follow.
            MacSetupSnapshot mac = macs.front();
            if (macs.size() > 1) macs.pop_front();
            if (readTime > runtime::Duration::zero()) co_await runtime::sleepFor(readTime);
            co_return mac;
        };
        e.dockStore = std::make_shared<dock::InertDockStore>();
        e.preferenceDomains = &domains;
        // The capture keeps the base fixture's runTool before the new one replaces it. The base
        // still records the run and gives the scripted result, but only after toolTime, so a tool
        // shows up in toolRuns when its wait is over and not when it is asked for.
        e.runTool = [this, run = e.runTool](std::filesystem::path program,
                                            std::vector<std::string> arguments) -> runtime::Task<ToolResult> {
            co_await runtime::sleepFor(toolTime);
            co_return co_await run(std::move(program), std::move(arguments));
        };
        // Only notes the request. Whether the application really went is decided by the next entry
        // in macs.
        e.desk.terminate = [this](const std::string& id) { quitRequests.push_back(id); };
        store = AppStore::make(folder, e);
        listening = store->changed.connect([this](StoreField field) { ++announced[field]; });
        store->installObservers();
    }
    void appLaunched() { notifications->post(SystemNotification::didLaunchApplication); }
};

TEST_F(SetupCheck, ABurstOfChangesReadsTheMacOnceAndPublishesTheRivalsThatRun) {
    makeCheckingStore(onboarded());
    const auto start = scheduler.now();
    // Moom is listed twice and Safari is no rival, so the expected conflicts are two names, each
    // once.
    macs = {withRivals({"com.manytricks.Moom", "com.apple.Safari", "com.knollsoft.Rectangle", "com.manytricks.Moom"})};
    // The calls come at 0, 100 and 200 ms, and each one restarts the 250 ms wait. The reading
    // therefore begins at 450 ms.
    for (int i = 0; i < 3; ++i) {
        appLaunched();
        advance(100ms);
    }
    // This changes the list at 300 ms, between the last call and the reading. The reading must
    // still get Safari, the list as it was at 200 ms.
    runningApps = {"com.later.App"};  // the list was taken at the last call
    advance(1s);
    ASSERT_EQ(readings.size(), 1u);
    EXPECT_EQ(readings[0].at - start, 450ms) << "0.25 s after the last of three calls 0.1 s apart";
    EXPECT_EQ(readings[0].given, std::vector<std::string>{"com.apple.Safari"});
    EXPECT_EQ(store->conflicts(), (std::vector<std::string>{"Moom", "Rectangle"}));
    ASSERT_FALSE(store->setupFindings().empty());
    EXPECT_EQ(store->setupFindings().front().kind, SetupFinding::Kind::competitor);
    EXPECT_EQ(announced[StoreField::conflicts], 1);

    // The same rivals again change nothing; once they are gone the list is empty.
    notifications->post(SystemNotification::applicationDidBecomeActive);
    advance(1s);
    EXPECT_EQ(announced[StoreField::conflicts], 1);
    macs = {MacSetupSnapshot{}};
    notifications->post(SystemNotification::didTerminateApplication);
    advance(1s);
    // One reading for the burst, one for becoming active and one for the terminated application.
    EXPECT_EQ(readings.size(), 3u);
    EXPECT_TRUE(store->conflicts().empty());
    EXPECT_TRUE(store->setupFindings().empty());
    // The conflicts were announced when the rivals appeared and when they went. The reading in
    // between found the same names and stayed silent.
    EXPECT_EQ(announced[StoreField::conflicts], 2);
}

TEST_F(SetupCheck, AReadingOvertakenByANewerCallIsDropped) {
    makeCheckingStore(onboarded());
    readTime = 2s;
    // The first reading runs from 0.25 s to 2.25 s and carries Moom. The second call comes at 1 s,
    // so its reading runs from 1.25 s to 3.25 s and finds nothing.
    macs = {withRivals({"com.manytricks.Moom"}), MacSetupSnapshot{}};
    appLaunched();
    advance(1s);  // the first reading is under way
    appLaunched();
    advance(5s);
    ASSERT_EQ(readings.size(), 2u);
    EXPECT_TRUE(store->conflicts().empty()) << "the older reading saw Moom; only the newer one counts";
    // Publishing the older result would have announced twice, once for Moom and once for its
    // removal. Going from empty to empty announces nothing.
    EXPECT_EQ(announced[StoreField::conflicts], 0);
}

TEST_F(SetupCheck, IgnoredFindingsStayHiddenWhileRivalsAreStillNamed) {
    settings::PersistedSettings document = onboarded();
    document.ignoredSetupFindings = {"competitor"};
    makeCheckingStore(document);
    // This rival is known by its process name and not by a bundle identifier, so the second list
    // is matched too.
    MacSetupSnapshot mac = withRivals({}, {"yabai"});
    // With both the three and the four finger swipe taken by the system, no finger count is left
    // for the app's own gestures.
    mac.fourFingerSwipeEnabled = true;
    mac.threeFingerSwipeEnabled = true;
    macs = {mac};
    appLaunched();
    advance(1s);
    for (const auto& finding : store->setupFindings()) EXPECT_NE(finding.kind, SetupFinding::Kind::competitor);
    EXPECT_EQ(store->conflicts(), std::vector<std::string>{"yabai"});
    EXPECT_EQ(store->trackpadAvailability(), setup_check::TrackpadFingers::Availability::noneFree);
}

TEST_F(SetupCheck, NoCheckStartsWhileQuitting) {
    makeCheckingStore(onboarded());
    run(store->shutdown());
    // Drops readings made before or during the shutdown, so that only one started by the later
    // launch could fail the test.
    readings.clear();
    appLaunched();
    advance(1s);
    EXPECT_TRUE(readings.empty());
}

// Adds the steps that the fix tests share: a store that has already checked a given Mac, lookup of
// a finding, and the expected command lines. A test usually copies a finding, scripts the next Mac
// in macs, performs the fix and then advances past the tools and the re-check.
struct SetupFixes : SetupCheck {
    static constexpr std::string_view windowManager = "com.apple.WindowManager";
    const std::string refused = "macOS did not accept the change. Open System Settings to change it yourself.";
    const std::string later = "The change was saved. It takes effect after you log out and back in.";

    // A store whose first check found what the Mac shows.
    void checked(MacSetupSnapshot mac, settings::PersistedSettings document = settings::PersistedSettings{}) {
        // Set whatever document the caller passes, so a test can hand over a plain document with
        // just the fields it cares about.
        document.onboarded = true;
        makeCheckingStore(document);
        macs = {std::move(mac)};
        appLaunched();
        advance(1s);
    }
    // Returns a reference to the finding it meets in the loop. Tests keep a copy, since a later
    // check can replace the findings while the fix is still being followed.
    const SetupFinding& found(SetupFinding::Kind kind) {
        for (const auto& finding : store->setupFindings())
            if (finding.kind == kind) return finding;
        // Static, so the reference stays valid after the return. ADD_FAILURE marks the test as
        // failed without stopping it, so a value must still come back.
        static const SetupFinding none{};
        ADD_FAILURE() << "no finding of kind " << SetupFinding::rawValue(kind);
        return none;
    }
    static MacSetupSnapshot tiling(bool edge, bool stage = false) {
        MacSetupSnapshot mac;
        mac.edgeTilingEnabled = edge;
        mac.stageManagerEnabled = stage;
        return mac;
    }
    std::vector<std::string> defaults(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "/usr/bin/defaults");
        return arguments;
    }
};

TEST_F(SetupFixes, AWriteRunsThenIsFixedOnceTheCheckNoLongerFindsItAndUndoPutsTheOldValueBack) {
    // The value set before the fix. The store has to read it before writing, as it is what undo
    // puts back later.
    domains.set(windowManager, "EnableTilingByEdgeDrag", json::Value(true));
    checked(tiling(true));
    const SetupFinding edge = found(SetupFinding::Kind::edgeTiling);
    const std::size_t readsBefore = readings.size();

    macs = {tiling(false)};  // the write takes effect
    store->performSetupFix(edge.fixes.at(0), edge);
    // The finding is marked as working at once, while the tool still has its 2 s to run. The undo
    // entry comes only after the write has succeeded.
    EXPECT_EQ(store->setupOutcomes().working, (std::set<std::string, std::less<>>{"edgeTiling"}));
    EXPECT_TRUE(store->setupOutcomes().undo.empty());
    advance(toolTime);
    EXPECT_TRUE(store->setupOutcomes().working.empty());
    EXPECT_EQ(toolRuns, ToolRuns{defaults({"write", "com.apple.WindowManager", "EnableTilingByEdgeDrag", "-bool",
                                              "false"})});
    EXPECT_EQ(store->setupOutcomes().undo.at("edgeTiling"),
              (setup_check::SetupOutcomes::Undo{{"com.apple.WindowManager", "EnableTilingByEdgeDrag", false}, true,
                                                false}));

    advance(1s);  // the re-check
    EXPECT_EQ(readings.size(), readsBefore + 1);
    EXPECT_TRUE(store->setupFindings().empty());
    ASSERT_EQ(store->setupOutcomes().fixed.size(), 1u);
    // Between the write and the re-check the fix counts as attempted. Once the check no longer
    // finds the problem it moves to fixed, and its row stays on show although the findings are
    // empty.
    EXPECT_TRUE(store->setupOutcomes().attempted.empty());
    ASSERT_EQ(store->setupRows().size(), 1u);
    EXPECT_EQ(store->setupRows()[0].kind, SetupFinding::Kind::edgeTiling);

    // Undo writes the value read before the fix; the check finds the problem again.
    macs = {tiling(true)};
    toolRuns.clear();
    store->undoSetupFix(edge);
    EXPECT_TRUE(store->setupOutcomes().working.empty()) << "an undo shows no spinner";
    // Covers the 2 s of the tool and the re-check 0.25 s later.
    advance(toolTime + 1s);
    EXPECT_EQ(toolRuns, ToolRuns{defaults({"write", "com.apple.WindowManager", "EnableTilingByEdgeDrag", "-bool",
                                              "true"})});
    // A finished undo leaves no trace in the outcomes. The single row now comes from the finding
    // that the check reported again.
    EXPECT_EQ(store->setupOutcomes(), setup_check::SetupOutcomes{});
    EXPECT_EQ(store->setupRows().size(), 1u);
    EXPECT_EQ(store->setupRows()[0].kind, SetupFinding::Kind::edgeTiling);

    // Nothing left to undo: nothing runs.
    toolRuns.clear();
    // The undo entry was used up by the first undo, so this call has no old value to write.
    store->undoSetupFix(edge);
    advance(toolTime + 1s);
    EXPECT_TRUE(toolRuns.empty());
}

TEST_F(SetupFixes, WhatARefusedWriteOrAFailedRestartLeaves) {
    struct Case {
        std::string name;
        std::deque<ToolResult> results;  // defaults, then killall
        std::size_t runs;
        // True when the write itself went through, even if the restart after it failed, because
        // the preference has then changed.
        bool undoable;
        std::optional<std::string> failure;
        std::optional<std::string> notice;
    };
    // A failed write stops the sequence, so killall does not run, nothing can be undone and the
    // reason is kept with the finding. A failed restart comes after a good write: the fix stays
    // undoable and the user only gets a notice.
    const Case cases[] = {
        {"done", {0, 0}, 2, true, std::nullopt, std::nullopt},
        {"write refused", {1}, 1, false, refused, std::nullopt},
        {"defaults missing", {korvix::fail(process::LaunchFailure{"no such file"})}, 1, false, refused, std::nullopt},
        {"restart failed", {0, 1}, 2, true, std::nullopt, later},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder = scratch.path() / c.name;  // a store of its own each
        readings.clear();
        toolRuns.clear();
        checked(tiling(false, true));  // Stage Manager on: its fix restarts the window manager
        const SetupFinding stage = found(SetupFinding::Kind::stageManager);
        const std::size_t readsBefore = readings.size();
        toolResults = c.results;
        store->performSetupFix(stage.fixes.at(0), stage);
        // Two tools of 2 s each make 4 s, and the extra second leaves room for the re-check after
        // 0.25 s.
        advance(2 * toolTime + 1s);
        EXPECT_EQ(toolRuns.size(), c.runs);
        const auto& outcomes = store->setupOutcomes();
        EXPECT_TRUE(outcomes.working.empty());
        EXPECT_EQ(outcomes.undo.contains("stageManager"), c.undoable);
        EXPECT_EQ(outcomes.attempted.contains("stageManager"), c.undoable);
        // Turns a missing entry into nullopt, so one comparison covers both the cases with a
        // failure text and those without.
        EXPECT_EQ(outcomes.failed.contains("stageManager") ? std::optional(outcomes.failed.at("stageManager"))
                                                            : std::nullopt,
                  c.failure);
        EXPECT_EQ(store->notice(), c.notice);
        // The Mac still shows Stage Manager on at this check, which is why the successful cases
        // stay attempted and do not become fixed.
        EXPECT_EQ(readings.size(), readsBefore + 1) << "every outcome checks again";
        if (c.undoable) {
            EXPECT_EQ(outcomes.undo.at("stageManager").previous, std::nullopt) << "the key was not set before";
        }

        // Trying again drops the old failure at once.
        toolResults = {0, 0};
        store->performSetupFix(stage.fixes.at(0), stage);
        // Looked at before time moves on, so the old text must go when the fix is asked for and
        // not when the tools finish.
        EXPECT_FALSE(store->setupOutcomes().failed.contains("stageManager"));
        advance(2 * toolTime + 1s);
        // Ends this case's store before the next turn changes the folder and makes a new one.
        store.reset();
    }
}

TEST_F(SetupFixes, ARefusedUndoKeepsTheFixAndAFailedRestartStillCountsTheUndo) {
    checked(tiling(false, true));
    const SetupFinding stage = found(SetupFinding::Kind::stageManager);
    macs = {tiling(false, false)};
    store->performSetupFix(stage.fixes.at(0), stage);
    advance(2 * toolTime + 1s);
    ASSERT_EQ(store->setupOutcomes().fixed.size(), 1u);
    // A copy, to show below that a refused undo leaves every outcome as it was.
    const auto fixed = store->setupOutcomes();

    toolRuns.clear();
    toolResults = {1};
    store->undoSetupFix(stage);
    advance(2 * toolTime + 1s);
    // A single run: the refused delete ends the undo, and the window manager is not restarted.
    EXPECT_EQ(toolRuns, ToolRuns{defaults({"delete", "com.apple.WindowManager", "GloballyEnabled"})})
        << "the key was not set before the fix: undo deletes it";
    EXPECT_EQ(store->notice(), refused);
    EXPECT_EQ(store->setupOutcomes(), fixed);

    // The delete now succeeds and the restart fails. The preference is already back, so the undo
    // counts, and the undo and fixed entries go although the user still has to log out.
    toolResults = {0, 1};
    store->undoSetupFix(stage);
    advance(2 * toolTime + 1s);
    EXPECT_EQ(store->notice(), later);
    EXPECT_TRUE(store->setupOutcomes().undo.empty());
    EXPECT_TRUE(store->setupOutcomes().fixed.empty());
}

TEST_F(SetupFixes, QuittingRivalsAsksEachAndChecksAgainAfterAMoment) {
    checked(withRivals({"com.manytricks.Moom", "com.knollsoft.Rectangle"}));
    const SetupFinding rivals = found(SetupFinding::Kind::competitor);
    const std::size_t readsBefore = readings.size();
    const auto asked = scheduler.now();
    macs = {withRivals({"com.knollsoft.Rectangle"})};  // Rectangle declines
    // Both rivals are asked at once, before any time passes. The re-check waits longer than after
    // other fixes, since applications need a moment to quit.
    store->performSetupFix(rivals.fixes.at(0), rivals);
    EXPECT_EQ(quitRequests, (std::vector<std::string>{"com.manytricks.Moom", "com.knollsoft.Rectangle"}));
    EXPECT_TRUE(store->setupOutcomes().attempted.contains("competitor"));
    advance(3s);
    ASSERT_EQ(readings.size(), readsBefore + 1);
    EXPECT_EQ(readings.back().at - asked, 1750ms) << "1.5 s, then the check's own 0.25 s";
    EXPECT_TRUE(store->setupOutcomes().fixed.empty()) << "a rival still runs";
    // Moom is gone but Rectangle still yields a competitor finding, so the fix stays attempted and
    // is not shown as done.
    EXPECT_TRUE(store->setupOutcomes().attempted.contains("competitor"));
}

TEST_F(SetupFixes, IgnoringIsSavedOnceAndNeverShowsAsFixed) {
    settings::PersistedSettings document;
    document.ignoredSetupFindings = {"competitor"};
    MacSetupSnapshot mac = tiling(true);
    checked(mac, document);
    const SetupFinding edge = found(SetupFinding::Kind::edgeTiling);
    const SetupFix ignore{SetupFix::Ignore{}, "Ignore", {}, {}};
    store->performSetupFix(ignore, edge);
    // The second call must not add "edgeTiling" again. The entry ignored earlier stays in front of
    // it.
    store->performSetupFix(ignore, edge);
    advance(1s);
    EXPECT_EQ(store->settings().ignoredSetupFindings, (std::vector<std::string>{"competitor", "edgeTiling"}));
    EXPECT_TRUE(store->setupFindings().empty());
    EXPECT_TRUE(store->setupRows().empty()) << "no Fixed row";
    // The problem still exists on the Mac and is only hidden, so no outcome may claim that it was
    // tried or fixed.
    EXPECT_EQ(store->setupOutcomes(), setup_check::SetupOutcomes{});
    std::ifstream saved(folder / "settings.json");
    const std::string text{std::istreambuf_iterator<char>(saved), {}};
    // Reads the file itself, to show that the choice was saved and not only held in memory.
    EXPECT_NE(text.find("\"edgeTiling\""), std::string::npos) << text;
}

TEST_F(SetupFixes, GestureFixesChangeOnlyTheirOwnConfigurationFields) {
    settings::PersistedSettings document;
    document.configuration.trackpadGestures = true;
    document.configuration.gestureFingers = 3;
    MacSetupSnapshot mac;
    mac.threeFingerDragEnabled = true;
    checked(mac, document);
    const SetupFinding swipes = found(SetupFinding::Kind::swipeGestures);
    const settings::AppConfiguration before = store->settings().configuration;

    store->performSetupFix(SetupFix{SetupFix::SetGestureFingers{4}, "Use %@ Fingers", "4", {}}, swipes);
    // The expected value starts as a copy of the whole configuration with one field changed, so
    // the comparison fails if the fix touches anything else.
    settings::AppConfiguration fingers = before;
    fingers.gestureFingers = 4;
    EXPECT_EQ(store->settings().configuration, fingers);

    store->performSetupFix(SetupFix{SetupFix::UseModifierScroll{}, "Use Modifier Scroll Instead", {}, {}}, swipes);
    // Built on the result of the first fix: the finger count stays 4 although trackpad gestures
    // are switched off.
    settings::AppConfiguration scroll = fingers;
    scroll.modifierScroll = true;
    scroll.trackpadGestures = false;
    EXPECT_EQ(store->settings().configuration, scroll);
    EXPECT_TRUE(store->setupOutcomes().attempted.contains("swipeGestures"));
}

TEST_F(SetupFixes, OpeningSettingsOpensOnlyAnAddressTheSystemCanOpen) {
    checked(MacSetupSnapshot{});
    // Made by hand, as this Mac has no findings. The store goes by the fix and the finding it is
    // given and does not look the finding up in its list.
    const SetupFinding spaces{SetupFinding::Kind::separateSpaces, "t", "d", {}, {}};
    // Only the first can be opened. The others are empty, lack a colon, have a scheme that begins
    // with a digit, have nothing after the colon, or contain a space.
    for (const std::string address : {"x-apple.systempreferences:com.apple.Desktop-Settings.extension",
                                      "", "no scheme", "1x:y", "x-apple.systempreferences:", "a:b c"}) {
        store->performSetupFix(SetupFix{SetupFix::OpenSettings{address}, "Open", {}, {}}, spaces);
    }
    EXPECT_EQ(opened, std::vector<std::string>{"x-apple.systempreferences:com.apple.Desktop-Settings.extension"});
    EXPECT_TRUE(store->setupOutcomes().attempted.contains("separateSpaces"));
}

TEST_F(SetupFixes, ImmediateChecksReadTheMacAtOnce) {
    checked(MacSetupSnapshot{});
    store->immediateSetupChecks = true;
    const auto asked = scheduler.now();
    macs = {tiling(true)};
    store->refreshSetupFindings();
    // Runs without moving the clock, so a check that still waited its usual 0.25 s would not have
    // read the Mac yet.
    scheduler.runUntilIdle();
    ASSERT_FALSE(readings.empty());
    EXPECT_EQ(readings.back().at, asked);
    EXPECT_EQ(store->setupFindings().size(), 1u);
}

// Fixture for the clash between the overview hot key and the system's input-source shortcuts. The
// scripted reading leaves both shortcuts at their defaults, so the clash depends only on the chord
// in the settings and on touchesSystem.
struct OverviewClash : StoreFixture {
    // No entries for the two shortcuts (so each has its default) and two input sources.
    struct TwoInputSources final : catalog::SystemShortcutReading {
        std::optional<catalog::SymbolicHotKey> symbolicHotKey(int) const override { return std::nullopt; }
        // Two sources, so there is something to switch between and the shortcuts matter.
        std::optional<int> enabledInputSourceCount() const override { return 2; }
    };
    std::map<StoreField, int> announced;
    signals::Connection listening;

    void makeClashStore(bool touchesSystem) {
        AppEnvironment e = environment();
        e.systemShortcuts = std::make_shared<TwoInputSources>();
        e.touchesSystem = touchesSystem;
        store = AppStore::make(folder, e);
        listening = store->changed.connect([this](StoreField field) { ++announced[field]; });
    }
    // Writes the setting directly, so even text that is no chord gets stored, and then asks for
    // the refresh itself.
    void setOverview(std::string chord) {
        store->updateSettings([&](settings::PersistedSettings& s) { s.overviewHotkey = chord; });
        store->refreshOverviewClash();
    }
};

TEST_F(OverviewClash, TheCacheFollowsTheOverviewHotKeyAndIsAnnouncedOnlyWhenItChanges) {
    makeClashStore(true);
    EXPECT_FALSE(store->overviewClashCache()) << "none until asked";
    store->refreshOverviewClash();
    // A second refresh with the same result, which must not be announced: the count below stays at
    // 1.
    store->refreshOverviewClash();
    ASSERT_TRUE(store->overviewClashCache());
    EXPECT_EQ(store->overviewClashCache()->hotKeyID, 61) << "the default ctrl+alt+space is the next-source shortcut";
    EXPECT_EQ(announced[StoreField::overviewClashCache], 1);

    struct Step {
        std::string chord;
        std::optional<int> clash;
    };
    // Starting from 61 with one announcement, the steps give 60, none, none and 61. Three of them
    // change the cache, which makes four announcements in all.
    const Step steps[] = {{"ctrl+space", 60}, {"ctrl+alt+o", std::nullopt}, {"not a chord", std::nullopt},
                          {"alt+ctrl+space", 61}};
    for (const Step& step : steps) {
        setOverview(step.chord);
        EXPECT_EQ(store->overviewClashCache() ? std::optional(store->overviewClashCache()->hotKeyID) : std::nullopt,
                  step.clash)
            << step.chord;
    }
    EXPECT_EQ(announced[StoreField::overviewClashCache], 4) << "the unparsable chord changed nothing";

    // Changing another hot key leaves the cache alone.
    store->updateSettings([](settings::PersistedSettings& s) { s.cheatSheetHotkey = "ctrl+space"; });
    EXPECT_EQ(store->overviewClashCache()->hotKeyID, 61);
}

TEST_F(OverviewClash, AppHotKeysAreStoredCanonicallyUnlessTheChordIsTakenOrUnsupported) {
    settings::PersistedSettings document = onboarded();
    document.profiles.push_back(settings::LayoutProfile::make(ids::Uuid::random(), "Writing",
                                                              document.configuration, "ctrl+alt+cmd+w"));
    // Written before the store is made, so the profile's hot key is loaded and takes part in the
    // search for taken chords.
    writeSettings(document);
    makeClashStore(true);
    using Setter = std::optional<std::string> (AppStore::*)(std::string_view);
    struct Case {
        Setter set;
        std::string text;
        std::optional<std::string> refusal;
        std::string stored;  // what the setting holds afterwards
    };
    // Taken from the catalog, so the expected refusal follows the title of that shortcut if it is
    // reworded.
    const std::string bound = catalog::ShortcutCatalog::title("focus-left");
    // The rows share one store and build on each other. The undo hot key moves to ctrl+alt+shift+u
    // in the sixth row, and the last row is refused because of it. Chords are compared by meaning:
    // cmd+alt+ctrl+w meets the profile's ctrl+alt+cmd+w although the keys are typed in another
    // order.
    const Case cases[] = {
        // Its own chord again, typed another way: stored in canonical form.
        {&AppStore::setCheatSheetHotkey, "alt+ctrl+slash", std::nullopt, "ctrl+alt+slash"},
        {&AppStore::setCheatSheetHotkey, "ctrl+alt+z", "Already used by Undo layout change.", "ctrl+alt+slash"},
        {&AppStore::setCheatSheetHotkey, "ctrl+alt+h", "Already used by " + bound + ".", "ctrl+alt+slash"},
        {&AppStore::setCheatSheetHotkey, "cmd+alt+ctrl+w", "Already used by Writing.", "ctrl+alt+slash"},
        {&AppStore::setCheatSheetHotkey, "ctrl+nothing", "That shortcut is not supported.", "ctrl+alt+slash"},
        {&AppStore::setUndoHotkey, "shift+ctrl+alt+u", std::nullopt, "ctrl+alt+shift+u"},
        {&AppStore::setUndoHotkey, "ctrl+alt+slash", "Already used by Shortcut cheat sheet.", "ctrl+alt+shift+u"},
        {&AppStore::setOverviewHotkey, "ctrl+alt+shift+u", "Already used by Undo layout change.", "ctrl+alt+space"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ((store.get()->*c.set)(c.text), c.refusal) << c.text;
        const auto& s = store->settings();
        // Picks the setting that belongs to the setter of this row, so a refused chord can be seen
        // to leave the old value in place.
        const std::string& stored = c.set == &AppStore::setUndoHotkey         ? s.undoHotkey
                                    : c.set == &AppStore::setOverviewHotkey ? s.overviewHotkey
                                                                            : s.cheatSheetHotkey;
        EXPECT_EQ(stored, c.stored) << c.text;
    }
    EXPECT_EQ(hotkeys->registered["undo-layout"], keys::KeyChord::parsing("ctrl+alt+shift+u")->identity())
        << "a stored hot key is registered anew";
    EXPECT_FALSE(store->overviewClashCache()) << "only setting the overview hot key looks at the clash";

    // A chord the system will not register is not kept as if it worked: the
    // old hot key comes back, registered again.
    hotkeys->refusedChords.insert(keys::KeyChord::parsing("cmd+alt+shift+y")->identity());
    EXPECT_EQ(store->setUndoHotkey("cmd+alt+shift+y"),
              std::optional<std::string>("macOS did not let Korvix use that shortcut. Try another one."));
    EXPECT_EQ(store->settings().undoHotkey, "ctrl+alt+shift+u");
    EXPECT_EQ(hotkeys->registered["undo-layout"], keys::KeyChord::parsing("ctrl+alt+shift+u")->identity());
    // The old hot key works again, so no failure may remain listed for it.
    EXPECT_FALSE(store->hotkeyFailures().contains("undo-layout"));

    // Setting the overview hot key brings the clash up to date.
    EXPECT_EQ(store->setOverviewHotkey("ctrl+space"), std::nullopt);
    ASSERT_TRUE(store->overviewClashCache());
    EXPECT_EQ(store->overviewClashCache()->hotKeyID, 60);
    EXPECT_EQ(store->setOverviewHotkey("ctrl+alt+o"), std::nullopt);
    // Moving to a chord without a clash has to empty the cache, or the earlier 60 would stay on
    // show.
    EXPECT_FALSE(store->overviewClashCache());
}

TEST_F(OverviewClash, WithoutLeaveToTouchTheSystemThereIsNoClash) {
    makeClashStore(false);
    // The default chord gives clash 61 when touching the system is allowed, so the empty cache
    // here comes from touchesSystem alone.
    store->refreshOverviewClash();
    EXPECT_FALSE(store->overviewClashCache());
}

}  // namespace
}  // namespace korvix_app::store::testing
