// The Dock manager over a Dock in memory whose every step can be made to
// fail, and a scratch data folder: planning, the first change and its backup,
// rollback, undo, the original Dock, the unreadable notes set aside, and the
// vertical-mode edge with its lease. The user's own Dock and backup survive
// every failure.

#include "app/core/dock/dock_manager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/core/dock/dock_files.h"
#include "app/core/dock/tests/scripted_dock.h"
#include "base/testing/scratch_folder.h"

namespace korvix_app::dock {
namespace {

namespace fs = std::filesystem;

using testing::appTile;
using testing::ScriptedDock;

DockTile spacerTile() { return *DockTile::fromPlist(korvix::json::Object::from_members({{"tile-type", "spacer-tile"}})); }

std::string fileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> folderNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

runtime::WallTime march1() { return *parseIso8601("2025-03-01T09:30:00Z"); }

struct DockManagerTest : ::testing::Test {
    korvix::testing::ScratchFolder scratch;
    fs::path folder = scratch.path() / "Korvix";
    std::shared_ptr<ScriptedDock> dock = std::make_shared<ScriptedDock>();
    DockManager manager{dock, folder / "dock-original.json", [] { return march1(); }};

    void SetUp() override {
        dock->snapshot.apps = std::vector<DockTile>{appTile("com.a"), appTile("com.b")};
        dock->snapshot.others = std::vector<DockTile>{*DockTile::fromPlist(korvix::json::Object::from_members({{"tile-type", "directory-tile"}}))};
        dock->snapshot.tileSize = 48;
        dock->snapshot.autoHide = false;
        dock->installed["com.c"] = DockApplication{"/Applications/C.app", "C"};
    }
    fs::path backup() const { return folder / "dock-original.json"; }
    fs::path lease() const { return folder / "dock-orientation.json"; }
};

TEST_F(DockManagerTest, PlanningAndPreview) {
    struct Case {
        const char* what;
        ProfileDock profile;
        std::optional<DockError> error;
        std::vector<std::string> apps;
        std::vector<std::string> missing;
        bool unchanged;
    };
    const std::vector<Case> cases = {
        {"same apps, nothing else", {{"com.a", "com.b"}, {}, {}, true}, {}, {"com.a", "com.b"}, {}, true},
        {"same apps, a new size", {{"com.a", "com.b"}, 64, {}, true}, {}, {"com.a", "com.b"}, {}, false},
        {"a repeat gives one tile", {{"com.b", "com.b", "com.a"}, {}, {}, true}, {}, {"com.b", "com.a"}, {}, false},
        {"installed and missing", {{"com.c", "com.gone", "com.a"}, {}, {}, true}, {}, {"com.c", "com.a"}, {"com.gone"}, false},
        {"none installed", {{"com.gone"}, {}, {}, true}, DockError::noneInstalled, {}, {}, false},
        {"empty", {{}, {}, {}, true}, DockError::empty, {}, {}, false},
    };
    for (const Case& c : cases) {
        auto preview = manager.preview(c.profile);
        if (c.error) {
            EXPECT_EQ(preview.error(), *c.error) << c.what;
            continue;
        }
        ASSERT_TRUE(preview) << c.what;
        EXPECT_EQ(preview->appCount, c.apps.size()) << c.what;
        EXPECT_EQ(preview->currentAppCount, 2u) << c.what;
        EXPECT_EQ(preview->missing, c.missing) << c.what;
        EXPECT_EQ(preview->isUnchanged, c.unchanged) << c.what;
    }
    // A spacer in the current Dock makes the same apps a change: it goes.
    dock->snapshot.apps->push_back(spacerTile());
    EXPECT_FALSE(manager.preview({{"com.a", "com.b"}, {}, {}, true})->isUnchanged);
    dock->readFails = true;
    EXPECT_EQ(manager.preview({{"com.a"}, {}, {}, true}).error(), DockError::cannotRead);
    EXPECT_EQ(dock->writes, 0);
}

TEST_F(DockManagerTest, FirstChangeNeedsConfirmationAndBacksUpOnce) {
    const DockSnapshot original = dock->snapshot;
    const ProfileDock work{{"com.c", "com.a"}, 64, true, true};

    EXPECT_EQ(manager.apply(work, false).error(), DockError::needsConfirmation);
    EXPECT_FALSE(fs::exists(backup()));
    EXPECT_EQ(dock->writes, 0);

    // Unchanged needs nothing, not even a backup.
    auto same = manager.applyUndoably({{"com.a", "com.b"}, {}, {}, true}, false);
    ASSERT_TRUE(same);
    EXPECT_FALSE(same->first.didChange);
    EXPECT_FALSE(same->second);

    auto first = manager.applyUndoably(work, true);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->first.didChange);
    EXPECT_EQ(first->second, original);
    EXPECT_EQ(dock->snapshot.appIdentifiers(), (std::vector<std::string>{"com.c", "com.a"}));
    EXPECT_EQ(dock->snapshot.others, original.others);
    EXPECT_EQ(dock->snapshot.tileSize, 64.0);
    EXPECT_EQ(dock->restarts, 1);
    const std::string saved = fileText(backup());
    EXPECT_EQ(saved.find("\"date\": \"2025-03-01T09:30:00Z\""), saved.find("\"date\""));
    EXPECT_EQ(manager.backupDate(), march1());

