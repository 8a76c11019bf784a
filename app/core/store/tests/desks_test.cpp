// Desks in the store, in virtual time: consent before applications are
// opened or quit, the run that opens applications and waits for their
// windows, the arrangement sent to the engine, capture and editing, and the
// last desk recorded and put back after a restart.

#include <fstream>
#include <sstream>

#include "app/core/desks/last_desk.h"
#include "app/core/store/tests/profiles_fixture.h"

namespace korvix_app::store::testing {
namespace {

using desks::DeskColumn;
using desks::DeskDisplay;
using desks::DeskLayout;
using desks::DeskSlot;
using desks::WorkDesk;
using engine_link::testing::window;


// Replaces the whole display list with one enabled display. Its id, 1, is the value that comes
// back as displayId in the arrangement the first test compares, so changing it here changes that
// expected text.
EngineState withDisplay(EngineState s) {
    engine_link::EngineState::Display main;
    main.id = 1;
    main.enabled = true;
    main.axis = "horizontal";
    s.displays = {main};
    return s;
}

// Mail's window and Notes' window side by side, Code to open, Music to quit.
WorkDesk workDesk() {
    WorkDesk desk;
    // Three slots in two columns. Only the first column has a width ratio; the stack leaves it
    // empty, and the arrangement then carries no sizeRatio for it. The order of slots in the
    // stack, Code before Notes, is the order of the window ids sent.
    desk.displays = {DeskDisplay{{DeskColumn{DeskLayout::single, 0.5, {DeskSlot{"com.mail", "Mail", std::nullopt}}},
                                  DeskColumn{DeskLayout::stack, std::nullopt,
                                             {DeskSlot{"com.code", "Code", std::nullopt},
                                              DeskSlot{"com.notes", "Notes", std::nullopt}}}}}};
    // Code has a slot as well, so a run that opens it has a window to wait for. Music has no slot,
    // so quitting it leaves the arrangement as it is.
    desk.launch = {"com.code"};
    desk.quit = {"com.music"};
    return desk;
}

// Starts each test with Mail, Notes and Music running and Code installed but closed. With
// workDesk() that leaves exactly one application to open and one to quit, and two of the three
// slots can be filled at once.
struct Desks : ProfilesFixture {
    void SetUp() override {
        installedApps = {"com.code", "com.mail", "com.notes", "com.music"};
        runningApps = {"com.mail", "com.notes", "com.music"};
        // Window 30 belongs to Code once it is opened. Tests that clear this map get an
        // application that opens without ever showing a window.
        windowsOnLaunch["com.code"] = {window(30, "Code", "com.code")};
        launchRunning(withDisplay(engine_link::testing::running({window(10, "Mail", "com.mail"),
                                                                 window(20, "Notes", "com.notes")})));
    }
    // Gives the arguments of the first arrange-desk call since the fixture started, not of the
    // latest one, and nothing if there was none. A test that expects a later arrangement therefore
    // has to check first that none was sent before.
    std::optional<json::Object> arranged() const {
        for (const auto& call : engine->calls)
            if (call.action == "arrange-desk") return call.args;
        return std::nullopt;
    }
};

TEST_F(Desks, QuittingAlwaysAsksAndTheRunOpensWaitsAndArranges) {
    WorkDesk desk = workDesk();
    // Consent to open applications is already stored, so the sheet expected below comes from the
    // quit list alone: com.music is on it and is running.
    desk.confirmed = true;
    const ids::Uuid work = addProfile("Work", std::nullopt, desk);
    store->applyProfile(profile(work), true);
    settle();
    // Stops the test here if there is no sheet, because the next line reads through the optional.
    ASSERT_TRUE(store->deskConfirmation());  // Music would be quit
    EXPECT_EQ(store->deskConfirmation()->plan.quit, std::vector<std::string>{"com.music"});
    EXPECT_TRUE(launched.empty());
    EXPECT_TRUE(terminated.empty());

    // An application started after the sheet was shown is not quit.
    store->updateSettings([&](settings::PersistedSettings& s) {
        // Changes the stored profile, not the plan on the sheet. By the time of the confirmation
        // com.late is both on the quit list and running, so only keeping to the plan the user saw
        // leaves it out of the terminated list.
        for (auto& p : s.profiles)
            if (p.id == work) p.desk->quit.push_back("com.late");
    });
    runningApps.insert("com.late");
    store->confirmDeskApply();
    // The progress holds the profile's name from the moment of the confirmation, before virtual
    // time moves, and is empty again when the run has ended.
    EXPECT_EQ(store->deskProgress(), "Work");
    settle(std::chrono::seconds(20));
    EXPECT_EQ(terminated, std::vector<std::string>{"com.music"});
    EXPECT_EQ(launched, std::vector<std::string>{"com.code"});
    EXPECT_TRUE(profile(work).desk->confirmed);
    const auto args = arranged();
    ASSERT_TRUE(args);
    // Each slot has become a window id: com.mail is 10, com.code is 30, com.notes is 20. This
    // compares text, so the order of keys and the spacing count as well as the values.
    EXPECT_EQ(json::to_compact(json::Value(*args)),
              R"({"displays":[{"columns":[{"layout":"single","sizeRatio":0.5,"windows":[10]},)"
              R"({"layout":"stack","windows":[30,20]}],"displayId":1}]})");
    EXPECT_FALSE(store->deskProgress());
    EXPECT_EQ(shown<notices::ChangeHUDEvent::Desk>(), 1u);
    // Three of three slots were filled and no application is missing. The run reports once, at its
    // end, which is why the count above is 1.
    EXPECT_EQ(std::get<notices::ChangeHUDEvent::Desk>(notices->shown.back().kind),
              (notices::ChangeHUDEvent::Desk{3, 3, {}}));
}

TEST_F(Desks, RunsNotStartedByHandNeverQuitAndOpenOnlyOnceConfirmed) {
    const ids::Uuid work = addProfile("Work", std::nullopt, workDesk());
    // The second argument is false for a run not started by hand. Such a run shows no sheet; since
    // this desk is not confirmed either, it opens nothing and leaves the notice checked next.
    store->applyProfile(profile(work), false);
    EXPECT_EQ(store->notice(), "Apply this profile from Profiles once to confirm opening its apps.");
    settle(std::chrono::seconds(20));
    EXPECT_TRUE(launched.empty());
    EXPECT_TRUE(terminated.empty());
    EXPECT_EQ(engine->count("status"), 1u);  // nothing opened: asked once
    // Mail and Notes have windows and Code was not opened, so two of three slots are filled and
    // the slot's name, not its bundle id, is listed as missing.
    EXPECT_EQ(std::get<notices::ChangeHUDEvent::Desk>(notices->shown.back().kind),
              (notices::ChangeHUDEvent::Desk{2, 3, {"Code"}}));

    // Cancelling the sheet runs nothing and confirms nothing.
    store->applyProfile(profile(work), true);
    // The sheet is there right after the call, without settling. Tests that expect no sheet can
    // rely on the same and check at once.
    ASSERT_TRUE(store->deskConfirmation());
    store->cancelDeskApply();
    settle(std::chrono::seconds(20));
    EXPECT_TRUE(launched.empty());
    EXPECT_FALSE(profile(work).desk->confirmed);
}

TEST_F(Desks, NothingHappensForDesksThatDoNotApplyOrWhilePaused) {
    WorkDesk off = workDesk();
    // The columns and both application lists stay filled, so the flag alone has to hold the desk
    // back. The second desk is the opposite case: default settings with nothing in it.
    off.applies = false;
    const ids::Uuid a = addProfile("Off", std::nullopt, off);
    const ids::Uuid b = addProfile("Empty", std::nullopt, WorkDesk{});
    store->applyProfile(profile(a), true);
    store->applyProfile(profile(b), true);
    settle(std::chrono::seconds(5));
    EXPECT_FALSE(store->deskConfirmation());
    EXPECT_FALSE(arranged());

    // Copies the state the engine holds and changes only the pause, so that nothing else can
    // explain the missing sheet. The desk applied below would ask for consent if management were
    // running.
    EngineState paused = engine->held;
    paused.paused = true;
    store->apply(paused);
    const ids::Uuid c = addProfile("Work", std::nullopt, workDesk());
    store->applyProfile(profile(c), true);
    EXPECT_FALSE(store->deskConfirmation());
}

TEST_F(Desks, AConfirmationAfterManagementStoppedRunsNothingAndSaysWhy) {
    const ids::Uuid work = addProfile("Work", std::nullopt, workDesk());
    store->applyProfile(profile(work), true);
    ASSERT_TRUE(store->deskConfirmation());
    // The sheet was opened while management was on and is still showing when it goes off. The
    // confirmation has to look at the engine's state again instead of relying on the check made
    // when the sheet appeared.
    run(store->pauseAndRestore());
    store->confirmDeskApply();
    settle(std::chrono::seconds(20));
    EXPECT_FALSE(store->deskConfirmation());
    EXPECT_TRUE(terminated.empty());
    EXPECT_TRUE(launched.empty());
    EXPECT_EQ(store->notice(), "Korvix is off, so the desk was not arranged. Turn Korvix on, then apply the profile again.");
    // Consent is stored with a run that goes ahead, not with the click. If it were stored here, a
    // later run not started by hand could open applications although this one did nothing.
    EXPECT_FALSE(profile(work).desk->confirmed) << "nothing was done with the consent";
}

TEST_F(Desks, AConfirmationOfADeskSwitchedOffMeanwhileRunsNothing) {
    const ids::Uuid work = addProfile("Work", std::nullopt, workDesk());
    store->applyProfile(profile(work), true);
    ASSERT_TRUE(store->deskConfirmation());
    // The user turns the desk off in the Profiles pane while the sheet shows.
    store->updateSettings([&](settings::PersistedSettings& s) {
        for (auto& p : s.profiles)
            if (p.id == work) p.desk->applies = false;
    });
    // The plan on the sheet still names com.music and com.code, but the stored desk decides
    // whether a run happens at all. The first test shows the other half of the rule: the plan
    // limits what such a run may quit.
    store->confirmDeskApply();
    settle(std::chrono::seconds(20));
    EXPECT_FALSE(store->deskConfirmation());
    EXPECT_TRUE(terminated.empty());
    EXPECT_TRUE(launched.empty());
    EXPECT_FALSE(arranged());
    EXPECT_FALSE(profile(work).desk->confirmed);
}

TEST_F(Desks, ANewRunCancelsTheOldOneAndAStoppedEngineEndsIt) {
    WorkDesk slow = workDesk();
    // With nothing to quit and consent already given, no sheet appears and the run starts as soon
    // as the profile is applied.
    slow.quit.clear();
    slow.confirmed = true;
    windowsOnLaunch.clear();  // Code never shows a window: the run keeps asking
    const ids::Uuid work = addProfile("Work", std::nullopt, slow);
    store->applyProfile(profile(work), true);
    settle(std::chrono::seconds(3));
    // More than two status requests within three seconds show that the run is waiting for Code's
    // window, so turning management off below really interrupts something.
    EXPECT_GT(engine->count("status"), 2u);
    run(store->pauseAndRestore());  // management turned off: the run stops without arranging
    settle(std::chrono::seconds(20));
    EXPECT_FALSE(arranged());
    // An upper bound on the total, not an exact count. It leaves room for the requests made before
    // the pause and fails if the run goes on asking through the twenty seconds after it.
    EXPECT_LE(engine->count("status"), 8u);
}

TEST_F(Desks, TitleSlotsReadTitlesEveryAttempt) {
    WorkDesk titled;
    titled.displays = {DeskDisplay{{DeskColumn{DeskLayout::single, std::nullopt,
                                               {DeskSlot{"com.mail", "Mail", std::string("Inbox")}}}}}};
    // Titles are keyed by window id, so this is the title of Mail's window. The application fits
    // the slot but the title does not, which is enough to leave the slot empty.
    titles[10] = "Drafts";
    const ids::Uuid work = addProfile("Mail", std::nullopt, titled);
    store->applyProfile(profile(work), false);
    settle(std::chrono::seconds(5));
    // No application has to open, so there is one attempt and one reading of the titles.
    EXPECT_EQ(titleReadings, 1);
    EXPECT_FALSE(arranged());  // no window matches: nothing sent
    // No slot of one is filled, and Mail is listed as missing although it is running: the list
    // names slots without a window, not closed applications.
    EXPECT_EQ(std::get<notices::ChangeHUDEvent::Desk>(notices->shown.back().kind),
              (notices::ChangeHUDEvent::Desk{0, 1, {"Mail"}}));

    // The slot asks for "Inbox" while the title has full-width letters and more text after them.
    // It still matches, so the comparison ignores character width and accepts a longer title. The
    // new title is also proof that titles are read again for a new run.
    titles[10] = "Ｉｎｂｏｘ – Work";
    store->applyProfile(profile(work), false);
    settle(std::chrono::seconds(5));
    EXPECT_TRUE(arranged());
}

TEST_F(Desks, CaptureAndEditing) {
    const ids::Uuid work = addProfile("Work");
    store->beginDeskCapture(work);
    ASSERT_TRUE(store->deskCapture());
    EXPECT_FALSE(store->deskCapture()->replacing);
    // False leaves the launch list empty; true, further down, fills it with the applications whose
    // windows were captured. Both captures see windows 10 and 20 and so give two slots.
    store->confirmDeskCapture(false);
    ASSERT_TRUE(profile(work).desk);
    EXPECT_EQ(profile(work).desk->slotCount(), 2u);
    EXPECT_TRUE(profile(work).desk->launch.empty());

    // Only one com.music is left of these three entries: the repeated one is dropped and the one
    // with a space is refused.
    store->addDeskApps(work, profiles::DeskAppList::quit, {"com.music", "com.music", "has space"});
    store->beginDeskCapture(work);
    EXPECT_TRUE(store->deskCapture()->replacing);
    store->confirmDeskCapture(true);
    // Music is running too, but has no window to capture and so does not get on the list.
    EXPECT_EQ(profile(work).desk->launch, (std::vector<std::string>{"com.mail", "com.notes"}));
    EXPECT_EQ(profile(work).desk->quit, std::vector<std::string>{"com.music"});  // survives a new capture
    // Capturing a launch list is not consent to open those applications, so the desk must still be
    // confirmed.
    EXPECT_FALSE(profile(work).desk->confirmed);

    store->setDeskSlotTitle(work, 0, 0, 0, std::string(310, 't'));
    // A title of 310 characters is cut to 300. One made of spaces only, set next, removes the
    // title instead of storing an empty one that the slot would have to match.
    EXPECT_EQ(profile(work).desk->displays[0].columns[0].slots[0].title->size(), 300u);
    store->setDeskSlotTitle(work, 0, 0, 0, std::string("   "));
    EXPECT_FALSE(profile(work).desk->displays[0].columns[0].slots[0].title);
    // There is no display 5, so the call must change nothing and must not reach past the end of
    // the list.
    store->setDeskSlotTitle(work, 5, 0, 0, std::string("ignored"));

    titles[20] = "Shopping list";
    EXPECT_EQ(run(store->currentDeskSlotTitle(work, 0, 1, 0)), std::optional<std::optional<std::string>>("Shopping list"));
    // Column 9 does not exist. The answer is a filled outer optional around an empty inner one;
    // std::in_place is needed to write that, because a plain std::nullopt would make the outer one
    // empty, which is a different value.
    EXPECT_EQ(run(store->currentDeskSlotTitle(work, 0, 9, 0)), std::optional<std::optional<std::string>>(std::in_place, std::nullopt));

    store->removeDeskApp(work, profiles::DeskAppList::quit, "com.music");
    EXPECT_TRUE(profile(work).desk->quit.empty());
    store->removeDesk(work);
    EXPECT_FALSE(profile(work).desk);
}

TEST_F(Desks, LastDeskIsRecordedOnceAndNotWhilePaused) {
    const auto file = folder / "last-desk.json";
    store->apply(engine->held);
    advance(std::chrono::seconds(3));
    ASSERT_TRUE(std::filesystem::exists(file));
    // The text is kept for comparison because a record holds its time beside the desk. Writing the
    // same windows again later would change the text even though the desk is equal.
    const std::string first = fileText(file);
    const auto record = desks::LastDesk::decode(first);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->desk.slotCount(), 2u);
    EXPECT_TRUE(record->desk.launch.empty());

