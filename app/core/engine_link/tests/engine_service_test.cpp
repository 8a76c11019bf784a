/*
 * Drives EngineService from launch to shutdown against a fake platform and a clock moved by hand,
 * so every wait can be stepped exactly. A test spawns a service task on the scheduler, plays the
 * engine's part by making the socket, choosing the answers or ending a fake child, then advances
 * time and reads what the platform recorded. Files are real and live in a scratch folder, so
 * configuration, log and socket are checked on disk. The closing tests cover how EnginePlaces
 * derives its paths and the patience factor from the user's environment.
 */
#include "app/core/engine_link/engine_service.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "app/core/engine_link/tests/fake_engine_platform.h"
#include "app/core/runtime/manual_scheduler.h"
#include "base/testing/scratch_folder.h"

namespace korvix_app::engine_link {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using korvix::testing::file_text;
using korvix::testing::mode_of;
using korvix::testing::put_file;
using korvix::testing::ScratchFolder;
using runtime::spawn;
using testing::Answer;
using testing::FakeEnginePlatform;
using testing::minimalStateText;

// The keys are set out of order on purpose of no test: the expected texts below list
// enabledDisplays, gap, schemaVersion, so they hold only while the writer sorts keys.
json::Object documentFor(const std::vector<std::uint32_t>& displays) {
    json::Array ids;
    for (auto id : displays) ids.emplace_back(id);
    json::Object document;
    document.set("schemaVersion", json::Value(2));
    document.set("gap", json::Value(12));
    document.set("enabledDisplays", json::Value(std::move(ids)));
    return document;
}

// Members are built in the order they are declared: places needs scratch, and service needs the
// scheduler, the platform and places. Moving one of them up would hand the others something not
// yet constructed. One scheduler fills both scheduler arguments of make, so a single advanceBy
// moves all of the service's work.
struct EngineServiceTest : ::testing::Test {
    ScratchFolder scratch;
    runtime::ManualScheduler scheduler;
    std::shared_ptr<FakeEnginePlatform> platform = std::make_shared<FakeEnginePlatform>(scheduler);
    EnginePlaces places{scratch / "data", scratch / "run" / "korvix-1.sock", scratch / "logs" / "engine.log",
                        scratch / "bin" / "korvix-engine"};
    std::shared_ptr<EngineService> service = EngineService::make(scheduler, scheduler, platform, places);
    ConfigurationDocument configuration = documentFor;
    std::vector<std::int32_t> exits;

    // Only the socket's folder is made here, because mknod needs it. The data folder is left to
    // the service, which lets the launch test check that it is created with mode 0700.
    EngineServiceTest() {
        fs::create_directories(scratch / "run");
        service->setExitHandler([this](std::int32_t status) { exits.push_back(status); });
    }

    // mknod leaves a socket node with nobody listening. That is enough, because the service looks
    // for the name on disk while the exchanges themselves go through the fake platform. The call
    // fails if the name is already taken.
    void socketAppears() { ASSERT_EQ(::mknod(places.socket.c_str(), S_IFSOCK | 0600, 0), 0); }
    // symlink_status reports a missing path as not_found instead of throwing, and it does not
    // follow a link at the name.
    bool socketExists() const { return fs::symlink_status(places.socket).type() != fs::file_type::not_found; }
    fs::path configurationFile() const { return places.directory / "engine-config.json"; }

    // Starts an engine that makes its socket at once and answers.
    void startEngine() {
        // After the first run the service is waiting for the socket, so the socket is made only
        // now; one made earlier could be cleared away as stale. The check before it avoids a
        // failing mknod on an existing name, and one waitStep brings the service to its next look.
        auto start = spawn(scheduler, service->start(configuration));
        scheduler.runUntilIdle();
        if (!socketExists()) socketAppears();
        scheduler.advanceBy(EngineService::waitStep);
        ASSERT_TRUE(start.done());
        ASSERT_TRUE(start.result()->ok()) << start.result()->error().errorDescription();
    }

