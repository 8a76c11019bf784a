// The server against real clients on a real socket: one request per connection,
// queued for the main loop or refused with the protocol's texts.

#include <sys/stat.h>

#include <atomic>
#include <thread>
#include <vector>

#include <spdlog/spdlog.h>

#include "base/testing/no_free_descriptors.h"
#include "engine/service/socket_server.h"
#include "engine/service/status_monitor.h"
#include "engine/service/tests/service_test_support.h"
#include "base/testing/patience.h"

namespace korvix_engine::service {
namespace {

using namespace std::chrono_literals;
using formats::Response;
using testing::Client;
using testing::request_line;

// Each test runs its own server on a socket in a temporary folder, and the test body plays the
// main loop: it takes work from requests() and answers through the queued request's reply.
// Counters on server() show how far the connection side has got, so tests poll them before acting.
class SocketServerTest : public ::testing::Test {
protected:
    void SetUp() override { start(); }

    // Returns void because the ASSERT macros leave a function with a plain return. The monitor
    // passed in is whatever monitor_ holds at that moment, so a test can swap it and then restart.
    void start(ServerOptions options = patient()) {
        // A connection thread may still wake after the test is over (connections
        // finish on their own), so the counter it touches is shared, not the fixture's.
        auto served = serve_socket(
            socket_path(),
            [wakes = wakes_]() -> korvix::Result<void, core::EngineError> {
                ++*wakes;
                return {};
            },
            monitor_, options);
        ASSERT_TRUE(served) << served.error().display();
        served_.emplace(std::move(*served));
    }

    // Long enough that a busy machine never trips them by accident.
    static ServerOptions patient() {
        ServerOptions options;
        // The io limit covers both reading the request line and writing the reply; engine_reply
        // covers only the wait for the main loop's answer. Tests shorten one and leave the other
        // long, so the limit that fires is known.
        options.timeouts.io = korvix::testing::give_up_after();
        options.timeouts.engine_reply = korvix::testing::give_up_after();
        return options;
    }

    void restart(ServerOptions options) {
        // The old server must be gone before the new one takes the same socket path. Without the
        // reset, start() would call serve_socket while the old one still held it.
        served_.reset();
        start(options);
    }

    std::filesystem::path socket_path() const { return folder_ / "engine.sock"; }
    RequestReceiver& requests() { return served_->requests; }
    SocketServer& server() { return served_->server; }

