// A second copy's links reach the running copy over the hand-off socket: in
// order, only links of the application's scheme, at most a bounded message,
// the settings link when it had none, and never a hang without a listener.

#include <gmock/gmock.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <filesystem>

#include "app/ui/single_instance/hand_off.h"

namespace korvix_ui::single_instance {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

class HandOffTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("korvix-handoff-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        path = handOffPath(folder, ::getuid());
        ASSERT_TRUE(server.listen(path));
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Lets the server take what was sent, until `count` links arrived or the
    // loop ran dry for a while.
    void receive(std::size_t count) {
        for (int turn = 0; turn < 2000 && received.size() < count; ++turn) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        for (int turn = 0; turn < 20; ++turn) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    std::filesystem::path folder;
    std::filesystem::path path;
    std::vector<std::string> received;
    HandOffServer server{[this](std::string url) { received.push_back(std::move(url)); }};
};

TEST_F(HandOffTest, LinksArriveInOrderAndOnlyLinksOfTheApplicationsScheme) {
    EXPECT_TRUE(handOff(path, {"korvix://pause", "https://example.com/", "korvix://settings?pane=rules", "korvix://bogus"},
                        2000ms));
    receive(2);
    EXPECT_THAT(received, ElementsAre("korvix://pause", "korvix://settings?pane=rules"));
    EXPECT_EQ(path.filename(), "korvix-" + std::to_string(::getuid()) + ".handoff");
}

TEST_F(HandOffTest, ACopyWithoutLinksAsksForTheSettingsAndTwoCopiesAreHeardApart) {
    EXPECT_TRUE(handOff(path, {}, 2000ms));
    EXPECT_TRUE(handOff(path, {"korvix://profiles"}, 2000ms));
    receive(2);
    EXPECT_THAT(received, ElementsAre("korvix://settings", "korvix://profiles"));
}

TEST_F(HandOffTest, AMessageIsReadOnlyUpToItsBound) {
    std::vector<std::string> links(2000, "korvix://pause");  // 30,000 bytes
    EXPECT_TRUE(handOff(path, links, 2000ms));
    receive(links.size());
    EXPECT_LE(received.size(), std::size_t(HandOffServer::maximumMessage) / 15);
    EXPECT_GE(received.size(), 100u);
}

TEST(HandOff, WithNobodyListeningGivesUpAtOnce) {
    auto nowhere = std::filesystem::temp_directory_path() / "korvix-handoff-nobody" / "none.handoff";
    EXPECT_FALSE(handOff(nowhere, {"korvix://pause"}, 1000ms));
}

}  // namespace
}  // namespace korvix_ui::single_instance