    // Later changes need no confirmation and leave the backup byte for byte.
    ASSERT_TRUE(manager.apply({{"com.a"}, {}, {}, true}, false));
    EXPECT_EQ(fileText(backup()), saved);

    // The original comes back with the current folders beside the Trash.
    dock->snapshot.others = std::vector<DockTile>{};
    auto restored = manager.restoreOriginal();
    ASSERT_TRUE(restored);
    ASSERT_TRUE(*restored);
    EXPECT_EQ(dock->snapshot.apps, original.apps);
    EXPECT_EQ(dock->snapshot.tileSize, original.tileSize);
    EXPECT_EQ(dock->snapshot.others, std::vector<DockTile>{});
    EXPECT_EQ(fileText(backup()), saved);
    auto again = manager.restoreOriginal();
    ASSERT_TRUE(again);
    EXPECT_FALSE(*again);
}

TEST_F(DockManagerTest, FailuresLeaveTheDockAndTheBackupAsTheyWere) {
    const DockSnapshot original = dock->snapshot;
    const ProfileDock work{{"com.c"}, {}, {}, true};

    dock->writeFails = true;
    EXPECT_EQ(manager.apply(work, true).error(), DockError::cannotWrite);
    EXPECT_EQ(dock->restarts, 0);
    dock->writeFails = false;
    const std::string saved = fileText(backup());  // written before the refused change

    dock->restartFails = true;
    EXPECT_EQ(manager.apply(work, true).error(), DockError::cannotRestart);
    EXPECT_EQ(dock->snapshot, original);  // the previous snapshot written back
    EXPECT_EQ(dock->restarts, 1);         // and no second restart
    EXPECT_EQ(fileText(backup()), saved);

    dock->restartFails = false;
    ASSERT_TRUE(manager.apply(work, false));
    EXPECT_EQ(dock->orientationWrites, 0);  // no profile change ever moves the edge

    // An undo whose write fails keeps the Dock as it is.
    const DockSnapshot changed = dock->snapshot;
    dock->writeFails = true;
    EXPECT_EQ(manager.restore(original).error(), DockError::cannotWrite);
    dock->writeFails = false;
    EXPECT_EQ(dock->snapshot.apps, changed.apps);
    ASSERT_TRUE(manager.restore(original));
    EXPECT_EQ(dock->snapshot, original);
    const int restarts = dock->restarts;
    ASSERT_TRUE(manager.restore(original));  // already so: nothing written, no restart
    EXPECT_EQ(dock->restarts, restarts);
}

TEST_F(DockManagerTest, AFolderThatCannotHoldTheBackupStopsTheChange) {
    fs::create_directories(scratch.path());
    std::ofstream(scratch.path() / "Korvix") << "a file where the folder should be";
    EXPECT_EQ(manager.apply({{"com.c"}, {}, {}, true}, true).error(), DockError::cannotBackUp);
    EXPECT_EQ(dock->writes, 0);
}

TEST_F(DockManagerTest, UnreadableBackupIsSetAsideNeverReplacingAnother) {
    fs::create_directories(folder);
    for (const std::string& bad : {std::string("{not json"),
                                   std::string(R"({"version":1,"date":"2025-03-01T09:30:00Z","snapshot":{"apps":[{"data":"bm90IGEgcGxpc3Q="}]}})"),
                                   std::string(DockManager::maxNoteSize + 1, ' ')}) {
        std::ofstream(backup(), std::ios::binary) << bad;
        EXPECT_TRUE(manager.hasBackup());
        EXPECT_FALSE(manager.backupDate());
        EXPECT_EQ(manager.apply({{"com.c"}, {}, {}, true}, true).error(), DockError::backupUnreadable);
        EXPECT_FALSE(fs::exists(backup()));
        EXPECT_FALSE(manager.hasBackup());
        EXPECT_EQ(dock->writes, 0);
    }
    // Three files set aside under the same stamp: none replaced another.
    auto names = folderNames(folder);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0].substr(0, 44), "dock-original.unreadable-2025-03-01T093000Z-");
    EXPECT_EQ(names[2], "dock-original.unreadable-2025-03-01T093000Z.json");

    // With the unreadable note gone, the next change is a first change again.
    EXPECT_EQ(manager.apply({{"com.c"}, {}, {}, true}, false).error(), DockError::needsConfirmation);
    EXPECT_EQ(manager.restoreOriginal().error(), DockError::noBackup);
}