    // Members are destroyed in reverse order, so served_ goes first and the folder holding its
    // socket goes last. Keep served_ at the end.
    testing::TempFolder folder_;
    std::shared_ptr<StatusMonitor> monitor_ = std::make_shared<StatusMonitor>();
    std::shared_ptr<std::atomic<int>> wakes_ = std::make_shared<std::atomic<int>>(0);
    std::optional<ServedSocket> served_;
};

TEST_F(SocketServerTest, QueuedRequestIsAnsweredWithTheMainLoopsReplyAsItIs) {
    Client client(socket_path());
    ASSERT_TRUE(client.connected());
    // The id inside args is a separate value from the envelope's "42"; the checks below would show
    // it if the two were mixed up.
    client.send(request_line("42", "stack", korvix::json::Object::from_members({{"id", 7}})));

    auto queued = requests().receive_for(korvix::testing::give_up_after());
    ASSERT_TRUE(queued.value);
    EXPECT_EQ(queued.value->request.id, "42");
    EXPECT_EQ(queued.value->request.action, "stack");
    EXPECT_EQ(queued.value->request.args, korvix::json::Value(korvix::json::Object::from_members({{"id", 7}})));

    // Whatever the main loop answers goes out unchanged, its id included.
    Response answer = Response::failure("42", "No focused window");
    // try_send returns true when nobody is left to take the answer, so false is the good outcome
    // here and throughout these tests.
    EXPECT_FALSE(queued.value->reply.try_send(answer));
    EXPECT_EQ(client.reply(), answer);
    // One queued request wakes the main loop exactly once.
    EXPECT_EQ(wakes_->load(), 1);
}

TEST_F(SocketServerTest, RequestWithoutArgsIsServedWithAnEmptyObject) {
    Client client(socket_path());
    // Written out by hand so that the args key is absent altogether; the handler must then see an
    // empty object, not null.
    client.send(R"({"version":1,"id":"a","action":"status"})" "\n");
    auto queued = requests().receive_for(korvix::testing::give_up_after());
    ASSERT_TRUE(queued.value);
    EXPECT_EQ(queued.value->request.args, korvix::json::Value(korvix::json::Object{}));
}

TEST_F(SocketServerTest, UnansweredRequestTimesOutWithItsId) {
    ServerOptions hasty = patient();
    // Only the wait for the main loop is shortened, so reading the request and writing the refusal
    // keep their long limits.
    hasty.timeouts.engine_reply = 50ms;
    restart(hasty);
    Client client(socket_path());
    client.send(request_line("7", "status"));
    // The line was parsed before the time-out, so the refusal can carry its id, unlike refusals
    // made before an id is known.
    EXPECT_EQ(client.reply(), Response::failure("7", "Engine response timed out"));
    // The request is still there for the main loop; its late answer is dropped.
    auto queued = requests().try_receive();
    ASSERT_TRUE(queued.value);
    // True this time: the connection gave up waiting, so the reply has no receiver any more.
    EXPECT_TRUE(queued.value->reply.try_send(Response::success("7", korvix::json::Object{})));
}

// One bad input and the reply it earns. The bytes go out exactly as given, so a case must bring
// its own line feed if it wants one.
struct RefusalCase {
    const char* name;
    std::string bytes;
    bool close_after_sending;
    Response expected;
};

TEST_F(SocketServerTest, RefusalsOnTheWire) {
    // One byte over the limit and no line feed: the server has to refuse on length alone, since
    // the client neither ends the line nor closes.
    const std::string oversize(formats::kMaxRequestLineBytes + 1, ' ');
    // Kept in a variable because the expected text below comes from running the parser on the same
    // bytes.
    const std::string unknown_key = R"({"version":1,"id":"1","action":"x","extra":0})" "\n";
    // The expected id tells how far reading got: it is empty when the line is incomplete, badly
    // encoded or has an unknown key, and filled in for the version and args cases, where the
    // envelope could be read. In the version case, offset 11 is the digit after the eleven
    // characters {"version": at the start of the line. The UTF-8 case is not a raw string, because
    // there \xff would be four characters instead of one byte.
    const RefusalCase cases[] = {
        {"longer than the limit", oversize, false,
         Response::failure("", "Request exceeds size limit or is not newline terminated")},
        {"no line feed before the client closes", request_line("1", "status").substr(0, 40), true,
         Response::failure("", "Request exceeds size limit or is not newline terminated")},
        {"unknown key", unknown_key, false,
         Response::failure("", formats::parse_request(unknown_key).error().text())},
        {"not UTF-8", "{\"version\":1,\"id\":\"\xff\",\"action\":\"x\"}\n", false,
         Response::failure("", "stream did not contain valid UTF-8")},
        {"version 2", request_line("9", "status").replace(11, 1, "2"), false,
         Response::failure("9", "Unsupported protocol version; upgrade app and engine together")},
        {"args not an object", R"({"version":1,"id":"3","action":"x","args":[]})" "\n", false,
         Response::failure("3", "Invalid request envelope")},
    };
    // A connection serves a single request, so each case needs a client of its own.
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        Client client(socket_path());
        if (!c.bytes.empty()) client.send(c.bytes);
        // Ends only the sending direction; the client still has to read its refusal on the next
        // line.
        if (c.close_after_sending) client.finish_writing();
        EXPECT_EQ(client.reply(), c.expected);
    }
    // Checked after every reply has come in, so all the refusals have been decided by now. They
    // must neither queue a request nor wake the main loop.
    EXPECT_FALSE(requests().try_receive().value) << "a refused request reached the main loop";
    EXPECT_EQ(wakes_->load(), 0);
}

TEST_F(SocketServerTest, PeerThatLeftBeforeItsReplyIsAnOrdinaryWriteFailure) {
    // Declared outside the block so that the request outlives its client, whose destructor runs at
    // the closing brace.
    std::optional<QueuedRequest> queued;
    {
        Client client(socket_path());
        client.send(request_line("gone", "status"));
        queued = std::move(requests().receive_for(korvix::testing::give_up_after()).value);
        ASSERT_TRUE(queued);
    }
    // The reply goes to a closed peer: no signal may end the process.
    EXPECT_FALSE(queued->reply.try_send(Response::success("gone", korvix::json::Object{})));
    while (server().open_connections() != 0) std::this_thread::sleep_for(1ms);

    // A second request proves that the process and the listener both survived the failed write.
    Client next(socket_path());
    next.send(request_line("next", "status"));
    ASSERT_TRUE(requests().receive_for(korvix::testing::give_up_after()).value);
}

TEST_F(SocketServerTest, AClientThatSendsNothingIsToldItsRequestDidNotArriveInTime) {
    ServerOptions hasty = patient();
    // With io at 50 ms, the silent client runs out of time while the server is still waiting for
    // its line.
    hasty.timeouts.io = 50ms;
    restart(hasty);
    Client client(socket_path());
    // No line was read, so there is no id to give back and it stays empty.
    EXPECT_EQ(client.reply(), Response::failure("", "Request did not arrive in time"));
}

TEST_F(SocketServerTest, OnlyTheFirstLineOfAConnectionIsServed) {
    Client client(socket_path());
    // Both lines leave in a single send, so the second is not held back until the first has been
    // answered.
    client.send(request_line("1", "status") + request_line("2", "status"));
    auto queued = requests().receive_for(korvix::testing::give_up_after());
    ASSERT_TRUE(queued.value);
    EXPECT_EQ(queued.value->request.id, "1");
    EXPECT_FALSE(queued.value->reply.try_send(Response::success("1", korvix::json::Object{})));
    EXPECT_EQ(client.reply(), Response::success("1", korvix::json::Object{}));
    // The first request's reply has already arrived here, so a second line that was going to be
    // served from the same read would have had its chance.
    EXPECT_FALSE(requests().try_receive().value);
}

TEST_F(SocketServerTest, OnlyWholeRequestsTakeAPlaceAndTheSeventeenthIsTurnedAway) {
    // Clients that have sent nothing hold no place.
    std::vector<std::unique_ptr<Client>> idle;
    // Twice the limit, 32 connections for 16 places: if idle clients counted, the requests below
    // could not all be taken.
    for (std::size_t i = 0; i < 2 * kMaxOpenConnections; ++i) {
        idle.push_back(std::make_unique<Client>(socket_path()));
        ASSERT_TRUE(idle.back()->connected());
    }
    // Sixteen requests the main loop has not answered yet hold every place.
    std::vector<std::unique_ptr<Client>> held;
    // Keeping each queued request keeps its answer outstanding, and so its place taken.
    std::vector<QueuedRequest> queued;
    for (std::size_t i = 0; i < kMaxOpenConnections; ++i) {
        held.push_back(std::make_unique<Client>(socket_path()));
        held.back()->send(request_line(std::to_string(i), "focus"));
        // Each request is received before the next is sent, so queued and held stay in step: the
        // front of both is request "0".
        auto next = requests().receive_for(korvix::testing::give_up_after());
        ASSERT_TRUE(next.value);
        queued.push_back(std::move(*next.value));
    }
    // Counts only the connections whose request has been read in full; the 32 idle ones do not
    // show here.
    EXPECT_EQ(server().open_connections(), kMaxOpenConnections);
    Client extra(socket_path());
    extra.send(request_line("17", "focus"));
    // The refusal has an empty id although the client sent "17". A long poll turned away for lack
    // of a place does get its id back, as a later test shows.
    EXPECT_EQ(extra.reply(), Response::failure("", "Too many open connections"));

    // A place given back is served again.
    EXPECT_FALSE(queued.front().reply.try_send(Response::success("0", korvix::json::Object{})));
    // The client can see its reply slightly before the server gives the place back, which is why
    // the loop below polls the count before another request is sent.
    EXPECT_EQ(held.front()->reply(), Response::success("0", korvix::json::Object{}));
    while (server().open_connections() == kMaxOpenConnections) std::this_thread::sleep_for(1ms);
    // The oldest idle client sends only now, which shows that a connection made before the places
    // filled up can still use one that comes free.
    idle.front()->send(request_line("late", "focus"));
    auto late = requests().receive_for(korvix::testing::give_up_after());
    ASSERT_TRUE(late.value);
    EXPECT_EQ(late.value->request.id, "late");
}

TEST_F(SocketServerTest, TheConnectionThatWaitedLongestMakesRoomForANewOne) {
    std::vector<std::unique_ptr<Client>> idle;
    // Fills the waiting list exactly. The loop below then waits until the server has accepted them
    // all, so that the next client is the one that goes over the limit.
    for (std::size_t i = 0; i < kMaxWaitingConnections; ++i) idle.push_back(std::make_unique<Client>(socket_path()));
    while (server().waiting_connections() != kMaxWaitingConnections) std::this_thread::sleep_for(1ms);
    Client fresh(socket_path());
    // The front client connected first and sent nothing, so a reply here can only be the notice
    // that it was pushed out.
    EXPECT_EQ(idle.front()->reply(), Response::failure("", "Too many open connections"));
    // One out and one in: the count stays at the limit.
    EXPECT_EQ(server().waiting_connections(), kMaxWaitingConnections);
    // The newcomer must be a full connection and not just the cause of the removal, so its request
    // has to reach the main loop.
    fresh.send(request_line("fresh", "focus"));
    auto queued = requests().receive_for(korvix::testing::give_up_after());
    ASSERT_TRUE(queued.value);
    EXPECT_EQ(queued.value->request.id, "fresh");
}

TEST_F(SocketServerTest, PeerOfAnotherUserIsClosedWithoutAReply) {
    ServerOptions other_user = patient();
    // An owner id that differs from this process's own makes the test's client the foreign user,
    // with no second account needed.
    other_user.owner = ::geteuid() + 1;
    restart(other_user);

    Client client(socket_path());
    ASSERT_TRUE(client.connected());
    // Connecting succeeds, since the kernel completes it before the server looks at the peer. The
    // refusal shows as an end of stream with no bytes before it.
    EXPECT_EQ(client.read_all(), "");
    EXPECT_FALSE(requests().try_receive().value);
}

TEST_F(SocketServerTest, WaitStatusBeforeAnyPublicationWaitsForIt) {
    {
        Client client(socket_path());
        // Revision 0 is also what a monitor reports before its first publication, so the client is
        // up to date with nothing and has to wait.
        client.send(request_line("w", "wait-status", korvix::json::Object::from_members({{"revision", 0}})));
        while (server().open_connections() == 0) std::this_thread::sleep_for(1ms);
        // Gives the connection time to enter the wait. If the publication came first, the test
        // would still pass, because revision 1 differs from the requested 0 and is answered at
        // once.
        std::this_thread::sleep_for(20ms);
        monitor_->publish(korvix::json::Object::from_members({{"paused", false}}));
        EXPECT_EQ(client.reply(),
                  Response::success("w", korvix::json::Object::from_members({{"paused", false}, {"revision", 1}})));
        // The monitor answered, so the main loop has nothing to do.
        EXPECT_FALSE(requests().try_receive().value);
    }
    // Nothing published within its time: the main loop answers it as a status request.
    monitor_ = std::make_shared<StatusMonitor>();
    // The running server holds the old monitor, which already has a document; only a restart hands
    // it the empty one.
    restart(patient());
    Client client(socket_path());
    client.send(request_line("w", "wait-status", korvix::json::Object::from_members({{"revision", 0}, {"timeoutMs", 10}})));
    auto queued = requests().receive_for(korvix::testing::give_up_after());
    ASSERT_TRUE(queued.value);
    // The action has changed from "wait-status" to "status" while the id stayed, so the main loop
    // needs no knowledge of long polls and the client can still match its answer.
    EXPECT_EQ(queued.value->request.action, "status");
    EXPECT_EQ(queued.value->request.id, "w");
}

TEST_F(SocketServerTest, WaitStatusWakesOnANewRevision) {
    // This becomes revision 1, the one the client below claims to have, so its poll must wait.
    monitor_->publish(korvix::json::Object::from_members({{"paused", false}}));
    Client client(socket_path());
    // Long enough that only the publication below can end the wait.
    client.send(request_line("w", "wait-status",
                             korvix::json::Object::from_members({{"revision", 1}, {"timeoutMs", 15000}})));
    while (server().open_connections() == 0) std::this_thread::sleep_for(1ms);
    // As above, the pause only makes it likely that the wait has begun; the expected reply is the
    // same in either order.
    std::this_thread::sleep_for(20ms);
    monitor_->publish(korvix::json::Object::from_members({{"paused", true}}));

    Response reply = client.reply();
    EXPECT_EQ(reply, Response::success("w", korvix::json::Object::from_members({{"paused", true}, {"revision", 2}})));
    EXPECT_FALSE(requests().try_receive().value);
}

TEST_F(SocketServerTest, WaitStatusAnswersFromTheMonitor) {
    // Published without a revision; the monitor adds that field itself, which is why the expected
    // document below differs from this one.
    const korvix::json::Object document = korvix::json::Object::from_members({{"paused", false}});
    monitor_->publish(document);
    const korvix::json::Value current = korvix::json::Object::from_members({{"paused", false}, {"revision", 1}});
    struct Case {
        const char* name;
        korvix::json::Value args;
        Response expected;
    };
    // The test is for a different revision, not a lower one: with 1 current, both 0 and 99 are
    // answered at once. Only the equal revision waits, and after its 30 ms it gets the current
    // document again. No case leaves timeoutMs out while also waiting, so the table runs quickly.
    const Case cases[] = {
        {"same revision, short time-out: the unchanged document",
         korvix::json::Object::from_members({{"revision", 1}, {"timeoutMs", 30}}), Response::success("w", current)},
        {"revision of an earlier run: at once", korvix::json::Object::from_members({{"revision", 99}}),
         Response::success("w", current)},
        {"older revision: at once", korvix::json::Object::from_members({{"revision", 0}}), Response::success("w", current)},
        {"bad revision", korvix::json::Object::from_members({{"revision", -1}}),
         Response::failure("w", "revision: must be a non-negative number")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Client client(socket_path());
        client.send(request_line("w", "wait-status", c.args));
        EXPECT_EQ(client.reply(), c.expected);
    }
    // Once a document exists, even a wait that timed out is answered from the monitor and not
    // passed on to the main loop.
    EXPECT_FALSE(requests().try_receive().value);
}


TEST_F(SocketServerTest, RepliesLeaveThePublicationInThePiecesItWasWrittenIn) {
    // A revision's text is held once, in the pieces kept between revisions; a
    // reply that joined it whole would keep a second copy of it (half a
    // megabyte at a thousand windows) for as long as the revision stands.
    const std::shared_ptr<const PublishedStatus> published =
        monitor_->publish(korvix::json::Object::from_members({{"paused", false}}));
    // Revision 0 is older than the published 1, so each reply is written at once, all from the
    // same publication.
    for (int i = 0; i < 3; ++i) {
        Client client(socket_path());
        client.send(request_line("w", "wait-status", korvix::json::Object::from_members({{"revision", 0}})));
        EXPECT_EQ(client.reply(), Response::success("w", korvix::json::Object::from_members(
                                                              {{"paused", false}, {"revision", 1}})));
    }
    while (server().open_connections() != 0) std::this_thread::sleep_for(1ms);
    // Null means that no joined text was ever made. The connections have to be finished first, or
    // a reply still at work could build one after the check.
    EXPECT_EQ(published->text_if_written(), nullptr);
}

// A client that sends its request a byte at a time, a pause between bytes,
// until the line is out or the server has closed the connection.
class TricklingClient {
public:
    // The thread starts in the constructor body, when client_ and stop_ already exist; it uses
    // both.
    TricklingClient(const std::filesystem::path& socket_path, std::string line, std::chrono::milliseconds pause)
        : client_(socket_path) {
        thread_ = std::thread([this, line = std::move(line), pause] {
            for (char byte : line) {
                if (stop_.load()) return;
                // MSG_NOSIGNAL turns a write to a closed connection into an error return, which
                // ends the loop, where a signal would end the test process.
                if (::send(fd(), &byte, 1, MSG_NOSIGNAL) != 1) return;
                std::this_thread::sleep_for(pause);
            }
        });
    }
    // The thread must be joined before client_ closes its descriptor, and a std::thread destroyed
    // while still joinable terminates the process. Setting stop_ first keeps the join to about one
    // pause.
    ~TricklingClient() {
        stop_.store(true);
        thread_.join();
    }
    // Reads while the thread is still sending, then stops it: once the server has answered, the
    // rest of the line has no purpose.
    Response reply() {
        Response answer = client_.reply();
        stop_.store(true);
        return answer;
    }

private:
    int fd() const { return client_.native_handle(); }
    Client client_;
    // Set by the test's thread and read by the sending one, hence atomic.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST_F(SocketServerTest, ClientsThatTrickleTheirRequestKeepNobodyWaitingAndAreCutOff) {
    ServerOptions hasty = patient();
    // The limit has to run over the whole line. At 40 ms a byte only about 25 bytes are out after
    // 1 s, while a limit that restarted with each byte would never fire.
    hasty.timeouts.io = 1s;
    restart(hasty);
    // Each pause is far below the deadline and the line takes far longer than it.
    const std::string line = request_line("slow", "status", korvix::json::Object::from_members({{"pad", std::string(80, 'x')}}));
    std::vector<std::unique_ptr<TricklingClient>> slow;
    // As many slow clients as there are places for requests. They are counted as waiting, so the
    // fresh requests below still find every place free.
    for (std::size_t i = 0; i < kMaxOpenConnections; ++i) {
        slow.push_back(std::make_unique<TricklingClient>(socket_path(), line, 40ms));
    }
    while (server().waiting_connections() != kMaxOpenConnections) std::this_thread::sleep_for(1ms);
    // While every one of them trickles, fresh requests are served.
    for (int i = 0; i < 3; ++i) {
        Client fresh(socket_path());
        fresh.send(request_line("fresh", "focus"));
        auto queued = requests().receive_for(korvix::testing::give_up_after());
        ASSERT_TRUE(queued.value);
        EXPECT_EQ(queued.value->request.id, "fresh");
        EXPECT_FALSE(queued.value->reply.try_send(Response::success("fresh", korvix::json::Object{})));
        EXPECT_EQ(fresh.reply(), Response::success("fresh", korvix::json::Object{}));
    }
    for (auto& client : slow) EXPECT_EQ(client->reply(), Response::failure("", "Request did not arrive in time"));
    EXPECT_FALSE(requests().try_receive().value) << "a trickled request reached the main loop";
}

TEST_F(SocketServerTest, AReplyReadTooSlowlyIsCutOffAtTheDeadline) {
    ServerOptions hasty = patient();
    // The request is small and arrives well within 300 ms; it is the writing of the reply that is
    // meant to run out of time.
    hasty.timeouts.io = 300ms;
    restart(hasty);
    Client client(socket_path());
    client.send(request_line("big", "status"));
    auto queued = requests().receive_for(korvix::testing::give_up_after());
    ASSERT_TRUE(queued.value);
    // About 8 MB, which the client below takes at least ten seconds to read.
    korvix::json::Array rows(40'000, korvix::json::Value(std::string(200, 'r')));
    const Response big = Response::success("big", korvix::json::Object::from_members({{"rows", rows}}));
    // One more than the text for the line feed that ends a reply.
    const std::size_t whole = formats::response_text(big).size() + 1;
    // The connection accepts the answer, so the cut-off has to come from the write that follows.
    EXPECT_FALSE(queued.value->reply.try_send(big));

    std::size_t received = 0;
    // At most 16 KB every 20 ms: 8 MB needs close to 500 reads, many times the 300 ms allowed.
    char buffer[16 * 1024];
    for (;;) {
        ssize_t got = ::recv(client.native_handle(), buffer, sizeof buffer, 0);
        // Zero is the server's close and a negative result an error such as a reset; a cut-off may
        // show as either, so both end the count.
        if (got <= 0) break;
        received += static_cast<std::size_t>(got);
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_LT(received, whole) << "the whole reply was written to a client reading at a trickle";
    while (server().open_connections() != 0) std::this_thread::sleep_for(1ms);
}

TEST_F(SocketServerTest, LongPollsWaitBesideOrdinaryRequests) {
    monitor_->publish(korvix::json::Object::from_members({{"paused", false}}));
    // Revision 1 is the current one, so these polls can end early only through the publication
    // further down.
    const korvix::json::Value long_wait = korvix::json::Object::from_members({{"revision", 1}, {"timeoutMs", 15000}});
    std::vector<std::unique_ptr<Client>> polls;
    // Takes every long-poll place; the loop below waits for the server to count them all before
    // the limit is tested.
    for (std::size_t i = 0; i < kMaxLongPolls; ++i) {
        polls.push_back(std::make_unique<Client>(socket_path()));
        polls.back()->send(request_line("poll" + std::to_string(i), "wait-status", long_wait));
    }
    while (server().long_polls() != kMaxLongPolls) std::this_thread::sleep_for(1ms);

    // Every long-poll place is taken: ordinary requests are served all the same...
    for (int i = 0; i < 2; ++i) {
        Client status(socket_path());
        status.send(request_line("s", "status"));
        auto queued = requests().receive_for(korvix::testing::give_up_after());
        ASSERT_TRUE(queued.value);
        EXPECT_FALSE(queued.value->reply.try_send(Response::success("s", korvix::json::Object{})));
        EXPECT_EQ(status.reply(), Response::success("s", korvix::json::Object{}));
    }
    // ...and one long poll more is refused with its id.
    Client extra(socket_path());
    extra.send(request_line("extra", "wait-status", long_wait));
    // The request had to be read to know that it was a long poll, so its id is available for the
    // refusal.
    EXPECT_EQ(extra.reply(), Response::failure("extra", "Too many open connections"));

    // One publication must release every waiting poll, each with its own id and the same revision
    // 2.
    monitor_->publish(korvix::json::Object::from_members({{"paused", true}}));
    for (std::size_t i = 0; i < polls.size(); ++i) {
        EXPECT_EQ(polls[i]->reply(), Response::success("poll" + std::to_string(i),
                                                       korvix::json::Object::from_members({{"paused", true}, {"revision", 2}})));
    }
    while (server().open_connections() != 0) std::this_thread::sleep_for(1ms);
}

// The undefined-behaviour sanitizer checks a logger's type the first time it
// is called and needs a free descriptor for that; the server logs its failed
// accept, so the check is made while one is free.
void warm_up_logger() { spdlog::warn("the next accepts find no free descriptor: {}", std::string("none left")); }

TEST_F(SocketServerTest, AcceptingWithoutFreeDescriptorsPausesInsteadOfSpinning) {
    ServerOptions stalled = patient();
    // An hour for the first and the longest pause means that a single failure silences the
    // listener for the rest of the test.
    stalled.accept_backoff = {.first = std::chrono::hours(1), .longest = std::chrono::hours(1)};
    restart(stalled);
    {
        // Its descriptor is made before the limit is lowered.
        Client waiting{Client::Later{}};
        warm_up_logger();
        korvix::testing::NoFreeDescriptors starved;
        ASSERT_TRUE(starved.lowered());
        // The kernel completes the connection on the server's behalf, so connect succeeds although
        // the server has no descriptor with which to accept it.
        ASSERT_TRUE(waiting.connect(socket_path()));
        while (server().failed_accepts() == 0) std::this_thread::sleep_for(1ms);
        // The waiting connection keeps the listening socket readable; without
        // the pause the listener would fail again thousands of times here.
        std::this_thread::sleep_for(100ms);
        // Exactly one: the first attempt failed and the pause has held since then.
        EXPECT_EQ(server().failed_accepts(), 1u);
    }
    // Closing ends the pause at once.
    server().close();
}

TEST_F(SocketServerTest, AcceptingResumesOnceDescriptorsAreFreeAgain) {
    ServerOptions brief = patient();
    // Pauses of 5 to 20 ms let several failed attempts go by quickly, which the loop below relies
    // on when it waits for three.
    brief.accept_backoff = {.first = 5ms, .longest = 20ms};
    restart(brief);
    Client waiting{Client::Later{}};
    warm_up_logger();
    korvix::testing::NoFreeDescriptors starved;
    ASSERT_TRUE(starved.lowered());
    ASSERT_TRUE(waiting.connect(socket_path()));
    while (server().failed_accepts() < 3) std::this_thread::sleep_for(1ms);
    // Descriptors come back only after repeated failures, so the listener has to recover from a
    // pause and not from a first lucky accept.
    starved.restore();
    waiting.send(request_line("later", "status"));
    // The client never reconnects: the connection made during the shortage is the one that gets
    // served.
    auto queued = requests().receive_for(korvix::testing::give_up_after());
    ASSERT_TRUE(queued.value);
    EXPECT_EQ(queued.value->request.id, "later");
}

}  // namespace
}  // namespace korvix_engine::service
