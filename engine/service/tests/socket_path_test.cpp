// What start-up finds at the socket path, and what exit leaves there.

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/service/socket_server.h"
#include "engine/service/startup_lock.h"
#include "engine/service/status_monitor.h"
#include "engine/service/tests/service_test_support.h"
#include "base/testing/patience.h"

namespace korvix_engine::service {
namespace {

using namespace std::chrono_literals;
using testing::Client;
using testing::TempFolder;

// Starts a server with its own StatusMonitor and a callback that reports success. The caller must
// keep the result for as long as the socket should be served.
ServiceResult<ServedSocket> serve(const std::filesystem::path& path, ServerOptions options = {}) {
    // Set after the caller's options are copied in, so a different engine_reply passed by a test
    // is overwritten.
    options.timeouts.engine_reply = 200ms;
    return serve_socket(path, [] { return korvix::Result<void, core::EngineError>(); },
                        std::make_shared<StatusMonitor>(), options);
}

// A socket file with nobody listening, as a crashed engine leaves it.
void leave_stale_socket(const std::filesystem::path& path) {
    // Closing a Unix socket's descriptor does not remove its file. The path therefore stays behind
    // with nobody listening, and connecting to it fails.
    auto bound = bind_listener(path);
    ASSERT_TRUE(bound) << bound.error().display();
    ::close(bound->fd);
}

// True when a request on the path reaches the given server's queue.
bool answers(const std::filesystem::path& path, ServedSocket& served) {
    // Connecting alone would not tell which server listens at the path. Finding the request in
    // served.requests does, so a false result can mean no connection or a request that went
    // elsewhere.
    Client client(path);
    if (!client.connected()) return false;
    client.send(testing::request_line("probe", "status"));
    // The test takes the request off the queue itself and sends no reply; the client simply closes
    // on return. The wait is bounded, so a lost request gives false instead of a hang.
    return served.requests.receive_for(korvix::testing::give_up_after()).value.has_value();
}

mode_t permissions(const std::filesystem::path& path) {
    // Zeroed first, so a path that cannot be examined reads as mode 0 and fails the comparisons
    // with real modes.
    struct stat info {};
    ::lstat(path.c_str(), &info);
    // Drops the file type and the set-id and sticky bits, leaving the nine permission bits.
    return info.st_mode & 0777;
}

TEST(SocketPath, CreatesTheMissingFolderPrivateAndTheSocketOwnerOnly) {
    TempFolder folder;
    // Two folder levels are missing, so the server has to create both before it can bind.
    const auto path = folder / "run/korvix/engine.sock";
    auto served = serve(path);
    ASSERT_TRUE(served) << served.error().display();
    EXPECT_EQ(permissions(folder / "run/korvix"), 0700u);
    EXPECT_EQ(permissions(path), 0600u);
    EXPECT_TRUE(answers(path, *served));
}

TEST(SocketPath, ExistingFolderKeepsItsPermissions) {
    // The temporary folder starts out as 0700, the mode a new socket folder gets. It is opened to
    // 0755 first, or a server that reset the mode would go unnoticed.
    TempFolder folder;
    ::chmod(folder.path().c_str(), 0755);
    auto served = serve(folder / "engine.sock");
    ASSERT_TRUE(served);
    EXPECT_EQ(permissions(folder.path()), 0755u);
}

TEST(SocketPath, StaleSocketOfThisUserIsReplaced) {
    TempFolder folder;
    const auto path = folder / "engine.sock";
    leave_stale_socket(path);
    auto served = serve(path);
    ASSERT_TRUE(served) << served.error().display();
    EXPECT_TRUE(answers(path, *served));
}

TEST(SocketPath, LiveEngineIsNeitherReplacedNorDisturbed) {
    TempFolder folder;
    const auto path = folder / "engine.sock";
    auto first = serve(path);
    ASSERT_TRUE(first);
    auto second = serve(path);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().display(), "Invalid input: A Korvix engine is already running at this socket");
    // The refused start must have left both the socket file and the first server's listener in
    // place, which a request reaching the first queue proves.
    EXPECT_TRUE(answers(path, *first));
}

TEST(SocketPath, AnythingButAStaleSocketOfThisUserIsRefusedAndLeftAlone) {
    const std::string refusal = "Invalid input: Refusing to replace an unowned or non-socket path";
    TempFolder folder;

    const auto file = folder / "file.sock";
    std::ofstream(file) << "keep me";
    const auto directory = folder / "dir.sock";
    std::filesystem::create_directory(directory);
    const auto target = folder / "target.sock";
    leave_stale_socket(target);
    // The link leads to a stale socket that could itself be replaced, so the refusal must come
    // from looking at the link and not at its target.
    const auto link = folder / "link.sock";
    std::filesystem::create_symlink(target, link);
    const auto foreign = folder / "foreign.sock";
    leave_stale_socket(foreign);

    for (const auto& path : {file, directory, link}) {
        SCOPED_TRACE(path.filename().string());
        auto served = serve(path);
        ASSERT_FALSE(served);
        EXPECT_EQ(served.error().display(), refusal);
    }
    ServerOptions someone_else;
    // Makes this user's own stale socket look like someone else's, which spares the test a change
    // of ownership that needs root.
    someone_else.owner = ::geteuid() + 1;
    auto served = serve(foreign, someone_else);
    ASSERT_FALSE(served);
    EXPECT_EQ(served.error().display(), refusal);

    std::ifstream kept(file);
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "keep me");
    EXPECT_TRUE(std::filesystem::is_directory(directory));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    // symlink_status does not follow links, so these checks look at what stands at the path
    // itself.
    EXPECT_TRUE(std::filesystem::is_socket(std::filesystem::symlink_status(target)));
    EXPECT_TRUE(std::filesystem::is_socket(std::filesystem::symlink_status(foreign)));
}