TEST_F(DockManagerTest, CaptureRoundsAndTrims) {
    std::vector<DockTile> many;
    for (int i = 0; i < 70; ++i) many.push_back(appTile("com.app" + std::to_string(i)));
    many.push_back(appTile("com.app0"));
    dock->snapshot.apps = many;
    struct Case {
        std::optional<double> size;
        std::optional<std::int64_t> captured;
    };
    for (const Case& c : std::vector<Case>{{47.5, 48}, {46.5, 47}, {std::nullopt, std::nullopt},
                                           {std::numeric_limits<double>::infinity(), std::nullopt},
                                           {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
                                           {1e300, 1'000'000'000'000'000}}) {
        dock->snapshot.tileSize = c.size;
        auto captured = manager.capture();
        ASSERT_TRUE(captured);
        EXPECT_EQ(captured->apps.size(), 60u);
        EXPECT_EQ(captured->tileSize, c.captured);
    }
}

TEST_F(DockManagerTest, VerticalEdgeWithItsLease) {
    // A bottom Dock without the preference: lease {}, left, one restart.
    ASSERT_TRUE(manager.setVerticalLayout(true));
    EXPECT_EQ(fileText(lease()), "{}");
    EXPECT_EQ(dock->snapshot.orientation, DockEdge::left);
    EXPECT_EQ(dock->restarts, 1);
    ASSERT_TRUE(manager.setVerticalLayout(true));  // already left: nothing more
    EXPECT_EQ(dock->restarts, 1);
    ASSERT_TRUE(manager.setVerticalLayout(false));
    EXPECT_FALSE(dock->snapshot.orientation);
    EXPECT_EQ(dock->restarts, 2);
    EXPECT_FALSE(manager.hasOrientationLease());

    // Already on the left: no lease, and putting back does nothing.
    dock->snapshot.orientation = DockEdge::left;
    ASSERT_TRUE(manager.setVerticalLayout(true));
    EXPECT_FALSE(manager.hasOrientationLease());
    ASSERT_TRUE(manager.setVerticalLayout(false));
    EXPECT_EQ(dock->snapshot.orientation, DockEdge::left);

    // The user moved it to the right meanwhile: left alone, lease ended.
    dock->snapshot.orientation = DockEdge::right;
    ASSERT_TRUE(manager.setVerticalLayout(true));
    EXPECT_EQ(fileText(lease()), R"({"previous":"right"})");
    dock->snapshot.orientation = DockEdge::bottom;
    const int restarts = dock->restarts;
    ASSERT_TRUE(manager.setVerticalLayout(false));
    EXPECT_EQ(dock->snapshot.orientation, DockEdge::bottom);
    EXPECT_EQ(dock->restarts, restarts);
    EXPECT_FALSE(manager.hasOrientationLease());
}

TEST_F(DockManagerTest, EdgeFailuresPutTheFormerEdgeBackAndKeepTheLease) {
    dock->snapshot.orientation = DockEdge::right;
    dock->orientationFails = true;
    EXPECT_EQ(manager.setVerticalLayout(true).error(), DockError::cannotWrite);
    EXPECT_EQ(dock->orientationWrites, 2);  // the move, then the former edge, best effort
    EXPECT_TRUE(manager.hasOrientationLease());
    dock->orientationFails = false;

    dock->restartFails = true;
    EXPECT_EQ(manager.setVerticalLayout(true).error(), DockError::cannotRestart);
    EXPECT_EQ(dock->snapshot.orientation, DockEdge::right);
    EXPECT_TRUE(manager.hasOrientationLease());
    dock->restartFails = false;

    dock->readFails = true;
    EXPECT_EQ(manager.setVerticalLayout(false).error(), DockError::cannotRead);
    dock->readFails = false;

    // An unreadable lease is set aside; the Dock stays; the next call finds none.
    dock->snapshot.orientation = DockEdge::left;
    std::ofstream(lease()) << R"({"previous":"top"})";
    EXPECT_EQ(manager.setVerticalLayout(false).error(), DockError::leaseUnreadable);
    EXPECT_TRUE(fs::exists(folder / "dock-orientation.unreadable-2025-03-01T093000Z.json"));
    EXPECT_EQ(dock->snapshot.orientation, DockEdge::left);
    ASSERT_TRUE(manager.setVerticalLayout(false));
    EXPECT_EQ(dock->snapshot.orientation, DockEdge::left);

    // A lease naming the left (not one of ours) changes nothing and ends.
    std::ofstream(lease()) << R"({"previous":"left"})";
    const int restarts = dock->restarts;
    ASSERT_TRUE(manager.setVerticalLayout(false));
    EXPECT_EQ(dock->restarts, restarts);
    EXPECT_FALSE(manager.hasOrientationLease());
}

}  // namespace
}  // namespace korvix_app::dock