    // Runs only what is due now and never moves the clock. A task that waits on a timer needs its
    // advanceBy before this call, since the result is dereferenced whether or not the expectation
    // on finished() held.
    template <class T>
    T outcomeOf(runtime::TaskHandle<T>& handle) {
        scheduler.runUntilIdle();
        EXPECT_TRUE(handle.finished());
        return *handle.result();
    }
};

TEST_F(EngineServiceTest, LaunchWritesTheConfigurationStartsTheEngineAndWaitsUntilItAnswers) {
    const auto begin = scheduler.now();
    auto start = spawn(scheduler, service->start(configuration));
    scheduler.runUntilIdle();
    ASSERT_EQ(platform->launches.size(), 1u);
    EXPECT_EQ(platform->launches[0], (std::vector<std::string>{"run", "--socket", places.socket.string(), "--config",
                                                               configurationFile().string()}));
    // The file is written indented and with a final newline, unlike the compact copy that the
    // validator gets. The displays 1 and 2 come from the platform at the time of the start.
    EXPECT_EQ(file_text(configurationFile()),
              "{\n  \"enabledDisplays\": [\n    1,\n    2\n  ],\n  \"gap\": 12,\n  \"schemaVersion\": 2\n}\n");
    EXPECT_EQ(mode_of(places.directory), 0700u);
    EXPECT_GE(platform->standardOutputs[0], 0) << "the engine writes into its log";
    EXPECT_TRUE(platform->exchanges.empty()) << "nothing is asked before the socket exists";

    // The socket appears between two checks: it is missing at 200 ms, made at 250 ms and first
    // seen at 300 ms. The clock ends at 350 ms, so the recorded 300 ms shows that the service
    // polls in fixed steps and does not react to the file at once.
    scheduler.advanceBy(250ms);
    socketAppears();
    scheduler.advanceBy(100ms);
    ASSERT_TRUE(start.done());
    const StateResult ready = *start.result();
    ASSERT_TRUE(ready.ok());
    ASSERT_TRUE(ready->has_value());
    EXPECT_TRUE((*ready)->running);
    EXPECT_EQ(platform->actions(), (std::vector<std::string>{"status"}));
    EXPECT_EQ(platform->exchanges[0].at - begin, 300ms) << "checked in steps of 100 ms";
    EXPECT_NE(file_text(places.log).find("--- starting engine 2024-01-01 00:00:00 +0000 ---\n"), std::string::npos);
    EXPECT_TRUE(exits.empty());
}

// Both rounds use the same service, so the second also shows that a failed start leaves it ready
// for another. Status 77 is told apart as a missing permission, while status 1 gets the general
// startup message.
TEST_F(EngineServiceTest, ChildEndingDuringStartupSaysWhyAndStillReachesTheExitHandler) {
    struct Case {
        std::int32_t status;
        EngineFailure failure;
    };
    const Case cases[] = {
        {77, EngineFailure::permissionDenied()},
        {1, EngineFailure::rejected("The window engine stopped during startup. Check Accessibility access and the "
                                    "engine configuration.")},
    };
    for (const Case& c : cases) {
        exits.clear();
        auto start = spawn(scheduler, service->start(configuration));
        scheduler.runUntilIdle();
        // The child ends before a socket exists, so the wait has to notice the end itself; the
        // next check, 100 ms later, is enough and the eight seconds are not used up. back() picks
        // this round's child, as the list keeps the earlier one.
        platform->children.back()->end(c.status);
        scheduler.advanceBy(100ms);
        const StateResult failed = outcomeOf(start);
        ASSERT_FALSE(failed.ok());
        EXPECT_EQ(*failed.error().failure(), c.failure);
        EXPECT_EQ(exits, std::vector<std::int32_t>{c.status});
        EXPECT_EQ(service->child(), nullptr);
        EXPECT_NE(file_text(places.log).find("--- engine exited with status " + std::to_string(c.status) + " ---"),
                  std::string::npos);
    }
}

TEST_F(EngineServiceTest, EngineThatNeverAnswersIsStoppedAfterEightSecondsAndKilledIfItHangs) {
    platform->onLaunch = [](testing::FakeChild& child) { child.ignoresTerminate = true; };
    socketAppears();
    platform->answer = [](const testing::ExchangeRecord&) { return Answer::silence(); };
    const auto begin = scheduler.now();
    auto start = spawn(scheduler, service->start(configuration));
    // The readiness wait gives up at 8 s and sends SIGTERM. This child ignores it, so SIGKILL
    // follows at 9 s, and only then does the start report its time-out.
    scheduler.advanceBy(8s);
    auto& child = *platform->children.at(0);
    EXPECT_EQ(child.signals, std::vector<int>{SIGTERM});
    scheduler.advanceBy(1s);
    EXPECT_EQ(child.signals, (std::vector<int>{SIGTERM, SIGKILL}));
    const StateResult failed = outcomeOf(start);
    EXPECT_EQ(*failed.error().failure(), EngineFailure::timedOut());
    EXPECT_EQ(service->child(), nullptr) << "a hung engine is not kept for the next start";
    // The status handed on is the number of the killing signal. A start that fails still tells the
    // exit handler, whereas a shutdown that was asked for does not.
    EXPECT_EQ(exits, std::vector<std::int32_t>{SIGKILL});
    // Each status probe of the readiness wait ends within what is left of it.
    for (const auto& probe : platform->exchanges) EXPECT_LE(probe.at + probe.timeout, begin + 9s);
}

TEST_F(EngineServiceTest, PatienceStretchesEveryWaitForTheEngine) {
    places.patience = 4;
    // The service is made anew so that it works with the changed places.
    service = EngineService::make(scheduler, scheduler, platform, places);
    bool answers = false;
    platform->answer = [&](const testing::ExchangeRecord&) { return answers ? Answer::state() : Answer::silence(); };
    auto start = spawn(scheduler, service->start(configuration));
    scheduler.runUntilIdle();
    socketAppears();
    // With a patience of 4 the wait lasts 8 s times 4, or 32 s. At 20 s the engine is therefore
    // still given time, and answers that begin now are picked up within the next 10 s, at 30 s at
    // the latest.
    scheduler.advanceBy(20s);
    ASSERT_FALSE(platform->children.empty());
    EXPECT_TRUE(platform->children.at(0)->signals.empty()) << "still waited for past eight seconds";
    ASSERT_FALSE(platform->exchanges.empty()) << "and asked all along";
    answers = true;
    scheduler.advanceBy(10s);
    ASSERT_TRUE(outcomeOf(start).ok());

    // A request's own time-out, and the check of a configuration, as long again.
    const std::size_t before = platform->exchanges.size();
    // The factor applies to the caller's own time-out as well: 2 s becomes 8 s here, and the 8 s
    // limit of a validation becomes 32 s below.
    auto configured = spawn(scheduler, service->request("configure", {}, 2));
    scheduler.advanceBy(1s);
    ASSERT_EQ(platform->exchanges.size(), before + 1);
    EXPECT_EQ(platform->exchanges.back().timeout, 8s);
    EXPECT_TRUE(outcomeOf(configured).ok());
    auto checked = spawn(scheduler, service->validate(configuration));
    scheduler.advanceBy(1s);
    ASSERT_EQ(platform->toolLimits.size(), 1u);
    EXPECT_EQ(platform->toolLimits[0], std::chrono::milliseconds(32s));
    EXPECT_TRUE(checked.done());
}

// The refusal comes at once and launches nothing, and the first start carries on to success as if
// the second had not been tried.
TEST_F(EngineServiceTest, SecondStartWhileTheFirstWaitsIsRefused) {
    auto first = spawn(scheduler, service->start(configuration));
    scheduler.runUntilIdle();
    auto second = spawn(scheduler, service->start(configuration));
    const StateResult refused = outcomeOf(second);
    EXPECT_EQ(*refused.error().failure(), EngineFailure::notRunning());
    EXPECT_FALSE(first.done());
    EXPECT_EQ(platform->launches.size(), 1u);
    socketAppears();
    scheduler.advanceBy(100ms);
    EXPECT_TRUE(first.result()->ok());
}

TEST_F(EngineServiceTest, StartWithARunningEngineReconfiguresAndResumesIt) {
    startEngine();
    // The file from the first launch is removed so that a new write would show. The changed
    // display list shows that the document is built afresh for each start, since configure must
    // carry display 3.
    fs::remove(configurationFile());
    platform->displays = {3};
    platform->exchanges.clear();
    auto again = spawn(scheduler, service->start(configuration));
    const StateResult resumed = outcomeOf(again);
    ASSERT_TRUE(resumed.ok());
    EXPECT_EQ(platform->actions(), (std::vector<std::string>{"configure", "resume"}));
    EXPECT_EQ(platform->exchanges[0].args, json::Value(documentFor({3})));
    EXPECT_EQ(platform->launches.size(), 1u);
    EXPECT_FALSE(fs::exists(configurationFile())) << "reusing the engine writes no file";

    // A refused configuration is the start's failure; nothing is resumed.
    platform->answer = [](const testing::ExchangeRecord& r) {
        // Only configure is refused; resume would succeed if it were sent. Its absence from the
        // recorded actions therefore shows that the start stops at the refusal.
        return r.action == "configure" ? Answer::refusal("Invalid gap") : Answer::state();
    };
    platform->exchanges.clear();
    auto refused = spawn(scheduler, service->start(configuration));
    EXPECT_EQ(*outcomeOf(refused).error().failure(), EngineFailure::rejected("Invalid gap"));
    EXPECT_EQ(platform->actions(), std::vector<std::string>{"configure"});
}

TEST_F(EngineServiceTest, TwoStartsOfOneConfigurationWriteTheSameFile) {
    startEngine();
    const std::string first = file_text(configurationFile());
    // The engine has to be gone before the second start, or that start would reconfigure it and
    // write no file, leaving nothing new to compare.
    auto stop = spawn(scheduler, service->shutdown());
    scheduler.advanceBy(2s);
    ASSERT_TRUE(stop.done());
    startEngine();
    EXPECT_EQ(file_text(configurationFile()), first);
}

TEST_F(EngineServiceTest, StaleSocketWithoutAnEngineIsRemovedWithoutAsking) {
    // In the second round a process does hold the socket, but 4242 is not listed among the
    // engines. It is treated like nobody: no question, no signal, just a new socket to wait for.
    for (std::optional<pid_t> peer : {std::optional<pid_t>(), std::optional<pid_t>(4242)}) {
        platform->peer = peer;  // nobody, or a process that is not an engine
        socketAppears();
        platform->exchanges.clear();
        auto start = spawn(scheduler, service->start(configuration));
        scheduler.runUntilIdle();
        EXPECT_FALSE(socketExists());
        EXPECT_TRUE(platform->exchanges.empty());
        EXPECT_EQ(platform->launches.size(), 1u);
        // Ending the child finishes the start that is still waiting, so the next round begins
        // without one. Clearing the launches keeps the expected count at 1 in both rounds.
        platform->children.back()->end(0);
        scheduler.advanceBy(100ms);
        platform->launches.clear();
    }
}

// The engine behind the socket has parent 777, which is a live host, so it is not abandoned. The
// start must fail without touching anything: socket, engine and launches stay as they were, and
// isStarting() falls back to false so that a later try is possible.
TEST_F(EngineServiceTest, EngineOfAnotherLiveCopyIsLeftAlone) {
    socketAppears();
    platform->peer = 4242;
    platform->engines = {4242};
    platform->alive = {4242, 777};
    platform->parents = {{4242, 777}};
    platform->liveHosts = {777};
    auto start = spawn(scheduler, service->start(configuration));
    const StateResult refused = outcomeOf(start);
    EXPECT_EQ(*refused.error().failure(),
              EngineFailure::rejected("Another copy of Korvix is managing windows. Quit it first."));
    EXPECT_TRUE(socketExists());
    EXPECT_TRUE(platform->engineSignals.empty());
    EXPECT_TRUE(platform->launches.empty());
    EXPECT_TRUE(platform->exchanges.empty());
    EXPECT_FALSE(service->isStarting());
}

TEST_F(EngineServiceTest, AbandonedEngineIsAskedToRestoreThenTerminatedAndKilledWhenItHangs) {
    // An engine of ours crashed: its log stays open and receives the takeover line.
    startEngine();
    platform->children.at(0)->end(1);
    scheduler.runUntilIdle();
    exits.clear();

    // The socket left by the first engine now belongs to 4242, whose parent is 1. That makes it
    // abandoned, so it may be taken over, in contrast to the engine of a live host.
    platform->peer = 4242;
    platform->engines = {4242};
    platform->alive = {4242};
    platform->ignoringTerminate = {4242};
    platform->parents = {{4242, 1}};
    platform->exchanges.clear();
    platform->answer = [](const testing::ExchangeRecord& r) {
        return r.action == "restore" ? Answer::refusal("Window management is paused") : Answer::state();
    };
    auto start = spawn(scheduler, service->start(configuration));
    scheduler.runUntilIdle();
    EXPECT_EQ(platform->actions(), std::vector<std::string>{"restore"}) << "a refused restore does not stop the takeover";
    EXPECT_EQ(platform->exchanges[0].timeout, 2s);
    EXPECT_EQ(platform->engineSignals, (std::vector<std::pair<pid_t, int>>{{4242, SIGTERM}}));
    // A foreign engine gets two seconds after SIGTERM: nothing more at 1.9 s, SIGKILL at 2.0 s.
    // The new engine is launched only after that, which makes two launches with the one that
    // crashed.
    scheduler.advanceBy(1900ms);
    EXPECT_EQ(platform->engineSignals.size(), 1u);
    scheduler.advanceBy(100ms);
    EXPECT_EQ(platform->engineSignals.back(), (std::pair<pid_t, int>{4242, SIGKILL}));
    EXPECT_EQ(platform->launches.size(), 2u);
    EXPECT_NE(file_text(places.log).find("Taking over stale engine 4242\n"), std::string::npos);
    // The old socket was removed; the new engine has not made its own yet.
    EXPECT_FALSE(socketExists());
    socketAppears();
    scheduler.advanceBy(100ms);
    EXPECT_TRUE(start.result()->ok());
}

TEST_F(EngineServiceTest, RequestsNeedARunningChildAndWaitTheirOwnTimeOut) {
    auto early = spawn(scheduler, service->request("status", {}, 2));
    EXPECT_EQ(*outcomeOf(early).error().failure(), EngineFailure::notRunning());

    startEngine();
    platform->exchanges.clear();
    auto command = spawn(scheduler, service->request("stack", {}, 2));
    EXPECT_TRUE(outcomeOf(command).ok());
    // The exchange must outlast the engine's own wait, so 4 s are added to its whole seconds: 8000
    // ms gives 8 + 4 = 12 s, and 999 ms gives 0 + 4 = 4 s.
    auto poll = spawn(scheduler, service->waitStatus(7, 8000));
    EXPECT_TRUE(outcomeOf(poll).ok());
    auto shortPoll = spawn(scheduler, service->waitStatus(7, 999));
    EXPECT_TRUE(outcomeOf(shortPoll).ok());
    ASSERT_EQ(platform->exchanges.size(), 3u);
    EXPECT_EQ(platform->exchanges[0].timeout, 2s);
    EXPECT_EQ(platform->exchanges[1].action, "wait-status");
    EXPECT_EQ(platform->exchanges[1].args, json::parse_value(R"({"revision":7,"timeoutMs":8000})").value());
    EXPECT_EQ(platform->exchanges[1].timeout, 12s) << "above the engine's own wait";
    EXPECT_EQ(platform->exchanges[2].timeout, 4s);

    // A hung engine: the command is reported failed when its own time is up.
    platform->answer = [](const testing::ExchangeRecord&) { return Answer::silence(); };
    auto hung = spawn(scheduler, service->request("stack", {}, 2));
    scheduler.advanceBy(1900ms);
    EXPECT_FALSE(hung.done());
    scheduler.advanceBy(200ms);
    ASSERT_TRUE(hung.done()) << "reported after 2 s";
    EXPECT_EQ(*outcomeOf(hung).error().failure(), EngineFailure::timedOut());

    // This is valid JSON but not a reply, so it is reported as incompatible and not as a time-out
    // or a refusal.
    platform->answer = [](const testing::ExchangeRecord&) { return Answer::raw("{\"not\":\"a reply\"}"); };
    auto garbled = spawn(scheduler, service->request("status", {}, 2));
    EXPECT_EQ(*outcomeOf(garbled).error().failure(), EngineFailure::incompatible());
}

TEST_F(EngineServiceTest, AnswerArrivingAfterAShutdownBeganIsDropped) {
    startEngine();
    // The undo answer takes 1 s and the shutdown begins at 0.5 s. The answer would arrive well
    // within the request's 2 s, yet the caller gets a cancellation, so no state from a stopping
    // engine is passed on.
    platform->answer = [](const testing::ExchangeRecord& r) {
        return r.action == "undo" ? Answer::state(minimalStateText, 1s) : Answer::state();
    };
    auto undo = spawn(scheduler, service->request("undo", {}, 2));
    scheduler.advanceBy(500ms);
    auto stop = spawn(scheduler, service->shutdown());
    scheduler.advanceBy(2s);
    ASSERT_TRUE(undo.done());
    EXPECT_TRUE(undo.result()->error().isCancelled());
    EXPECT_TRUE(stop.done());
}

TEST_F(EngineServiceTest, ShutdownRestoresTerminatesAndKillsAChildThatStaysAfterOneSecond) {
    auto idle = spawn(scheduler, service->shutdown());
    scheduler.runUntilIdle();
    EXPECT_TRUE(idle.finished()) << "nothing to stop";

    platform->onLaunch = [](testing::FakeChild& child) { child.ignoresTerminate = true; };
    startEngine();
    platform->exchanges.clear();
    auto stop = spawn(scheduler, service->shutdown());
    // This run sends restore and SIGTERM and then leaves the shutdown waiting for the child. The
    // second shutdown and the refused start both fall into that window, and neither sends the
    // engine anything further.
    scheduler.runUntilIdle();
    EXPECT_TRUE(service->isStopping());
    auto again = spawn(scheduler, service->shutdown());
    scheduler.runUntilIdle();
    EXPECT_TRUE(again.finished()) << "a second shutdown returns at once";
    auto refused = spawn(scheduler, service->start(configuration));
    EXPECT_EQ(*outcomeOf(refused).error().failure(), EngineFailure::notRunning());

    EXPECT_EQ(platform->actions(), std::vector<std::string>{"restore"});
    auto& child = *platform->children.at(0);
    EXPECT_EQ(child.signals, std::vector<int>{SIGTERM});
    // Our own child gets one second after SIGTERM, half of what a foreign engine is given: one
    // signal at 0.9 s, SIGKILL at 1.0 s.
    scheduler.advanceBy(900ms);
    EXPECT_EQ(child.signals.size(), 1u);
    scheduler.advanceBy(100ms);
    EXPECT_EQ(child.signals, (std::vector<int>{SIGTERM, SIGKILL}));
    EXPECT_TRUE(stop.finished());
    EXPECT_EQ(service->child(), nullptr);
    EXPECT_FALSE(service->isStopping());
    EXPECT_TRUE(exits.empty()) << "a stop that was asked for is no exit";
}

// An engine that ends without putting the windows back leaves its records
// beside the configuration: once it is gone, the engine program puts them back.
TEST_F(EngineServiceTest, WindowsAnEngineLeftMovedArePutBackOnceItIsGone) {
    // The service looks for this file beside the configuration, and its presence alone decides
    // whether the engine program is run with restore-windows. The test writes it in the engine's
    // place.
    const fs::path parked = places.directory / "engine-config.parked.json";
    const std::vector<std::string> restore{"restore-windows", "--config", configurationFile().string()};
    startEngine();
    put_file(parked, R"([{"windowId":120,"pid":501,"x":0,"y":25,"width":800,"height":600}])");
    platform->children.at(0)->end(9);  // killed: it put nothing back
    scheduler.runUntilIdle();
    ASSERT_EQ(exits, std::vector<std::int32_t>{9});
    // The loss of an engine by itself runs no tool; the exit handler is told and the windows wait
    // for the shutdown that follows.
    EXPECT_TRUE(platform->toolRuns.empty()) << "the store decides what a loss means";
    auto lost = spawn(scheduler, service->shutdown());
    scheduler.runUntilIdle();
    ASSERT_TRUE(lost.finished());
    EXPECT_EQ(platform->toolRuns, std::vector<std::vector<std::string>>{restore});

    // One that will not end is killed, then its windows are put back.
    platform->toolRuns.clear();
    // The parked file is still there and serves this round too. The tool must not run at 0.9 s,
    // while the child may yet act on SIGTERM, but only after the SIGKILL at 1 s; otherwise two
    // processes could move the same windows.
    platform->onLaunch = [](testing::FakeChild& child) { child.ignoresTerminate = true; };
    startEngine();
    auto stop = spawn(scheduler, service->shutdown());
    scheduler.advanceBy(900ms);
    EXPECT_TRUE(platform->toolRuns.empty()) << "not while it may still put them back itself";
    scheduler.advanceBy(1s);
    ASSERT_TRUE(stop.finished());
    EXPECT_EQ(platform->children.at(1)->signals, (std::vector<int>{SIGTERM, SIGKILL}));
    EXPECT_EQ(platform->toolRuns, std::vector<std::vector<std::string>>{restore});

    // Without records there is nothing to put back.
    platform->toolRuns.clear();
    fs::remove(parked);
    auto idle = spawn(scheduler, service->shutdown());
    scheduler.runUntilIdle();
    EXPECT_TRUE(idle.finished());
    EXPECT_TRUE(platform->toolRuns.empty());
}

TEST_F(EngineServiceTest, TheEndOfAReplacedChildChangesNothing) {
    // holdsEnd parts the end of the child from the news of it, which opens the gap in which a
    // replacement can be started.
    platform->onLaunch = [](testing::FakeChild& child) { child.holdsEnd = true; };
    startEngine();
    auto& old = *platform->children.at(0);
    old.end(1);  // it has ended, but its watcher has not said so yet
    startEngine();
    ASSERT_EQ(platform->children.size(), 2u);
    // The late news must be matched to the child it belongs to. Taken for the current one, it
    // would clear child() and report an exit while the new engine is running.
    old.deliverEnd();
    scheduler.runUntilIdle();
    EXPECT_TRUE(exits.empty());
    EXPECT_EQ(service->child(), platform->children.at(1));
}

TEST_F(EngineServiceTest, ValidationRunsTheEngineOnATemporaryCopyThatIsAlwaysRemoved) {
    std::string seen;
    // The copy is read inside the tool because it is gone once validate() returns. It holds the
    // compact form of the document, on one line.
    platform->tool = [&](const std::vector<std::string>& arguments) {
        seen = file_text(arguments.at(2));
        return process::CollectedRun{1, R"({"ok":false,"error":"Error: gap must be at most 64"})", "", false};
    };
    auto refused = spawn(scheduler, service->validate(configuration));
    // The message is taken from the JSON on standard output, and its leading "Error: " is dropped.
    EXPECT_EQ(outcomeOf(refused), EngineValidation::invalid("gap must be at most 64"));
    ASSERT_EQ(platform->toolRuns.size(), 1u);
    const auto& arguments = platform->toolRuns[0];
    EXPECT_EQ(arguments.at(0), "validate-config");
    EXPECT_EQ(arguments.at(1), "--config");
    EXPECT_EQ(fs::path(arguments.at(2)).parent_path(), places.directory);
    EXPECT_TRUE(fs::path(arguments.at(2)).filename().string().starts_with("validate-"));
    EXPECT_EQ(seen, R"({"enabledDisplays":[1,2],"gap":12,"schemaVersion":2})");
    EXPECT_EQ(platform->toolLimits[0], 8s);

    platform->tool = [](const std::vector<std::string>&) { return process::CollectedRun{0, "", "", false}; };
    auto accepted = spawn(scheduler, service->validate(configuration));
    EXPECT_EQ(outcomeOf(accepted), EngineValidation::valid());

    // A check that had to be stopped is no verdict on the configuration.
    platform->tool = [](const std::vector<std::string>&) { return process::CollectedRun{SIGKILL, "", "", true}; };
    auto stopped = spawn(scheduler, service->validate(configuration));
    EXPECT_EQ(outcomeOf(stopped), EngineValidation::unchecked());
    EXPECT_TRUE(fs::is_empty(places.directory)) << "no temporary copy stays";

    platform->executable = false;
    platform->toolRuns.clear();
    auto missing = spawn(scheduler, service->validate(configuration));
    EXPECT_EQ(outcomeOf(missing), EngineValidation::unchecked());
    EXPECT_TRUE(platform->toolRuns.empty());
}

TEST_F(EngineServiceTest, ValidationThatCannotWriteItsCopyIsInvalidWithTheReason) {
    // With a plain file at the folder's name the copy cannot be created. The verdict is invalid,
    // not unchecked, and its message names the path so that the user can see what is in the way.
    fs::remove_all(places.directory);
    put_file(places.directory, "a file where the data folder belongs");
    auto validation = spawn(scheduler, service->validate(configuration));
    const EngineValidation verdict = outcomeOf(validation);
    EXPECT_EQ(verdict.kind(), EngineValidation::Kind::invalid);
    EXPECT_NE(verdict.message().find(places.directory.string()), std::string::npos) << verdict.message();
    EXPECT_TRUE(platform->toolRuns.empty());
}

TEST_F(EngineServiceTest, TheConfigurationAndTheValidatorsCopyAreWrittenOnTheFileQueue) {
    // Disk work gets a scheduler of its own that moves only when told. Whatever has not happened
    // after the main scheduler is idle must be waiting on the file queue.
    auto files = std::make_shared<runtime::ManualScheduler>();
    service = EngineService::make(scheduler, scheduler, platform, places, files);
    auto validation = spawn(scheduler, service->validate(configuration));
    scheduler.runUntilIdle();
    EXPECT_FALSE(fs::exists(places.directory)) << "nothing is written on the main executor";
    EXPECT_TRUE(platform->toolRuns.empty()) << "the check waits for its copy";
    files->runUntilIdle();
    EXPECT_EQ(outcomeOf(validation).kind(), EngineValidation::Kind::valid);
    EXPECT_EQ(platform->toolRuns.size(), 1u);
    EXPECT_TRUE(fs::is_empty(places.directory));

    // A check cancelled while its copy waits to be written leaves no copy behind.
    auto cancelled = spawn(scheduler, service->validate(configuration));
    // The order matters: the main run queues the write, the cancel comes before the file queue has
    // acted, and the last main run lets any remaining cleanup finish.
    scheduler.runUntilIdle();
    cancelled.cancel();
    files->runUntilIdle();
    scheduler.runUntilIdle();
    EXPECT_TRUE(fs::is_empty(places.directory));

    auto start = spawn(scheduler, service->start(configuration));
    scheduler.runUntilIdle();
    EXPECT_FALSE(fs::exists(configurationFile()));
    EXPECT_TRUE(platform->launches.empty()) << "the engine waits for its configuration";
    // Two runs are needed: the file queue writes the configuration, then the main scheduler
    // resumes the start and launches the engine.
    files->runUntilIdle();
    scheduler.runUntilIdle();
    EXPECT_TRUE(fs::exists(configurationFile()));
    EXPECT_EQ(platform->launches.size(), 1u);
}

TEST_F(EngineServiceTest, MissingEngineProgramOrFailedLaunchFailsTheStart) {
    platform->executable = false;
    auto missing = spawn(scheduler, service->start(configuration));
    EXPECT_EQ(*outcomeOf(missing).error().failure(), EngineFailure::unavailable());

    // The program has to count as executable again, or the start would end as unavailable before
    // it reached the launch. A failed launch is a system error and carries the platform's text
    // unchanged.
    platform->executable = true;
    platform->launchFailure = process::LaunchFailure{"korvix-engine: Exec format error"};
    auto failed = spawn(scheduler, service->start(configuration));
    const StateResult launch = outcomeOf(failed);
    EXPECT_EQ(launch.error().kind(), EngineError::Kind::system);
    EXPECT_EQ(launch.error().errorDescription(), "korvix-engine: Exec format error");
    EXPECT_EQ(service->child(), nullptr);
}

TEST_F(EngineServiceTest, ABusyEngineIsAskedAgainAndNeverTakenForAnotherVersion) {
    startEngine();
    const std::string busy = R"({"error":"Too many open connections","id":"","ok":false,"version":1})";
    int refusals = 2;
    // The counter gives two busy replies and then a state, so one request makes 2 + 1 = 3
    // exchanges while the caller sees only the success.
    platform->answer = [&](const testing::ExchangeRecord&) { return refusals-- > 0 ? Answer::raw(busy) : Answer::state(); };
    const std::size_t before = platform->exchanges.size();
    auto answered = spawn(scheduler, service->request("set-layout", {}, 2));
    scheduler.advanceBy(1s);
    ASSERT_TRUE(answered.done());
    EXPECT_TRUE(answered.result()->ok());
    EXPECT_EQ(platform->exchanges.size() - before, 3u);

    // Busy for longer than the pauses allow: the request fails with what the engine said.
    platform->answer = [&](const testing::ExchangeRecord&) { return Answer::raw(busy); };
    auto refused = spawn(scheduler, service->request("set-layout", {}, 2));
    scheduler.advanceBy(5s);
    ASSERT_TRUE(refused.done());
    ASSERT_FALSE(refused.result()->ok());
    ASSERT_TRUE(refused.result()->error().failure());
    EXPECT_EQ(*refused.result()->error().failure(), EngineFailure::rejected("Too many open connections"));
    EXPECT_TRUE(refused.result()->error().failure()->isBusy());
    EXPECT_TRUE(exits.empty());
}

TEST_F(EngineServiceTest, TheEnginesOutputIsCappedAsItArrivesAndItsExitLineComesLast) {
    startEngine();
    const int engineOutput = platform->standardOutputs.at(0);
    // Each line is 999 characters and a newline, so 1100 of them make 1.1 MB. The log passes its
    // limit once: over 1,000,000 bytes move to the older file and roughly 100,000 remain in the
    // current one.
    const std::string line = std::string(999, 'x') + "\n";
    for (int i = 0; i < 1100; ++i) ASSERT_EQ(::write(engineOutput, line.data(), line.size()), 1000);
    ASSERT_EQ(::write(engineOutput, "last words\n", 11), 11);
    platform->children.at(0)->end(3);
    scheduler.runUntilIdle();
    const fs::path older(places.log.string() + ".1");
    ASSERT_TRUE(fs::exists(older));
    EXPECT_GT(fs::file_size(older), 1'000'000u);
    EXPECT_LT(fs::file_size(places.log), 200'000u);
    const std::string current = file_text(places.log);
    const std::string both = file_text(older) + current;
    // The three extra lines are the start line, the last words and the exit line. Counting across
    // both files shows that the rotation neither lost nor doubled one.
    EXPECT_EQ(std::count(both.begin(), both.end(), '\n'), 1100 + 3) << "the start line, every line, the last words";
    EXPECT_TRUE(current.ends_with("last words\n--- engine exited with status 3 ---\n")) << current.substr(current.size() - 80);
}

}  // namespace
}  // namespace korvix_app::engine_link