TEST(SocketPath, PathsThatCannotBeBound) {
    TempFolder folder;
    // With the separator, folder and name come to kSocketPathLimit + 1 bytes. Dropping one
    // character gives exactly the limit, 104, which is refused; dropping two gives 103, which
    // fits.
    const std::string long_name(kSocketPathLimit - folder.path().native().size(), 's');
    struct Case {
        const char* name;
        std::filesystem::path path;
        std::string error;
    };
    // The length 12 in the NUL case is needed: 6 bytes of "engine", the NUL and 5 of ".sock".
    // Without it the string would end at the NUL and name an ordinary path.
    const Case cases[] = {
        {"bare file name", "engine.sock", "IO error: No such file or directory (os error 2)"},
        {"interior NUL", folder.path() / std::string("engine\0.sock", 12),
         "IO error: paths must not contain interior null bytes"},
        {"104 bytes", folder.path() / long_name.substr(1), "IO error: path must be shorter than SUN_LEN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto served = serve(c.path);
        ASSERT_FALSE(served);
        EXPECT_EQ(served.error().display(), c.error);
    }
    // One byte shorter is fine.
    EXPECT_TRUE(serve(folder.path() / long_name.substr(2)));
}

TEST(SocketPath, ClosingRemovesOnlyTheSocketThisServerBound) {
    TempFolder folder;
    const auto path = folder / "engine.sock";
    {
        auto served = serve(path);
        ASSERT_TRUE(served);
        served->server.close();
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path)));
    }
    auto old_engine = serve(path);
    ASSERT_TRUE(old_engine);
    // Someone removed the file and put another socket at the same path.
    std::filesystem::remove(path);
    // Binds directly, since serve would be refused while old_engine still runs.
    auto newer = bind_listener(path);
    ASSERT_TRUE(newer);
    // The path now names a different socket than the one old_engine bound, so closing must compare
    // the file and not just remove whatever has its name.
    old_engine->server.close();
    EXPECT_TRUE(std::filesystem::is_socket(std::filesystem::symlink_status(path)));
    Client client(path);
    EXPECT_TRUE(client.connected());
    ::close(newer->fd);
}

TEST(SocketPath, FolderThatOthersCanWriteToIsRefusedAndLeftAsItIs) {
    const std::string refusal = "Invalid input: Refusing a socket folder that another user owns or can write to";
    // Write permission for either the group or others is enough for a refusal, with or without
    // read permission. The sticky bit in 01777 does not excuse it.
    for (mode_t mode : {0777u, 0770u, 0730u, 0702u, 01777u}) {
        SCOPED_TRACE(mode);
        TempFolder folder;
        ::chmod(folder.path().c_str(), mode);
        auto served = serve(folder / "engine.sock");
        ASSERT_FALSE(served);
        EXPECT_EQ(served.error().display(), refusal);
        // permissions() keeps nine bits, so the sticky bit is added back from mode before
        // comparing: 0777 | 01000 = 01777.
        EXPECT_EQ(permissions(folder.path()) | (mode & 07000), mode);
        EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "nothing is made in a refused folder";
    }
    // A folder of another user (root's /tmp, writable by all as well).
    if (::geteuid() != 0) {
        // The folder here is the root directory, which belongs to root, so a test run as root
        // would not see a foreign owner.
        auto served = serve("/korvix-socket-test.sock");
        ASSERT_FALSE(served);
        EXPECT_EQ(served.error().display(), refusal);
    }
}

