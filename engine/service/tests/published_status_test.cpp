// A publication's text and the replies written from it are byte for byte what
// writing the document copied with its revision gives.

#include "engine/service/published_status.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "base/json/reader.h"
#include "base/json/writer.h"
#include "engine/service/request_channel.h"
#include "engine/service/socket_support.h"
#include "engine/service/status_monitor.h"

namespace korvix_engine::service {
namespace {

korvix::json::Object object_of(std::string_view text) {
    auto value = korvix::json::parse_value(text);
    EXPECT_TRUE(value && value->is_object()) << text;
    return value && value->is_object() ? value->as_object() : korvix::json::Object{};
}

TEST(PublishedStatus, TextIsTheDocumentWithItsRevisionInPlace) {
    const char* documents[] = {
        "{}",
        R"({"activeProfile":null,"paused":false,"profiles":[]})",                // all keys before it
        R"({"running":true,"windows":[{"frame":{"x":-5},"id":4}]})",             // all after it
        R"({"profiles":[],"revisio":1,"revisionX":"é\t","running":true})",       // neighbours in byte order
        R"({"axis":"vertical","revision":99,"zeta":0.5})",                       // a stale revision of its own
    };
    for (const char* text : documents) {
        SCOPED_TRACE(text);
        const korvix::json::Object document = object_of(text);
        const PublishedStatus published(document, 7);
        EXPECT_EQ(published.text(), korvix::json::to_compact(status_with_revision(document, 7)));
        EXPECT_EQ(published.value(), status_with_revision(document, 7));
        // Published as text written beforehand, and read back as a value.
        const PublishedStatus written(StatusText::of(document), 7);
        EXPECT_EQ(written.text(), published.text());
        EXPECT_EQ(written.value(), published.value());
    }
}

// `text` cut at `cuts` (ascending offsets), each piece in a string of its own.
StatusText cut(std::string_view text, std::vector<std::size_t> cuts, std::size_t revision_at) {
    std::vector<StatusText::Piece> pieces;
    std::size_t from = 0;
    cuts.push_back(text.size());
    for (std::size_t to : cuts) {
        auto owner = std::make_shared<const std::string>(text.substr(from, to - from));
        pieces.push_back({owner, *owner});
        from = to;
    }
    return StatusText(std::move(pieces), revision_at);
}

TEST(PublishedStatus, TextInPiecesGivesTheSameReplyWhereverItIsCut) {
    const korvix::json::Object document =
        object_of(R"({"axis":"vertical","paused":false,"running":true,"windows":[{"id":4},{"id":5}]})");
    const StatusText whole = StatusText::of(document);
    const std::string text = whole.joined();
    const std::string expected = PublishedStatus(document, 3).text();
    // Every cut in two, cuts on both sides of "revision", and a piece per byte.
    std::vector<std::vector<std::size_t>> cuts;
    for (std::size_t at = 0; at <= text.size(); ++at) cuts.push_back({at});
    cuts.push_back({whole.revision_at() - 1, whole.revision_at(), whole.revision_at() + 1});
    std::vector<std::size_t> every;
    for (std::size_t at = 1; at < text.size(); ++at) every.push_back(at);
    cuts.push_back(every);
    for (const std::vector<std::size_t>& at : cuts) {
        SCOPED_TRACE(::testing::PrintToString(at));
        const StatusText pieces = cut(text, at, whole.revision_at());
        EXPECT_EQ(pieces.joined(), text);
        EXPECT_TRUE(pieces == whole);
        EXPECT_EQ(PublishedStatus(pieces, 3).text(), expected);
        EXPECT_EQ(PublishedStatus(pieces, 3).value(), status_with_revision(document, 3));
    }
}

TEST(PublishedStatus, TextsInPiecesAreEqualOnlyWhenTheirBytesAre) {
    const auto shared = std::make_shared<const std::string>(R"({"id":4},{"id":5})");
    const StatusText::Piece kept{shared, *shared};
    auto own = [](std::string_view bytes) {
        auto owner = std::make_shared<const std::string>(bytes);
        return StatusText::Piece{owner, *owner};
    };
    struct Case {
        const char* name;
        StatusText left, right;
        bool equal;
    };
    const Case cases[] = {
        {"the same shared piece", StatusText({own("["), kept, own("]")}, 0), StatusText({own("["), kept, own("]")}, 0), true},
        {"a shared piece against a copy cut elsewhere", StatusText({own("["), kept, own("]")}, 0),
         StatusText({own(R"([{"id":4},)"), own(R"({"id":5}])")}, 0), true},
        {"a byte apart after a shared piece", StatusText({own("["), kept, own("]")}, 0),
         StatusText({own("["), kept, own("}")}, 0), false},
        {"a byte apart inside a copy", StatusText({own("["), kept, own("]")}, 0),
         StatusText({own(R"([{"id":4},{"id":6}])")}, 0), false},
        {"one a prefix of the other", StatusText({own("["), kept}, 0), StatusText({own("["), kept, own("]")}, 0), false},
        {"part of a shared piece against all of it", StatusText({own("["), {shared, std::string_view(*shared).substr(1)}}, 0),
         StatusText({own("["), kept}, 0), false},
        {"empty pieces count for nothing", StatusText({own("["), own(""), kept, own("]")}, 0),
         StatusText({own("["), kept, own(""), own("]")}, 0), true},
        {"the same bytes, revision elsewhere", StatusText({own("["), kept, own("]")}, 0),
         StatusText({own("["), kept, own("]")}, 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.left == c.right, c.equal);
        EXPECT_EQ(c.right == c.left, c.equal);
    }
}

std::string read_all(int fd) {
    std::string bytes;
    char buffer[64 * 1024];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(n));
    return bytes;
}

// A status reply of `windows` entries of about 30 bytes each.
Reply large_status_reply(StatusMonitor& monitor, int windows) {
    korvix::json::Array entries;
    for (int i = 0; i < windows; ++i)
        entries.emplace_back(korvix::json::Object::from_members({{"appName", "Mail\t" + std::to_string(i)}, {"id", i}}));
    return Reply::with_status(
        "id \"7\"", monitor.publish(korvix::json::Object::from_members({{"paused", false}, {"windows", entries}})));
}

TEST(PublishedStatus, AReplyCarryingItIsWrittenAsTheWholeReplyWouldBe) {
    // Large enough to go out in several sends; the reply goes out from the
    // text's pieces, so also as more pieces than one send takes, with
    // "revision" inside a piece and on a cut.
    StatusMonitor monitor;
    const Reply whole = large_status_reply(monitor, 5000);
    const StatusText& written = whole.status->written();
    const std::string text = written.joined();
    std::vector<std::size_t> every_entry;
    for (std::size_t at = text.find("},{"); at != std::string::npos; at = text.find("},{", at + 1))
        every_entry.push_back(at + 1);
    struct Case {
        const char* name;
        std::vector<std::size_t> cuts;
    };
    const Case cases[] = {
        {"one piece", {}},
        {"a piece per entry", every_entry},
        {"cut where the revision goes", {written.revision_at()}},
        {"cut a byte after it", {written.revision_at() + 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Reply reply = Reply::with_status(
            whole.response.id, std::make_shared<const PublishedStatus>(cut(text, c.cuts, written.revision_at()),
                                                                       whole.status->revision()));
        // From the pieces, then from the text written whole.
        for (const bool written_whole : {false, true}) {
            SCOPED_TRACE(written_whole ? "text written" : "pieces");
            ASSERT_EQ(reply.status->text_if_written() != nullptr, written_whole);
            int ends[2];
            ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
            auto received = std::async(std::launch::async, [&] { return read_all(ends[1]); });
            write_reply(ends[0], reply);
            ::close(ends[0]);
            EXPECT_EQ(received.get(), formats::response_text(whole.whole()) + "\n");
            ::close(ends[1]);
            (void)reply.status->text();
        }
    }
}

TEST(PublishedStatus, AReplyGoesOutInOneWriteWhateverThePeerReadsMeanwhile) {
    // About a megabyte, several times a socket's usual buffer: the connection
    // makes room for all of it instead of waiting, buffer by buffer, for the
    // peer to read.
    StatusMonitor monitor;
    const Reply reply = large_status_reply(monitor, 30'000);
    const std::string expected = formats::response_text(reply.whole()) + "\n";
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    {
        // Whether this system grants that much at all, asked on a pair of its own.
        int trial[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, trial), 0);
        make_room_for(trial[0], expected.size());
        int room = 0;
        socklen_t length = sizeof room;
        ASSERT_EQ(::getsockopt(trial[0], SOL_SOCKET, SO_SNDBUF, &room, &length), 0);
        ::close(trial[0]);
        ::close(trial[1]);
        if (static_cast<std::size_t>(room) < expected.size()) {
            ::close(ends[0]);
            ::close(ends[1]);
            GTEST_SKIP() << "this system keeps send buffers under " << expected.size() << " bytes";
        }
    }
    // Nobody reads until the writer is done; a reply that did not fit would
    // wait for the deadline and be cut there.
    write_reply(ends[0], reply, std::chrono::steady_clock::now() + std::chrono::seconds(2));
    ::close(ends[0]);
    const std::string received = read_all(ends[1]);
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected);
    ::close(ends[1]);
}

}  // namespace
}  // namespace korvix_engine::service
