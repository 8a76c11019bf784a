// A second copy's links reach the running copy over the hand-off socket: in
// order, only links of the application's scheme, at most a bounded message,
// the settings link when it had none, tried again until a running copy that
// is still starting listens but never past the deadline, and an answer only
// when the links arrived. Connections that send nothing are cut
// off, and running out of descriptors pauses the server without closing it.

#include <gmock/gmock.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/ui/single_instance/hand_off.h"
#include "base/testing/no_free_descriptors.h"
#include "base/testing/patience.h"

namespace korvix_ui::single_instance {
namespace {

using namespace std::chrono_literals;
using korvix::testing::give_up_after;
using ::testing::ElementsAre;

class HandOffTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("korvix-handoff-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        path = handOffPath(folder, ::getuid());
        start({});
    }
    void start(HandOffServer::Limits limits) {
        server.reset();
        server = std::make_unique<HandOffServer>([this](std::string url) { received.push_back(std::move(url)); }, limits);
        ASSERT_TRUE(server->listen(path));
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Lets the server take what was sent, until `count` links arrived (or the
    // deadline passed), and a few turns more for any that should not come.
    void receive(std::size_t count) {
        QElapsedTimer waited;
        waited.start();
        while (received.size() < count && waited.elapsed() < give_up_after().count())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        for (int turn = 0; turn < 20; ++turn) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    std::filesystem::path folder;
    std::filesystem::path path;
    std::vector<std::string> received;
    std::unique_ptr<HandOffServer> server;
};

TEST_F(HandOffTest, LinksArriveInOrderAndOnlyLinksOfTheApplicationsScheme) {
    EXPECT_TRUE(handOff(path, {"korvix://pause", "https://example.com/", "korvix://settings?pane=rules", "korvix://bogus"},
                        give_up_after()));
    receive(2);
    EXPECT_THAT(received, ElementsAre("korvix://pause", "korvix://settings?pane=rules"));
    EXPECT_EQ(path.filename(), "korvix-" + std::to_string(::getuid()) + ".handoff");
}

TEST_F(HandOffTest, ACopyWithoutLinksAsksForTheSettingsAndTwoCopiesAreHeardApart) {
    EXPECT_TRUE(handOff(path, {}, give_up_after()));
    EXPECT_TRUE(handOff(path, {"korvix://profiles"}, give_up_after()));
    receive(2);
    EXPECT_THAT(received, ElementsAre("korvix://settings", "korvix://profiles"));
}

TEST_F(HandOffTest, AMessageIsReadOnlyUpToItsBound) {
    std::vector<std::string> links(2000, "korvix://pause");  // 30,000 bytes
    EXPECT_TRUE(handOff(path, links, give_up_after()));
    receive(links.size());
    EXPECT_LE(received.size(), std::size_t(HandOffServer::maximumMessage) / 15);
    EXPECT_GE(received.size(), 100u);
}

// A connected client socket that sends what it is told; closed with the test.
class RawClient {
public:
    explicit RawClient(const std::filesystem::path& path) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        if (!path.empty()) connect(path);
    }
    ~RawClient() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool connect(const std::filesystem::path& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        return ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    void sendAndFinish(std::string_view bytes) {
        ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
        ::shutdown(fd_, SHUT_WR);
    }
    // What the server wrote before it closed; a guard keeps a server that never closes from hanging the test.
    std::string answer() {
        timeval guard{time_t(std::chrono::duration_cast<std::chrono::seconds>(give_up_after()).count()), 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
        std::string text;
        char buffer[64];
        for (ssize_t got; (got = ::recv(fd_, buffer, sizeof buffer, 0)) > 0;) text.append(buffer, std::size_t(got));
        return text;
    }

private:
    int fd_;
};

TEST_F(HandOffTest, ConnectionsThatSendNothingAreCutOffAndOnlyAFewAreKept) {
    start({.deadline = 300ms});
    std::vector<std::unique_ptr<RawClient>> idle;
    for (std::size_t i = 0; i < HandOffServer::maximumWaiting + 4; ++i) idle.push_back(std::make_unique<RawClient>(path));
    // The four that waited longest made room for the others, unanswered.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(idle[i]->answer(), "");
    EXPECT_LE(server->waitingConnections(), HandOffServer::maximumWaiting);

    // A copy that sends its link is heard all the same.
    EXPECT_TRUE(handOff(path, {"korvix://pause"}, give_up_after()));
    receive(1);
    EXPECT_THAT(received, ElementsAre("korvix://pause"));
    // The rest are cut off at their deadline.
    for (std::size_t i = 4; i < idle.size(); ++i) EXPECT_EQ(idle[i]->answer(), "");
}

TEST_F(HandOffTest, WithoutFreeDescriptorsTheServerPausesAndKeepsItsSocket) {
    start({.acceptBackoff = {.first = 5ms, .longest = 20ms}});
    RawClient waiting{std::filesystem::path()};
    {
        korvix::testing::NoFreeDescriptors starved;
        ASSERT_TRUE(starved.lowered());
        ASSERT_TRUE(waiting.connect(path));
        QElapsedTimer guard;
        guard.start();
        while (server->failedAccepts() < 3 && guard.elapsed() < give_up_after().count())
            std::this_thread::sleep_for(1ms);
        ASSERT_GE(server->failedAccepts(), 3u);
    }
    waiting.sendAndFinish("korvix://pause\n");
    EXPECT_EQ(waiting.answer(), "ok\n");
    EXPECT_TRUE(handOff(path, {"korvix://profiles"}, give_up_after()));
    receive(2);
    EXPECT_THAT(received, ElementsAre("korvix://pause", "korvix://profiles"));
}

TEST_F(HandOffTest, ACopyThatStartsListeningLateStillGetsTheLinkAndNobodyListeningEndsAtTheDeadline) {
    // The running copy holds the lock but does not listen yet.
    server = std::make_unique<HandOffServer>([this](std::string url) { received.push_back(std::move(url)); });
    std::thread late([this] {
        std::this_thread::sleep_for(300ms);
        EXPECT_TRUE(server->listen(path));
    });
    EXPECT_TRUE(handOff(path, {"korvix://pause"}, give_up_after()));
    late.join();
    receive(1);
    EXPECT_THAT(received, ElementsAre("korvix://pause"));

    server.reset();
    auto nowhere = std::filesystem::temp_directory_path() / "korvix-handoff-nobody" / "none.handoff";
    EXPECT_FALSE(handOff(nowhere, {"korvix://pause"}, 300ms));
}

TEST_F(HandOffTest, SomeoneListensOnlyWhileAServerHasTheSocket) {
    EXPECT_TRUE(someoneListens(path));
    server.reset();
    EXPECT_FALSE(someoneListens(path));
}

TEST(HandOff, ASocketThatTakesTheLinkWithoutAnsweringIsNoHandOver) {
    auto folder = std::filesystem::temp_directory_path() / ("korvix-handoff-mute-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto path = folder / "mute.handoff";
    const int mute = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(mute, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(mute, 4), 0);
    EXPECT_FALSE(handOff(path, {"korvix://pause"}, 300ms));
    ::close(mute);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace korvix_ui::single_instance
