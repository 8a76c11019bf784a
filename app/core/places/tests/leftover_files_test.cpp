#include "app/core/places/leftover_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "app/core/desks/last_desk.h"
#include "app/core/dock/dock_manager.h"
#include "app/core/engine_link/engine_service.h"
#include "app/core/settings/settings_repository.h"
#include "base/testing/scratch_folder.h"

namespace korvix_app::places {
namespace {

namespace fs = std::filesystem;
using korvix::testing::ScratchFolder;

// Each writer claims what it leaves and nothing another writer leaves.
TEST(LeftoverFiles, EachWriterNamesOnlyWhatItLeaves) {
    enum class Writer { none, settings, dock, lastDesk, engineCheck };
    // Writer::none has no row here, so a case marked with it expects every test in the table to
    // say no.
    const std::pair<Writer, LeftoverTest> writers[] = {
        {Writer::settings, settings::SettingsRepository::isLeftover},
        {Writer::dock, dock::DockManager::isLeftover},
        {Writer::lastDesk, desks::LastDesk::isLeftover},
        {Writer::engineCheck, engine_link::EngineService::isLeftover},
    };
    struct Case {
        const char* name;
        Writer writer;
    };
    const Case cases[] = {
        {"validate-E621E1F8-C36C-495A-93FC-0C247A3E6E5F.json", Writer::engineCheck},
        {"validate-E621E1F8-C36C-495A-93FC-0C247A3E6E5F.json.tmp", Writer::engineCheck},
        {"settings.json.tmp", Writer::settings},
        {"dock-original.json.tmp", Writer::dock},
        {"dock-orientation.json.tmp", Writer::dock},
        {"last-desk.json.tmp", Writer::lastDesk},
        // The files themselves, and kept copies of unreadable ones: the user's.
        {"settings.json", Writer::none},
        {"dock-original.json", Writer::none},
        {"last-desk.json", Writer::none},
        {"settings-unreadable-E621E1F8-C36C-495A-93FC-0C247A3E6E5F.json", Writer::none},
        // Names no writer of the application makes.
        {"validate-e621e1f8-c36c-495a-93fc-0c247a3e6e5f.json", Writer::none},
        {"validate-E621E1F8.json", Writer::none},
        {"validate-E621E1F8-C36C-495A-93FC-0C247A3E6E5F.json.bak", Writer::none},
        {"validate-E621E1F8-C36C-495A-93FC-0C247A3E6E5F.json.tmp.tmp", Writer::none},
        {"validate-.json", Writer::none},
        {"notes.tmp", Writer::none},
        {"settings.json.tmp.tmp", Writer::none},
        {".tmp", Writer::none},
        {"", Writer::none},
        // The engine's, cleaned by the engine at its start.
        {"session.json.tmp", Writer::none},
        {"engine-config.json.tmp", Writer::none},
        {"engine-config.parked.json.tmp", Writer::none},
    };
    // Each name goes through all four tests, so a name claimed by two writers fails as surely as
    // one claimed by nobody.
    for (const Case& c : cases)
        for (const auto& [writer, test] : writers) EXPECT_EQ(test(c.name), writer == c.writer) << c.name;
}

TEST(LeftoverFiles, RemovingThemTouchesNothingElse) {
    ScratchFolder folder;
    // The data folder sits one level down, which leaves room beside it for a file that the removal
    // must not reach.
    const fs::path data = folder / "Korvix";
    fs::create_directories(data);
    for (const char* name : {"scratch-1.json", "settings.json.tmp", "settings.json", "notes.tmp"})
        std::ofstream(data / name) << "{}";
    // A link or a folder at a leftover's name is not one.
    std::ofstream(folder / "mine.json") << "{}";
    // Both this link and the folder below end in ".json.tmp", so the second name test claims them;
    // they survive only because of what they are.
    fs::create_symlink(folder / "mine.json", data / "last-desk.json.tmp");
    fs::create_directories(data / "dock-original.json.tmp");
    // Lambdas without captures convert to the plain function pointer that LeftoverTest is; one
    // with a capture would not compile here.
    const LeftoverTest tests[] = {
        [](std::string_view name) { return name.starts_with("scratch-"); },
        [](std::string_view name) { return name.ends_with(".json.tmp"); },
    };

    // "notes.tmp" stays because it ends in ".tmp" but not in ".json.tmp".
    EXPECT_EQ(removeLeftovers(data, tests), (std::vector<std::string>{"scratch-1.json", "settings.json.tmp"}));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(data)) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"dock-original.json.tmp", "last-desk.json.tmp", "notes.tmp",
                                              "settings.json"}));
    // The link's target must survive too, which shows that the removal did not act through the
    // link.
    EXPECT_TRUE(fs::exists(folder / "mine.json"));

    // A folder that does not exist gives an empty list, not an exception.
    EXPECT_TRUE(removeLeftovers(folder / "missing", tests).empty());
}

}  // namespace
}  // namespace korvix_app::places
