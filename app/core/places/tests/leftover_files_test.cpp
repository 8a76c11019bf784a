#include "app/core/places/leftover_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "base/testing/scratch_folder.h"

namespace korvix_app::places {
namespace {

namespace fs = std::filesystem;
using korvix::testing::ScratchFolder;

TEST(LeftoverFiles, OnlyWhatTheApplicationsOwnWritersLeaveCounts) {
    struct Case {
        const char* name;
        bool leftover;
    };
    const Case cases[] = {
        {"validate-E621E1F8-C36C-495A-93FC-0C247A3E6E5F.json", true},
        {"validate-E621E1F8-C36C-495A-93FC-0C247A3E6E5F.json.tmp", true},
        {"settings.json.tmp", true},
        {"dock-original.json.tmp", true},
        {"dock-orientation.json.tmp", true},
        {"last-desk.json.tmp", true},
        // The files themselves, and kept copies of unreadable ones: the user's.
        {"settings.json", false},
        {"dock-original.json", false},
        {"settings-unreadable-E621E1F8-C36C-495A-93FC-0C247A3E6E5F.json", false},
        // Names no writer of the application makes.
        {"validate-e621e1f8-c36c-495a-93fc-0c247a3e6e5f.json", false},
        {"validate-E621E1F8.json", false},
        {"validate-E621E1F8-C36C-495A-93FC-0C247A3E6E5F.json.bak", false},
        {"validate-.json", false},
        {"notes.tmp", false},
        {"settings.json.tmp.tmp", false},
        {".tmp", false},
        // The engine's, cleaned by the engine at its start.
        {"session.json.tmp", false},
        {"engine-config.json.tmp", false},
        {"engine-config.parked.json.tmp", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isApplicationLeftover(c.name), c.leftover) << c.name;
}

TEST(LeftoverFiles, RemovingThemTouchesNothingElse) {
    ScratchFolder folder;
    const fs::path data = folder / "Korvix";
    fs::create_directories(data);
    for (const char* name : {"validate-E621E1F8-C36C-495A-93FC-0C247A3E6E5F.json", "settings.json.tmp",
                             "settings.json", "session.json.tmp", "notes.tmp"})
        std::ofstream(data / name) << "{}";
    // A link or a folder at a leftover's name is not one.
    std::ofstream(folder / "mine.json") << "{}";
    fs::create_symlink(folder / "mine.json", data / "last-desk.json.tmp");
    fs::create_directories(data / "dock-original.json.tmp");

    EXPECT_EQ(removeApplicationLeftovers(data),
              (std::vector<std::string>{"settings.json.tmp", "validate-E621E1F8-C36C-495A-93FC-0C247A3E6E5F.json"}));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(data)) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"dock-original.json.tmp", "last-desk.json.tmp", "notes.tmp",
                                              "session.json.tmp", "settings.json"}));
    EXPECT_TRUE(fs::exists(folder / "mine.json"));

    EXPECT_TRUE(removeApplicationLeftovers(folder / "missing").empty());
}

}  // namespace
}  // namespace korvix_app::places
