// The store's setup check (rival window managers, findings, free swipe
// fingers) and its cached clash of the overview hot key with macOS's
// input-source shortcuts.

#include "app/core/catalog/shortcut_catalog.h"
#include "app/core/store/tests/store_fixture.h"

namespace korvix_app::store::testing {
namespace {

using setup_check::MacSetupSnapshot;
using setup_check::SetupFinding;

struct SetupReading {
    std::vector<std::string> given;  // the bundle identifiers the reading got
    runtime::SteadyTime at;
};

struct SetupCheck : StoreFixture {
    std::vector<std::string> runningApps{"com.apple.Safari"};
    std::vector<SetupReading> readings;
    // What the Mac looks like, by reading; the last one stays.
    std::deque<MacSetupSnapshot> macs{MacSetupSnapshot{}};
    runtime::Duration readTime{};
    std::map<StoreField, int> announced;
    signals::Connection listening;

    static MacSetupSnapshot withRivals(std::vector<std::string> bundles, std::vector<std::string> processes = {}) {
        MacSetupSnapshot mac;
        mac.runningBundleIdentifiers = std::move(bundles);
        mac.runningProcessNames = std::move(processes);
        return mac;
    }

    void makeCheckingStore(settings::PersistedSettings document) {
        writeSettings(document);
        AppEnvironment e = environment();
        e.runningBundleIdentifiers = [this] { return runningApps; };
        e.readSetup = [this](std::vector<std::string> given) -> runtime::Task<MacSetupSnapshot> {
            readings.push_back({given, scheduler.now()});
            MacSetupSnapshot mac = macs.front();
            if (macs.size() > 1) macs.pop_front();
            if (readTime > runtime::Duration::zero()) co_await runtime::sleepFor(readTime);
            co_return mac;
        };
        store = AppStore::make(folder, e);
        listening = store->changed.connect([this](StoreField field) { ++announced[field]; });
        store->installObservers();
    }
    void appLaunched() { notifications->post(SystemNotification::didLaunchApplication); }
};

TEST_F(SetupCheck, ABurstOfChangesReadsTheMacOnceAndPublishesTheRivalsThatRun) {
    makeCheckingStore(onboarded());
    const auto start = scheduler.now();
    macs = {withRivals({"com.manytricks.Moom", "com.apple.Safari", "com.knollsoft.Rectangle", "com.manytricks.Moom"})};
    for (int i = 0; i < 3; ++i) {
        appLaunched();
        advance(100ms);
    }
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
    EXPECT_EQ(readings.size(), 3u);
    EXPECT_TRUE(store->conflicts().empty());
    EXPECT_TRUE(store->setupFindings().empty());
    EXPECT_EQ(announced[StoreField::conflicts], 2);
}

TEST_F(SetupCheck, AReadingOvertakenByANewerCallIsDropped) {
    makeCheckingStore(onboarded());
    readTime = 2s;
    macs = {withRivals({"com.manytricks.Moom"}), MacSetupSnapshot{}};
    appLaunched();
    advance(1s);  // the first reading is under way
    appLaunched();
    advance(5s);
    ASSERT_EQ(readings.size(), 2u);
    EXPECT_TRUE(store->conflicts().empty()) << "the older reading saw Moom; only the newer one counts";
    EXPECT_EQ(announced[StoreField::conflicts], 0);
}

TEST_F(SetupCheck, IgnoredFindingsStayHiddenWhileRivalsAreStillNamed) {
    settings::PersistedSettings document = onboarded();
    document.ignoredSetupFindings = {"competitor"};
    makeCheckingStore(document);
    MacSetupSnapshot mac = withRivals({}, {"yabai"});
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
    readings.clear();
    appLaunched();
    advance(1s);
    EXPECT_TRUE(readings.empty());
}

struct OverviewClash : StoreFixture {
    // No entries for the two shortcuts (so each has its default) and two input sources.
    struct TwoInputSources final : catalog::SystemShortcutReading {
        std::optional<catalog::SymbolicHotKey> symbolicHotKey(int) const override { return std::nullopt; }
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
    void setOverview(std::string chord) {
        store->updateSettings([&](settings::PersistedSettings& s) { s.overviewHotkey = chord; });
        store->refreshOverviewClash();
    }
};

TEST_F(OverviewClash, TheCacheFollowsTheOverviewHotKeyAndIsAnnouncedOnlyWhenItChanges) {
    makeClashStore(true);
    EXPECT_FALSE(store->overviewClashCache()) << "none until asked";
    store->refreshOverviewClash();
    store->refreshOverviewClash();
    ASSERT_TRUE(store->overviewClashCache());
    EXPECT_EQ(store->overviewClashCache()->hotKeyID, 61) << "the default ctrl+alt+space is the next-source shortcut";
    EXPECT_EQ(announced[StoreField::overviewClashCache], 1);

    struct Step {
        std::string chord;
        std::optional<int> clash;
    };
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
    writeSettings(document);
    makeClashStore(true);
    using Setter = std::optional<std::string> (AppStore::*)(std::string_view);
    struct Case {
        Setter set;
        std::string text;
        std::optional<std::string> refusal;
        std::string stored;  // what the setting holds afterwards
    };
    const std::string bound = catalog::ShortcutCatalog::title("focus-left");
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
        const std::string& stored = c.set == &AppStore::setUndoHotkey         ? s.undoHotkey
                                    : c.set == &AppStore::setOverviewHotkey ? s.overviewHotkey
                                                                            : s.cheatSheetHotkey;
        EXPECT_EQ(stored, c.stored) << c.text;
    }
    EXPECT_EQ(hotkeys->registered["undo-layout"], keys::KeyChord::parsing("ctrl+alt+shift+u")->identity())
        << "a stored hot key is registered anew";
    EXPECT_FALSE(store->overviewClashCache()) << "only setting the overview hot key looks at the clash";

    // Setting the overview hot key brings the clash up to date.
    EXPECT_EQ(store->setOverviewHotkey("ctrl+space"), std::nullopt);
    ASSERT_TRUE(store->overviewClashCache());
    EXPECT_EQ(store->overviewClashCache()->hotKeyID, 60);
    EXPECT_EQ(store->setOverviewHotkey("ctrl+alt+o"), std::nullopt);
    EXPECT_FALSE(store->overviewClashCache());
}

TEST_F(OverviewClash, WithoutLeaveToTouchTheSystemThereIsNoClash) {
    makeClashStore(false);
    store->refreshOverviewClash();
    EXPECT_FALSE(store->overviewClashCache());
}

}  // namespace
}  // namespace korvix_app::store::testing
