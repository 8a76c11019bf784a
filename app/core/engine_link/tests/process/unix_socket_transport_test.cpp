/*
 * Runs exchange() and peerProcessID() of the transport against a SocketTestServer in the same
 * process, where each case's handler plays the engine, well behaved or not. The client side runs
 * on the test's thread and the handler on the server's, so what they share is either written
 * before the reply goes out or is atomic. Cases that expect an answer use a generous deadline;
 * those that expect a failure use one or two seconds. Variables captured by a handler are declared
 * before the server, because the server's destructor waits for the handler to finish.
 */
#include "app/core/engine_link/unix_socket_transport.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "app/core/engine_link/tests/process/socket_test_server.h"
#include "base/testing/patience.h"
#include "base/testing/scratch_folder.h"

namespace korvix_app::engine_link {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using korvix::testing::ScratchFolder;
using testing::readLine;
using testing::SocketTestServer;
using testing::writeAll;
using Transport = UnixSocketTransport;

// The directory iterator has a descriptor of its own open while it counts. It is included in each
// count, so comparing two of them remains exact.
std::size_t openDescriptors() {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

struct TransportTest : ::testing::Test {
    // The deadline of an exchange the case expects to be answered: the thread
    // that answers may wait long for its turn on a busy machine.
    static std::chrono::seconds patiently() {
        return std::chrono::duration_cast<std::chrono::seconds>(korvix::testing::give_up_after());
    }
    ScratchFolder scratch;
    // Several servers in a case can use this path in turn, because each removes the file when it
    // is destroyed; bind() fails on a path that already exists.
    fs::path socket = scratch / "engine.sock";
};

TEST_F(TransportTest, SendsOneLineAndReturnsTheFirstReplyLine) {
    struct Case {
        std::string reply;
        std::string expected;
    };
    // The second reply shows that text after the first line feed is dropped, the third that a bare
    // line feed is a valid, empty reply.
    const Case cases[] = {
        {"{\"ok\":true}\n", "{\"ok\":true}"},
        {"first\nsecond\n", "first"},
        {"\n", ""},
    };
    for (const Case& c : cases) {
        std::string received;
        SocketTestServer server(socket, [&](int connection) {
            received = readLine(connection);
            writeAll(connection, c.reply);
        });
        ASSERT_TRUE(server.bound());
        auto reply = Transport::exchange(socket.string(), "{\"action\":\"status\"}", patiently());
        ASSERT_TRUE(reply.ok()) << reply.error().errorDescription();
        EXPECT_EQ(*reply, c.expected);
        // The transport adds the line feed itself. The handler stored this text before it wrote
        // the reply, so it is complete once exchange() has returned.
        EXPECT_EQ(received, "{\"action\":\"status\"}\n");
    }
}

TEST_F(TransportTest, RequestSizeLimitExcludesTheLineFeedAndIsCheckedBeforeConnecting) {
    std::size_t received = 0;
    SocketTestServer server(socket, [&](int connection) {
        received = readLine(connection).size();
        writeAll(connection, "ok\n");
    });
    // The limit is inclusive: a request of exactly maxRequestBytes passes, and the server reads
    // one byte more, the line feed.
    EXPECT_TRUE(Transport::exchange(socket.string(), std::string(Transport::maxRequestBytes, 'x'), patiently()).ok());
    EXPECT_EQ(received, Transport::maxRequestBytes + 1);

    auto refused = Transport::exchange(socket.string(), std::string(Transport::maxRequestBytes + 1, 'x'), 2s);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), EngineFailure::rejected("This configuration is too large for the window engine."));
    // The one connection is that of the accepted request above.
    EXPECT_EQ(server.connections(), 1) << "no connection for a refused request";
}

TEST_F(TransportTest, SocketPathMustFitWithItsTerminatingZero) {
    // The folder part is shared; the file name pads the path to the length wanted.
    const std::string folder = scratch.path().string() + "/";
    // Keeps the subtractions below from wrapping round and leaves room for a file name. A folder
    // part of 40 characters, for example, gets names of 63 and 64.
    ASSERT_LT(folder.size(), 90u);
    const fs::path fits = folder + std::string(103 - folder.size(), 'a');
    // One character more than fits: 103 characters and the terminating zero make 104 bytes, the
    // most the transport takes, although the address field on Linux holds 108.
    const fs::path tooLong = folder + std::string(104 - folder.size(), 'b');
    ASSERT_EQ(fits.string().size(), 103u);
    SocketTestServer server(fits, [](int connection) {
        readLine(connection);
        writeAll(connection, "ok\n");
    });
    ASSERT_TRUE(server.bound());
    EXPECT_TRUE(Transport::exchange(fits.string(), "x", patiently()).ok());
    auto refused = Transport::exchange(tooLong.string(), "x", 2s);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), EngineFailure::unavailable());
    EXPECT_FALSE(Transport::peerProcessID(tooLong.string()).has_value());
}

