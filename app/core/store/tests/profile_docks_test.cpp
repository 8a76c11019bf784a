// Profile Docks in the store, in virtual time over a scripted Dock: the
// first change asks from the Profiles pane only, one undo step bound to the
// configuration, the original Dock back, Dock jobs in order, the profile's
// own Dock edited, and the vertical-mode edge.

#include <fstream>
#include <sstream>

#include "app/core/store/tests/profiles_fixture.h"

namespace korvix_app::store::testing {
namespace {

using dock::DockEdge;
using dock::DockSnapshot;
using dock::DockTile;
using dock::ProfileDock;
using dock::testing::appTile;


struct ProfileDocks : ProfilesFixture {
    DockSnapshot original;
    void SetUp() override {
        dock->snapshot.apps = std::vector<DockTile>{appTile("com.mail"), appTile("com.notes")};
        dock->snapshot.tileSize = 48;
        dock->installed["com.code"] = dock::DockApplication{"/Applications/Code.app", "Code"};
        dock->installed["com.mail"] = dock::DockApplication{"/Applications/Mail.app", "Mail"};
        original = dock->snapshot;
        launchRunning();
    }
    std::filesystem::path backup() const { return folder / "dock-original.json"; }
};

TEST_F(ProfileDocks, FirstChangeAsksFromThePaneOnlyAndUndoPutsTheDockBack) {
    const ids::Uuid work = addProfile("Work", ProfileDock{{"com.code", "com.mail"}, 64, {}, true});

    // From a hot key, the menu or automation: only a notice.
    store->applyProfile(profile(work), false);
    settle();
    EXPECT_EQ(store->notice(), "Apply this profile from Profiles once to confirm its Dock change.");
    EXPECT_FALSE(store->dockConfirmation());
    EXPECT_EQ(dock->writes, 0);

    // From the Profiles pane: the question, and nothing written before the answer.
    store->applyProfile(profile(work), true);
    settle();
    ASSERT_TRUE(store->dockConfirmation());
    EXPECT_EQ(store->dockConfirmation()->preview.appCount, 2u);
    EXPECT_EQ(dock->writes, 0);
    EXPECT_FALSE(std::filesystem::exists(backup()));

    store->confirmDockChange();
    EXPECT_FALSE(store->dockConfirmation());
    settle();
    EXPECT_EQ(dock->snapshot.appIdentifiers(), (std::vector<std::string>{"com.code", "com.mail"}));
    EXPECT_EQ(dock->restarts, 1);
    EXPECT_TRUE(std::filesystem::exists(backup()));
    EXPECT_TRUE(store->dockBackupDate());
    ASSERT_TRUE(store->profileDockUndo());
    EXPECT_EQ(store->profileDockUndo()->previous, original);
    EXPECT_EQ(notices->shown.back().dock, notices::ChangeHUDEvent::DockNote::changed);
    // Nothing else to undo: the Dock alone keeps Undo available everywhere it is offered.
    EXPECT_TRUE(store->canUndo());
    EXPECT_TRUE(store->commandContext().canUndo);

    // Undo gives the user's Dock back; the layout was not changed by the profile.
    EXPECT_EQ(run(store->undo()), std::optional<bool>(true));
    EXPECT_EQ(dock->snapshot, original);
    EXPECT_FALSE(store->profileDockUndo());
    EXPECT_EQ(notices->shown.back().dock, notices::ChangeHUDEvent::DockNote::restored);
    EXPECT_EQ(engine->count("undo"), 0u);
}

struct ProfileDocksWithAFileQueue : ProfileDocks {
    void SetUp() override {
        files = std::make_shared<runtime::ManualScheduler>();
        ProfileDocks::SetUp();
    }
};

TEST_F(ProfileDocksWithAFileQueue, TheBackupsDateIsReadOnTheFileQueue) {
    const ids::Uuid work = addProfile("Work", ProfileDock{{"com.code"}, {}, {}, true});
    store->applyProfile(profile(work), true);
    settle();
    store->confirmDockChange();
    settle();
    ASSERT_TRUE(std::filesystem::exists(backup()));
    EXPECT_FALSE(store->dockBackupDate()) << "the main executor does not read it";
    files->runUntilIdle();
    settle();
    EXPECT_TRUE(store->dockBackupDate());
}

TEST_F(ProfileDocks, LaterChangesNeedNoQuestionAndAnEditEndsTheUndo) {
    const ids::Uuid work = addProfile("Work", ProfileDock{{"com.code"}, {}, {}, true});
    store->applyProfile(profile(work), true);
    settle();
    store->confirmDockChange();
    settle();
    const std::string saved = fileText(backup());

    const ids::Uuid home = addProfile("Home", ProfileDock{{"com.mail", "com.code"}, {}, {}, true});
    store->applyProfile(profile(home), false);
    settle();
    EXPECT_EQ(dock->snapshot.appIdentifiers(), (std::vector<std::string>{"com.mail", "com.code"}));
    EXPECT_EQ(fileText(backup()), saved);  // written once, never again
    ASSERT_TRUE(store->profileDockUndo());

    // A configuration edit in between: the undo step no longer applies.
    store->updateConfiguration(withGap(store->settings().configuration, 21));
    const DockSnapshot changed = dock->snapshot;
    EXPECT_EQ(run(store->takeProfileDockUndo()), std::optional(ProfileDockUndoResult::none));
    EXPECT_EQ(dock->snapshot, changed);
    EXPECT_FALSE(store->profileDockUndo());
}

// Undo asked while a profile's Dock change is still under way waits for it,
// so the change it undoes is the whole profile: the Dock and the layout.
TEST_F(ProfileDocks, UndoWaitsForTheDockChangeUnderWay) {
    const ids::Uuid work = addProfile("Work", ProfileDock{{"com.code"}, {}, {}, true});
    store->applyProfile(profile(work), true);
    settle();
    store->confirmDockChange();
    settle();
    const DockSnapshot workDock = dock->snapshot;

    const ids::Uuid home = addProfile("Home", ProfileDock{{"com.mail", "com.code"}, {}, {}, true});
    auto withLayout = profile(home);
    withLayout.configuration = withGap(withLayout.configuration, 30);
    store->applyProfile(withLayout, false);  // the Dock job is queued, not yet run
    EXPECT_EQ(run(store->undo()), std::optional<bool>(true));
    settle();
    EXPECT_EQ(dock->snapshot.appIdentifiers(), workDock.appIdentifiers()) << "the Dock the profile changed comes back";
    EXPECT_FALSE(store->profileDockUndo());
    EXPECT_EQ(notices->shown.back().dock, notices::ChangeHUDEvent::DockNote::restored);
}

TEST_F(ProfileDocks, FailuresShowABannerAndLoseNothing) {
    const ids::Uuid work = addProfile("Work", ProfileDock{{"com.code"}, {}, {}, true});
    dock->restartFails = true;
    store->applyProfile(profile(work), true);
    settle();
    store->confirmDockChange();
    settle();
    ASSERT_TRUE(store->banner());
    EXPECT_EQ(store->banner()->message, "The Dock did not restart. Your Dock is as it was.");
    EXPECT_EQ(dock->snapshot, original);
    EXPECT_FALSE(store->profileDockUndo());
    // The backup of the user's own Dock was written before the refused change and stays.
    const std::string saved = fileText(backup());
    EXPECT_NE(saved.find("\"snapshot\""), std::string::npos);

    // An undo whose write fails still tells the caller to undo the layout.
    dock->restartFails = false;
    const ids::Uuid other = addProfile("Other", ProfileDock{{"com.notes"}, {}, {}, true});
    auto withLayout = profile(other);
    withLayout.configuration = withGap(withLayout.configuration, 30);
    store->applyProfile(withLayout, false);
    settle();
    ASSERT_TRUE(store->profileDockUndo());
    EXPECT_TRUE(store->profileDockUndo()->layoutChanged);
    dock->writeFails = true;
    EXPECT_EQ(run(store->takeProfileDockUndo()), std::optional(ProfileDockUndoResult::layoutOnly));
    EXPECT_EQ(fileText(backup()), saved);
}

TEST_F(ProfileDocks, UnreadableBackupCountsAsOneAndThenAsksAgain) {
    std::filesystem::create_directories(folder);
    std::ofstream(backup()) << "{damaged";
    const ids::Uuid work = addProfile("Work", ProfileDock{{"com.code"}, {}, {}, true});
    store->applyProfile(profile(work), false);
    settle();
    ASSERT_TRUE(store->banner());
    EXPECT_EQ(store->banner()->message,
              "The saved copy of your original Dock could not be read. It was set aside, and your Dock was not changed.");
    EXPECT_EQ(dock->writes, 0);
    store->applyProfile(profile(work), true);
    settle();
    EXPECT_TRUE(store->dockConfirmation());
}

TEST_F(ProfileDocks, OriginalDockAndJobOrder) {
    const ids::Uuid work = addProfile("Work", ProfileDock{{"com.code"}, {}, {}, true});
    store->applyProfile(profile(work), true);
    settle();
    store->confirmDockChange();
    // Queued right behind: runs after the change, never beside it.
    store->restoreOriginalDock();
    settle();
    EXPECT_EQ(dock->snapshot.apps, original.apps);
    EXPECT_EQ(store->notice(), "Your original Dock is back.");
    ASSERT_TRUE(store->profileDockUndo());  // undo brings the profile's Dock back
    EXPECT_EQ(store->profileDockUndo()->previous.appIdentifiers(), std::vector<std::string>{"com.code"});
    EXPECT_TRUE(store->canUndo());

    store->restoreOriginalDock();  // already the original: no undo step
    settle();
    EXPECT_FALSE(store->profileDockUndo());
}

TEST_F(ProfileDocks, EditingAProfilesDockKeepsItValid) {
    const ids::Uuid work = addProfile("Work");
    std::vector<std::string> many;
    for (int i = 0; i < 58; ++i) many.push_back("com.app" + std::to_string(i));
    store->addDockApps(work, many);
    store->addDockApps(work, {"com.app1", "not an id", "com.x", "com.y", "com.z"});
    EXPECT_EQ(profile(work).dock->apps.size(), 60u);
    EXPECT_EQ(profile(work).dock->apps.back(), "com.y");
    EXPECT_TRUE(profile(work).dock->validated());

    // The current Dock with a spacer, a tile of no application and a size out of range.
    dock->snapshot.apps->push_back(*DockTile::fromPlist(korvix::json::Object::from_members(
        {{"tile-data", korvix::json::Object::from_members({{"bundle-identifier", "bad id/.."}})}})));
    dock->snapshot.tileSize = 400;
    store->useCurrentDock(work);
    settle();
    EXPECT_EQ(profile(work).dock->apps, (std::vector<std::string>{"com.mail", "com.notes"}));
    EXPECT_EQ(profile(work).dock->tileSize, 128);
    EXPECT_TRUE(profile(work).dock->validated());

    store->removeDock(work);
    EXPECT_FALSE(profile(work).dock);
}

EngineState verticalState(bool paused = false) {
    EngineState s = engine_link::testing::running({engine_link::testing::window(1)});
    engine_link::EngineState::Display main;
    main.id = 1;
    main.enabled = true;
    main.axis = "vertical";
    s.displays = {main};
    s.paused = paused;
    return s;
}

TEST_F(ProfileDocks, VerticalStripMovesTheDockLeftAndBack) {
    store->apply(verticalState());
    settle();
    EXPECT_EQ(dock->snapshot.orientation, DockEdge::left);
    EXPECT_TRUE(std::filesystem::exists(folder / "dock-orientation.json"));
    const int restarts = dock->restarts;
    store->apply(verticalState());  // the same decision queues nothing
    settle();
    EXPECT_EQ(dock->restarts, restarts);

    store->apply(verticalState(true));  // paused: left alone
    settle();
    EXPECT_EQ(dock->snapshot.orientation, DockEdge::left);

    store->apply(std::nullopt);  // the engine gone: back where it was
    settle();
    EXPECT_FALSE(dock->snapshot.orientation);
    EXPECT_FALSE(std::filesystem::exists(folder / "dock-orientation.json"));

    store->apply(verticalState());
    settle();
    store->setMoveDockInVerticalMode(false);
    settle();
    EXPECT_FALSE(dock->snapshot.orientation);
}

TEST_F(ProfileDocks, QuitPutsTheDockBackWithinItsLimit) {
    store->apply(verticalState());
    settle();
    ASSERT_EQ(dock->snapshot.orientation, DockEdge::left);
    run(store->shutdown());
    EXPECT_FALSE(dock->snapshot.orientation);
    EXPECT_FALSE(std::filesystem::exists(folder / "dock-orientation.json"));
}

}  // namespace
}  // namespace korvix_app::store::testing
