// The engine link against real processes: the fake engine program and its
// failures, started and stopped by the engine service on a real executor.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>

#include "app/core/engine_link/engine_ownership.h"
#include "app/core/engine_link/engine_request.h"
#include "app/core/engine_link/engine_service.h"
#include "app/core/engine_link/system_engine_platform.h"
#include "app/core/engine_link/unix_socket_transport.h"
#include "app/core/process/child_process.h"
#include "app/core/engine_link/tests/process/fake_engine_setup.h"
#include "app/core/testing/run_to_completion.h"
#include "base/testing/patience.h"
#include "base/testing/scratch_folder.h"

namespace korvix_app::engine_link {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using korvix::testing::file_text;
using korvix::testing::put_file;
using korvix_app::testing::eventually;

// The fixture every case runs in. Inheriting FakeEngineSetup puts the executor and the folders in
// a base class, so they are built before the service and destroyed after it. The destructor waits
// for shutdown(), which also covers a case that an ASSERT ended early.
struct EngineProcessTest : ::testing::Test, testing::FakeEngineSetup {
    std::shared_ptr<EngineService> service;
    // The exit handler may run on another thread than the test's, so both the push and the copy
    // taken by exitStatuses() hold this lock.
    std::mutex exitsMutex;
    std::vector<std::int32_t> exits;

    EngineProcessTest() { makeService(SystemEnginePlatform::ownProgram()); }
    ~EngineProcessTest() override {
        // Some cases have already called shutdown() themselves, so this can be the second call on
        // the same service.
        if (service) run(service->shutdown());
    }

    // Also called in mid-case to replace the service with one that takes another program for its
    // host; the handler has to be set anew because it belongs to the service.
    void makeService(fs::path hostProgram) {
        service = fakeEngineService(std::move(hostProgram));
        service->setExitHandler([this](std::int32_t status) {
            std::lock_guard lock(exitsMutex);
            exits.push_back(status);
        });
    }

    std::vector<std::int32_t> exitStatuses() {
        std::lock_guard lock(exitsMutex);
        return exits;
    }

    // Lets a case written as plain sequential steps use the service's asynchronous calls: it hands
    // back the task's result once the executor has finished it.
    template <class T>
    T run(runtime::Task<T> task) {
        return korvix_app::testing::runToCompletion(executor, std::move(task));
    }

    // The time-out of a request the case expects answered, in seconds: the
    // fake engine may wait long for its turn on a busy machine.
    static int answerWithin() {
        // The cast drops fractions of a second, as the request takes its time-out as a whole
        // number.
        return int(std::chrono::duration_cast<std::chrono::seconds>(korvix::testing::give_up_after()).count());
    }

    // Passed to start() and validate() as the function that makes the configuration. It ignores
    // its argument and yields the same small document each time.
    static json::Object document(const std::vector<std::uint32_t>&) {
        json::Object object;
        object.set("schemaVersion", json::Value(2));
        return object;
    }
};

TEST_F(EngineProcessTest, StartsTalksToAndStopsTheEngine) {
    // Written before start() so that it governs the launch. With the engine held back by 400 ms,
    // start() can succeed only by waiting for it.
    script(R"({"startDelayMs": 400})");
    const StateResult started = run(service->start(document));
    ASSERT_TRUE(started.ok()) << started.error().errorDescription();
    // Kept in a variable because the process is checked again after shutdown().
    const pid_t engine = service->child()->pid();
    EXPECT_EQ(UnixSocketTransport::peerProcessID(socket.string()), engine);

    const StateResult status = run(service->request("status", {}, answerWithin()));
    ASSERT_TRUE(status.ok());
    EXPECT_TRUE((*status)->supportsFixedLayouts());

    run(service->shutdown());
    // The request log is a file, so it can still be read after the engine has gone. It shows that
    // shutdown asks for a restore before it stops the engine.
    EXPECT_NE(requestsSeen().find(R"("action":"restore")"), std::string::npos);
    EXPECT_TRUE(eventually([&] { return !EngineOwnership::isRunning(engine); }));
    EXPECT_FALSE(fs::exists(socket)) << "the engine stopped by SIGTERM took its socket along";
    // A stop the service asked for is not reported to the exit handler, unlike the engine's own
    // exit in the next case.
    EXPECT_TRUE(exitStatuses().empty());
    const std::string log = engineLogText();
    EXPECT_NE(log.find("--- starting engine "), std::string::npos);
    EXPECT_NE(log.find("fake engine listening at " + socket.string()), std::string::npos) << log;
}

TEST_F(EngineProcessTest, MissingPermissionIsTheEnginesExitStatus77) {
    script(R"({"exitWith": 77})");
    const StateResult started = run(service->start(document));
    ASSERT_FALSE(started.ok());
    // The status is seen twice: start() turns 77 into its own failure, and the handler receives
    // the raw number. The handler may be called later than start() returns, hence the wait below.
    EXPECT_EQ(*started.error().failure(), EngineFailure::permissionDenied());
    EXPECT_TRUE(eventually([&] { return exitStatuses() == std::vector<std::int32_t>{77}; }));
}

// The script is rewritten between requests while one engine keeps running. Each bad reply fails
// its own request with its own error, and the normal reply at the end proves that the same engine
// is still in use.
TEST_F(EngineProcessTest, RepliesThatAreGarbageOrEndlessAreRefusedAndTheEngineKept) {
    ASSERT_TRUE(run(service->start(document)).ok());
    script(R"({"reply": "garbage"})");
    EXPECT_EQ(*run(service->request("status", {}, answerWithin())).error().failure(), EngineFailure::incompatible());
    script(R"({"reply": "oversize"})");
    EXPECT_EQ(*run(service->request("status", {}, answerWithin())).error().failure(),
              EngineFailure::rejected("The window engine response exceeded its size limit."));
    script(R"({"reply": "state"})");
    EXPECT_TRUE(run(service->request("status", {}, answerWithin())).ok());
    EXPECT_TRUE(exitStatuses().empty());
}

TEST_F(EngineProcessTest, HungEngineTimesOutTheExchangeAndIsKilledAtShutdown) {
    script(R"({"ignoreTerminate": true})");
    ASSERT_TRUE(run(service->start(document)).ok());
    const pid_t engine = service->child()->pid();
    // The file holds one JSON object, so the new script has to repeat ignoreTerminate; otherwise
    // the engine would heed SIGTERM again and the kill would go untested.
    script(R"({"reply": "silent", "ignoreTerminate": true})");
    // The transport itself, with a short deadline: the engine read the request and says nothing.
    const std::string id = newRequestId();
    auto reply = UnixSocketTransport::exchange(socket.string(), requestText("status", {}, id), 1s);
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), EngineFailure::timedOut());
    // It neither answers the restore request nor heeds SIGTERM: killed a second later.
    run(service->shutdown());
    EXPECT_TRUE(eventually([&] { return !EngineOwnership::isRunning(engine); }));
}