TEST_F(TransportTest, NobodyListeningIsNotRunning) {
    // Here the socket file does not exist at all; below it exists but nobody listens. Both have to
    // give the same failure.
    EXPECT_EQ(Transport::exchange(socket.string(), "x", 1s).error(), EngineFailure::notRunning());
    // A socket file left by a process that has gone.
    const int orphan = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    // bind() creates the file and closing the descriptor does not remove it, so connecting finds a
    // socket that refuses.
    ASSERT_EQ(::bind(orphan, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(orphan);
    EXPECT_EQ(Transport::exchange(socket.string(), "x", 1s).error(), EngineFailure::notRunning());
    EXPECT_FALSE(Transport::peerProcessID(socket.string()).has_value());
}

TEST_F(TransportTest, PeerOfAnotherUserIsIncompatibleBeforeAnythingIsSent) {
    // The starting value tells a handler that never ran from one that ran and read nothing.
    std::string received = "untouched";
    {
        SocketTestServer server(socket, [&](int connection) { received = readLine(connection); });
        // The server belongs to the current user, so the mismatch is made from the other side, by
        // expecting the next user id.
        auto reply = Transport::exchange(socket.string(), "secret", patiently(), ::getuid() + 1);
        ASSERT_FALSE(reply.ok());
        EXPECT_EQ(reply.error(), EngineFailure::incompatible());
        // Without this wait the server could begin stopping before it accepted the connection,
        // which would then be closed unhandled and leave "untouched" in place.
        EXPECT_TRUE(server.waitHandled(1));
    }
    EXPECT_EQ(received, "") << "the client closed without writing";

    SocketTestServer server(socket, [](int) {});
    EXPECT_FALSE(Transport::peerProcessID(socket.string(), ::getuid() + 1).has_value());
    // The handler writes nothing, so the process id does not depend on a reply. Server and client
    // share this process, hence getpid().
    EXPECT_EQ(Transport::peerProcessID(socket.string()), ::getpid());
}

TEST_F(TransportTest, ClosedSilentOrTricklingPeersTimeOut) {
    // Closes after half a line.
    {
        SocketTestServer server(socket, [](int connection) {
            readLine(connection);
            writeAll(connection, "{\"half\":");
        });
        // The half line is not passed on as a reply: a peer that closes too early gives the same
        // failure as one that stays silent.
        EXPECT_EQ(Transport::exchange(socket.string(), "x", 2s).error(), EngineFailure::timedOut());
    }
    // Answers nothing until the client has given up.
    {
        std::atomic<bool> release{false};
        SocketTestServer server(socket, [&](int connection) {
            readLine(connection);
            while (!release) std::this_thread::sleep_for(10ms);
        });
        EXPECT_EQ(Transport::exchange(socket.string(), "x", 1s).error(), EngineFailure::timedOut());
        // Has to be set before the block ends, since the server's destructor joins the thread that
        // is still looping in the handler.
        release = true;
    }
    // Keeps sending a byte at a time without ever ending the line: the whole
    // exchange has one deadline, not one per read.
    {
        std::atomic<bool> release{false};
        SocketTestServer server(socket, [&](int connection) {
            readLine(connection);
            // A byte every 100 ms would keep renewing a one-second limit per read, so this
            // exchange ends only if the deadline covers it as a whole. Once the client has gone,
            // writeAll() returns quietly and the loop runs on until released.
            while (!release) {
                writeAll(connection, "x");
                std::this_thread::sleep_for(100ms);
            }
        });
        EXPECT_EQ(Transport::exchange(socket.string(), "x", 1s).error(), EngineFailure::timedOut());
        release = true;
    }
}

TEST_F(TransportTest, ReplyInSmallPiecesIsGatheredUpToItsLineFeed) {
    SocketTestServer server(socket, [](int connection) {
        readLine(connection);
        // Eleven separate writes, 2 ms apart, make the client gather the line over several reads.
        // The last piece carries the line feed together with surplus text that must not show up in
        // the reply.
        for (char c : std::string("{\"ok\":true}")) {
            writeAll(connection, std::string(1, c));
            std::this_thread::sleep_for(2ms);
        }
        writeAll(connection, "\nrest");
    });
    auto reply = Transport::exchange(socket.string(), "x", 0s);
    ASSERT_TRUE(reply.ok()) << "a time-out of 0 is the default deadline, not none";
    EXPECT_EQ(*reply, "{\"ok\":true}");
}

TEST_F(TransportTest, ReplyWithoutLineFeedIsRefusedAtTheSizeLimit) {
    SocketTestServer server(socket, [](int connection) {
        readLine(connection);
        // More than the transport accepts, with no line feed anywhere. The client may close before
        // all of it is sent, and writeAll() then stops.
        writeAll(connection, std::string(1'100'000, 'x'));
    });
    auto reply = Transport::exchange(socket.string(), "x", patiently());
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), EngineFailure::rejected("The window engine response exceeded its size limit."));
}

TEST_F(TransportTest, EveryPathClosesItsSocket) {
    // Counted while no server exists. A server holds descriptors of its own, so the block below
    // has to end before the second count.
    const std::size_t before = openDescriptors();
    {
        SocketTestServer server(socket, [](int connection) {
            readLine(connection);
            writeAll(connection, "ok\n");
        });
        EXPECT_TRUE(Transport::exchange(socket.string(), "x", patiently()).ok());
        EXPECT_FALSE(Transport::exchange(socket.string(), "x", patiently(), ::getuid() + 1).ok());
        EXPECT_TRUE(Transport::peerProcessID(socket.string()).has_value());
    }
    // With the server gone, this covers the path on which connecting fails.
    EXPECT_FALSE(Transport::exchange(socket.string(), "x", 1s).ok());
    EXPECT_EQ(openDescriptors(), before);
}

}  // namespace
}  // namespace korvix_app::engine_link