namespace korvix_app::engine_link {
namespace {

TEST(EnginePlaces, SocketInTheRuntimeFolderLogInTheStateFolderAndTheEngineBesideTheApplication) {
    ScratchFolder scratch;
    ASSERT_EQ(::mkdir((scratch / "run").c_str(), 0700), 0);
    places::UserEnvironment environment;
    const std::map<std::string, std::string> variables = {
        {"XDG_RUNTIME_DIR", (scratch / "run").string()}, {"XDG_STATE_HOME", (scratch / "state").string()}};
    // The lookup answers from the map alone, so the variables of the machine running the test
    // cannot leak in. The map is captured by value, which keeps the function valid on its own.
    environment.variable = [variables](std::string_view name) -> std::optional<std::string> {
        auto found = variables.find(std::string(name));
        if (found == variables.end()) return std::nullopt;
        return found->second;
    };
    environment.uid = ::getuid();
    auto chosen = EnginePlaces::forUser(scratch / "data", environment, "/opt/korvix/bin/Korvix");
    ASSERT_TRUE(chosen.ok()) << chosen.error().message;
    EXPECT_EQ(chosen->directory, scratch / "data");
    // The user id is part of the name, so for uid 1000 the socket is korvix-1000.sock and two
    // users do not share one.
    EXPECT_EQ(chosen->socket, scratch / "run" / ("korvix-" + std::to_string(::getuid()) + ".sock"));
    EXPECT_EQ(chosen->log, scratch / "state" / "Korvix" / "engine.log");
    EXPECT_EQ(chosen->executable, fs::path("/opt/korvix/bin/korvix-engine"));
    EXPECT_EQ(chosen->patience, 1);
}

TEST(EnginePlaces, TheEnvironmentMayStretchTheWaitsForTheEngineButNeverShortenThem) {
    ScratchFolder scratch;
    ASSERT_EQ(::mkdir((scratch / "run").c_str(), 0700), 0);
    // Only whole numbers from 1 to 100 count; anything else falls back to 1. So 101 is not cut
    // down to 100, and 4x is not read as 4.
    const std::pair<const char*, int> cases[] = {
        {"15", 15}, {"1", 1}, {"100", 100}, {"0", 1}, {"-5", 1}, {"2.5", 1}, {"4x", 1}, {"", 1}, {"101", 1},
    };
    for (const auto& [given, expected] : cases) {
        places::UserEnvironment environment;
        environment.variable = [&, given = std::string(given)](std::string_view name) -> std::optional<std::string> {
            if (name == "XDG_RUNTIME_DIR") return (scratch / "run").string();
            if (name == EnginePlaces::patienceVariable) return given;
            return std::nullopt;
        };
        environment.uid = ::getuid();
        auto chosen = EnginePlaces::forUser(scratch / "data", environment, "/opt/korvix/bin/Korvix");
        ASSERT_TRUE(chosen.ok()) << chosen.error().message;
        EXPECT_EQ(chosen->patience, expected) << '"' << given << '"';
    }
}

}  // namespace
}  // namespace korvix_app::engine_link