TEST_F(EngineProcessTest, StaleEngineOfALiveHostIsLeftAloneAndOfADeadOneTakenOver) {
    // A host that runs the engine and stays: a shell standing in for another copy.
    const fs::path hostProgram = fs::canonical("/bin/sh");
    // The service now counts the shell as its host program, so the shell launched below looks like
    // a second running copy. The path was made canonical because /bin/sh is often a symbolic link,
    // while Linux reports a running process under the resolved file.
    makeService(hostProgram);
    put_file(data / "engine-config.json", "{}");
    // After -c, the shell takes the first extra argument as $0: here the engine program, followed
    // by the socket as $1, the configuration as $2 and the pid file as $3. The engine runs in the
    // background, $! is its process id, and `wait` keeps the shell alive as its parent.
    auto host = process::ChildProcess::launch(
        {"/bin/sh",
         {"-c", "\"$0\" run --socket \"$1\" --config \"$2\" & echo $! > \"$3\"; wait", KORVIX_FAKE_ENGINE,
          socket.string(), (data / "engine-config.json").string(), (scratch / "stale.pid").string()},
         {}, {}, {}});
    ASSERT_TRUE(host.ok());
    // Both conditions are needed: the socket file shows that the engine has bound it, and the
    // redirection creates the pid file before echo fills it, so an existing file may still be
    // empty and std::stoi would throw.
    ASSERT_TRUE(eventually([&] { return fs::exists(socket) && !file_text(scratch / "stale.pid").empty(); }));
    const pid_t stale = std::stoi(file_text(scratch / "stale.pid"));

    const StateResult refused = run(service->start(document));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(*refused.error().failure(),
              EngineFailure::rejected("Another copy of Korvix is managing windows. Quit it first."));
    EXPECT_TRUE(EngineOwnership::isRunning(stale));
    EXPECT_TRUE(fs::exists(socket));
    EXPECT_EQ(requestsSeen(), "") << "nothing was sent to the other copy's engine";

    // The host dies; its engine lives on, abandoned.
    (*host)->signal(SIGKILL);
    (*host)->wait();
    // The wait() above has reaped the shell. Until then a killed process remains as a zombie that
    // still holds its process id.
    const StateResult started = run(service->start(document));
    ASSERT_TRUE(started.ok()) << started.error().errorDescription();
    // The log was empty up to here, so this request went out during the takeover.
    EXPECT_NE(requestsSeen().find(R"("action":"restore")"), std::string::npos);
    EXPECT_TRUE(eventually([&] { return !EngineOwnership::isRunning(stale); }));
    EXPECT_NE(service->child()->pid(), stale);
    // The path is the same as before, but the process listening there is now the service's own
    // child.
    EXPECT_EQ(UnixSocketTransport::peerProcessID(socket.string()), service->child()->pid());
}

// No start() here: validation works without a running engine. The first call has no script file at
// all, so the fake engine follows its default.
TEST_F(EngineProcessTest, ValidationRunsTheEngineProgram) {
    EXPECT_EQ(run(service->validate(document)), EngineValidation::valid());
    script(R"({"validate": "error"})");
    EXPECT_EQ(run(service->validate(document)), EngineValidation::invalid("gap must be at most 64"));
    // Checked after one accepted and one refused document, so neither outcome may leave a
    // validation file behind in the data folder.
    for (const auto& entry : fs::directory_iterator(data))
        EXPECT_FALSE(entry.path().filename().string().starts_with("validate-")) << entry.path();
}

}  // namespace
}  // namespace korvix_app::engine_link