TEST(SocketPath, TheRunningEngineKeepsThePathEvenWhenItsSocketFileIsGone) {
    TempFolder folder;
    const auto path = folder / "engine.sock";
    auto first = serve(path);
    ASSERT_TRUE(first);
    // With the file gone, nothing at the path tells of the running engine but its lock.
    std::filesystem::remove(path);
    auto second = serve(path);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().display(), "Invalid input: A Korvix engine is already running at this socket");
    // The refused start must not have put a socket of its own at the free path.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path)));

    // Closing gives up the lock even though the first object still exists and its file is already
    // gone; otherwise the third start would be refused like the second.
    first->server.close();
    auto third = serve(path);
    ASSERT_TRUE(third) << third.error().display();
    EXPECT_TRUE(answers(path, *third));
}

TEST(SocketPath, OfEnginesStartedTogetherOnAStaleSocketExactlyOneServes) {
    TempFolder folder;
    const auto path = folder / "engine.sock";
    // Which start gets ahead differs from run to run, so the race is repeated to meet more of the
    // possible orders.
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        leave_stale_socket(path);
        // One slot per thread, filled in place by emplace. No two threads write the same slot, so
        // the results need no lock.
        std::optional<ServiceResult<ServedSocket>> results[3];
        std::atomic<int> ready{0};
        std::vector<std::thread> starts;
        for (auto& result : results) {
            starts.emplace_back([&] {
                ready.fetch_add(1);
                // Spins until all three threads are here, so that the serve calls overlap instead
                // of following one another as the threads start.
                while (ready.load() < 3) {
                }
                result.emplace(serve(path));
            });
        }
        // The slots may be read only after the joins, which make the threads' writes visible here.
        for (auto& start : starts) start.join();
        ServedSocket* winner = nullptr;
        int winners = 0;
        for (auto& result : results) {
            if (*result) {
                ++winners;
                // The first star opens the optional and the second the result. The pointer leads
                // into results and is valid until the round ends.
                winner = &**result;
            } else {
                EXPECT_EQ(result->error().display(),
                          "Invalid input: A Korvix engine is already running at this socket");
            }
        }
        // Has to stop the test on failure, as winner is null when nobody won.
        ASSERT_EQ(winners, 1);
        EXPECT_TRUE(answers(path, *winner)) << "the winner's socket was taken away";
        // Removes the socket file, so leave_stale_socket can bind the same path in the next round.
        winner->server.close();
    }
}

TEST(SocketPath, ALockPathThatIsNotAFileOfThisUserIsRefusedAndLeftAlone) {
    TempFolder folder;
    const auto path = folder / "engine.sock";
    const auto lock = startup_lock_path(path);
    EXPECT_EQ(lock, folder / "engine.sock.lock");
    // An ordinary file of this user, which would do as a lock by itself, so the refusal is due to
    // the link.
    const auto elsewhere = folder / "elsewhere";
    std::ofstream(elsewhere) << "";
    std::filesystem::create_symlink(elsewhere, lock);
    auto linked = serve(path);
    ASSERT_FALSE(linked);
    EXPECT_EQ(linked.error().display(), "Invalid input: Refusing a start-up lock that is not a file of this user");
    EXPECT_TRUE(std::filesystem::is_symlink(lock));

    std::filesystem::remove(lock);
    std::filesystem::create_directory(lock);
    auto folder_there = serve(path);
    ASSERT_FALSE(folder_there);
    EXPECT_EQ(folder_there.error().display(),
              "Invalid input: Refusing a start-up lock that is not a file of this user");
    // The lock is settled before anything is bound, so a start refused over it leaves no socket
    // behind.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path)));
}

}  // namespace
}  // namespace korvix_engine::service
