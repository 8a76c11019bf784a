// A publication's text and the replies written from it are byte for byte what
// writing the document copied with its revision gives.

#include "engine/service/published_status.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>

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
    }
}

std::string read_all(int fd) {
    std::string bytes;
    char buffer[64 * 1024];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(n));
    return bytes;
}

TEST(PublishedStatus, AReplyCarryingItIsWrittenAsTheWholeReplyWouldBe) {
    // Large enough to go out in several sends.
    korvix::json::Array windows;
    for (int i = 0; i < 5000; ++i)
        windows.emplace_back(korvix::json::Object::from_members({{"appName", "Mail\t" + std::to_string(i)}, {"id", i}}));
    StatusMonitor monitor;
    const Reply reply = Reply::with_status(
        "id \"7\"", monitor.publish(korvix::json::Object::from_members({{"paused", false}, {"windows", windows}})));

    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    auto received = std::async(std::launch::async, [&] { return read_all(ends[1]); });
    write_reply(ends[0], reply);
    ::close(ends[0]);
    EXPECT_EQ(received.get(), formats::response_text(reply.whole()) + "\n");
    ::close(ends[1]);
}

}  // namespace
}  // namespace korvix_engine::service