    // The same windows again and again: no new write.
    for (int i = 0; i < 5; ++i) {
        EngineState same = engine->held;
        // Revisions 100 to 104 make each state newer than the last while the windows stay the
        // same, so a write triggered by the revision alone would show.
        same.revision = 100 + i;
        store->apply(same);
    }
    advance(std::chrono::seconds(3));
    EXPECT_EQ(fileText(file), first);

    EngineState paused = engine->held;
    paused.paused = true;
    paused.revision = 200;
    // Removes Notes' window, so the desk differs from the recorded one and only the pause can
    // prevent a write.
    paused.windows.pop_back();
    store->apply(paused);
    advance(std::chrono::seconds(3));
    EXPECT_EQ(fileText(file), first);
}

struct LastDeskReplay : ProfilesFixture {
    std::filesystem::path file() const { return folder / "last-desk.json"; }
    void recordBeforeBoot(const WorkDesk& desk) {
        std::filesystem::create_directories(folder);
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before a store reads it. The record is one hour old and the boot below five
        // minutes old; a record older than the boot is what makes the store replay it.
        std::ofstream(file(), std::ios::binary)
            << *desks::LastDesk{desk, scheduler.wallNow() - std::chrono::hours(1)}.encoded();
        bootedAt = scheduler.wallNow() - std::chrono::minutes(5);
    }
    WorkDesk mailAndNotes() const {
        WorkDesk desk;
        desk.displays = {DeskDisplay{{DeskColumn{DeskLayout::single, std::nullopt, {DeskSlot{"com.notes", "Notes", {}}}},
                                      DeskColumn{DeskLayout::single, std::nullopt, {DeskSlot{"com.mail", "Mail", {}}}}}}};
        return desk;
    }
};

TEST_F(LastDeskReplay, AfterARestartTheWindowsGoBackAsTheirApplicationsOpen) {
    recordBeforeBoot(mailAndNotes());
    const std::string recorded = fileText(file());
    launchRunning(withDisplay(engine_link::testing::running({window(10, "Mail", "com.mail")})));
    // Only Mail is open and the record also needs Notes, so the replay waits. Recording is held
    // meanwhile; otherwise a desk with Mail alone would replace the one still to be put back.
    EXPECT_TRUE(store->lastDeskHolding());
    advance(std::chrono::seconds(5));
    EXPECT_EQ(fileText(file()), recorded);  // kept while the replay waits
    EXPECT_EQ(engine->count("arrange-desk"), 0u);

    EngineState both = engine->held;
    both.windows.push_back(window(20, "Notes", "com.notes"));
    // The new window also gets a column of its own, so the state has a group for each of its
    // windows.
    both.groups->push_back(engine_link::testing::column("g20", {20}, 600));
    engine->change(both);
    advance(std::chrono::seconds(2));
    ASSERT_EQ(engine->count("arrange-desk"), 1u);
    EXPECT_FALSE(store->lastDeskHolding());
    advance(std::chrono::seconds(10));
    EXPECT_EQ(engine->count("arrange-desk"), 1u);  // once only
}

TEST_F(LastDeskReplay, ALayoutChangeOrNinetyTriesEndTheReplay) {
    recordBeforeBoot(mailAndNotes());
    launchRunning(withDisplay(engine_link::testing::running({window(10, "Mail", "com.mail")})));
    advance(std::chrono::seconds(3));
    EngineState moved = engine->held;
    // No window opens or closes here. The higher undo count alone tells the store that the layout
    // was changed, and the replay gives way without sending anything.
    moved.undoCount += 1;
    engine->change(moved);
    advance(std::chrono::seconds(2));
    EXPECT_FALSE(store->lastDeskHolding());
    EXPECT_EQ(engine->count("arrange-desk"), 0u);
}

TEST_F(LastDeskReplay, GivesUpAfterNinetyAttempts) {
    recordBeforeBoot(mailAndNotes());
    launchRunning(withDisplay(engine_link::testing::running({window(10, "Mail", "com.mail")})));
    // The attempts come about once a second: after 88 seconds the replay is still waiting, and
    // after 91 the ninetieth try is past and it has ended.
    advance(std::chrono::seconds(88));
    EXPECT_TRUE(store->lastDeskHolding());
    advance(std::chrono::seconds(3));
    EXPECT_FALSE(store->lastDeskHolding());
    EXPECT_EQ(engine->count("arrange-desk"), 0u);
}

TEST_F(LastDeskReplay, NoReplayWithoutARestart) {
    // Recorded after the boot: only the application restarted.
    std::filesystem::create_directories(folder);
    // The time of this record is now and the boot is an hour back, so the Mac did not restart
    // since it was written and there is nothing to replay.
    std::ofstream(file(), std::ios::binary) << *desks::LastDesk{mailAndNotes(), scheduler.wallNow()}.encoded();
    bootedAt = scheduler.wallNow() - std::chrono::hours(1);
    launchRunning(withDisplay(engine_link::testing::running({window(10, "Mail", "com.mail")})));
    EXPECT_FALSE(store->lastDeskHolding());
    advance(std::chrono::seconds(3));
    // The file held two slots and now holds one, for Mail, the only window open. With no replay
    // waiting, the current desk replaces the record.
    EXPECT_EQ(desks::LastDesk::decode(fileText(file()))->desk.slotCount(), 1u);  // recording goes on
}

TEST_F(LastDeskReplay, TheRecordIsReadOnTheFileQueue) {
    // A separate scheduler for file work that moves only when the test runs it. That makes it
    // visible which queue reads the record and what waits for it.
    files = std::make_shared<runtime::ManualScheduler>();
    recordBeforeBoot(mailAndNotes());
    engine->held = withDisplay(engine_link::testing::running({window(10, "Mail", "com.mail")}));
    writeSettings(onboarded());
    makeStore();
    // Spawned, not run to its end, because the launch has to be seen halfway. This is also why the
    // setup is written out here instead of using launchRunning.
    auto launch = runtime::spawn(scheduler, store->launch());
    scheduler.runUntilIdle();
    EXPECT_FALSE(store->lastDeskHolding()) << "the main executor does not read it";
    EXPECT_FALSE(launch.done()) << "the engine starts after the record is in";
    // Both queues are needed, in this order: the file queue reads the record, then the main one
    // takes the result and finishes the launch.
    files->runUntilIdle();
    scheduler.runUntilIdle();
    EXPECT_TRUE(store->lastDeskHolding());
    EXPECT_TRUE(launch.done());
}

TEST_F(LastDeskReplay, TheRecordSurvivesAQuitWhileItWaits) {
    recordBeforeBoot(mailAndNotes());
    const std::string recorded = fileText(file());
    launchRunning(withDisplay(engine_link::testing::running({window(10, "Mail", "com.mail")})));
    ASSERT_TRUE(store->lastDeskHolding());
    // Quitting must not record the windows open now. Mail alone would overwrite the desk, and
    // Notes' place would be lost for the next start.
    run(store->shutdown());
    EXPECT_EQ(fileText(file()), recorded);
}

}  // namespace
}  // namespace korvix_app::store::testing
