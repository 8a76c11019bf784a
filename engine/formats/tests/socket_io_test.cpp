/*
 * Sends replies, requests and lists of pieces through a connected socket pair and compares what
 * the other end receives, byte for byte. Large transfers need a reader on a second thread while
 * the test writes. The writing side is then shut down, because read_all returns only at the end of
 * the stream.
 */
#include "engine/formats/socket_io.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/formats/envelope.h"
#include "base/testing/patience.h"

namespace korvix_engine::formats {
namespace {

// A connected pair of stream sockets, closed at the end of the test.
struct SocketPair {
    int ends[2] = {-1, -1};
    SocketPair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0); }
    ~SocketPair() {
        // Skips an end already marked -1; closing its old number again could hit a descriptor
        // opened since.
        for (int fd : ends) {
            if (fd >= 0) ::close(fd);
        }
    }
    void close_peer() {
        ::close(ends[1]);
        ends[1] = -1;
    }
};

// Collects bytes until end of stream or an error, so it blocks for as long as the peer keeps its
// writing side open.
std::string read_all(int fd) {
    std::string bytes;
    char buffer[8192];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(n));
    return bytes;
}

TEST(SocketWriting, LargeRepliesArriveWhole) {
    // Bigger than several chunks, with escapes inside the long string.
    korvix::json::Array rows;
    for (int i = 0; i < 20000; ++i) rows.emplace_back(std::string("row\t") + std::to_string(i));
    Response response = Response::success("7", korvix::json::Object::from_members({{"rows", rows}}));

    SocketPair pair;
    // The reader must be running before the write: the reply outgrows the socket buffer, and a
    // blocking write without a reader would never finish.
    auto received = std::async(std::launch::async, [&] { return read_all(pair.ends[1]); });
    ASSERT_TRUE(write_response(pair.ends[0], response));
    ::shutdown(pair.ends[0], SHUT_WR);
    EXPECT_EQ(received.get(), response_text(response));
}

TEST(SocketWriting, ManyPiecesArriveWholeAndInOrderThroughASmallBuffer) {
    // More pieces than one send takes, empty ones among them, through a
    // buffer small enough that sends stop part-way through a piece.
    std::vector<std::string> owners;
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        // Length and letter both depend on the index, so lost or swapped pieces change the result:
        // piece 8 is eight times the letter i, and piece 7 is empty.
        owners.push_back(i % 7 == 0 ? "" : std::string(static_cast<std::size_t>(i % 300), static_cast<char>('a' + i % 26)));
        expected += owners.back();
    }
    std::vector<std::string_view> pieces(owners.begin(), owners.end());
    for (std::optional<Deadline> deadline : {std::optional<Deadline>{}, std::optional<Deadline>{std::chrono::steady_clock::now() + korvix::testing::give_up_after()}}) {
        SCOPED_TRACE(deadline ? "with a deadline" : "blocking");
        SocketPair pair;
        const int small = 4096;
        ASSERT_EQ(::setsockopt(pair.ends[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
        auto received = std::async(std::launch::async, [&] { return read_all(pair.ends[1]); });
        // Each round passes its own copy of the list, which leaves the original whole for the next
        // one.
        std::vector<std::string_view> sent = pieces;
        ASSERT_TRUE(send_all(pair.ends[0], sent, deadline));
        ::shutdown(pair.ends[0], SHUT_WR);
        // Compares inside EXPECT_TRUE so that a mismatch does not print both long texts.
        EXPECT_TRUE(received.get() == expected);
    }
}

TEST(SocketWriting, AClosedPeerIsAnOrdinaryWriteError) {
    // With the default SIGPIPE action, a send without MSG_NOSIGNAL would end
    // this test program here.
    ASSERT_EQ(std::signal(SIGPIPE, SIG_DFL), SIG_DFL);

    SocketPair pair;
    pair.close_peer();
    auto reply = write_response(pair.ends[0], Response::failure("", "Too many open connections"));
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().message, "Broken pipe (os error 32)");

    auto request = write_request(pair.ends[0], Request{.id = "1", .action = "status"});
    ASSERT_FALSE(request);
    // The failure struck the request itself, before its closing line feed was due.
    EXPECT_FALSE(request.error().in_line_feed);
    EXPECT_EQ(request.error().message, "Broken pipe (os error 32)");
    EXPECT_FALSE(send_all(pair.ends[0], "\n"));
}

TEST(SocketWriting, RequestEndsWithItsLineFeed) {
    SocketPair pair;
    Request request{.id = "12", .action = "status"};
    ASSERT_TRUE(write_request(pair.ends[0], request));
    ::shutdown(pair.ends[0], SHUT_WR);
    // No second thread is needed, as a request this short fits in the socket buffer.
    EXPECT_EQ(read_all(pair.ends[1]), request_line(request));
}

}  // namespace
}  // namespace korvix_engine::formats
