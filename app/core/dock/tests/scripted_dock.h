/*
 * Keeps one snapshot in memory and answers the store's calls from it, so a test can set the
 * starting state, run code against it and look at what is left. Each write or restart is counted
 * before its failure switch is looked at, so failed attempts count too. A failed write leaves the
 * snapshot untouched.
 */
#pragma once
// A Dock in memory whose every step can be made to fail, with the
// applications "installed" on the test's machine.

#include <map>
#include <string>

#include "app/core/dock/dock_store.h"

namespace korvix_app::dock::testing {

class ScriptedDock final : public DockStore {
public:
    DockSnapshot snapshot;
    // The transparent comparison lets application() look up a string_view without building a
    // string.
    std::map<std::string, DockApplication, std::less<>> installed;
    bool readFails = false, writeFails = false, restartFails = false, orientationFails = false;
    int writes = 0, restarts = 0, orientationWrites = 0;

    korvix::Result<DockSnapshot, DockError> read() override {
        if (readFails) return korvix::fail(DockError::cannotRead);
        return snapshot;
    }
    DockStatus write(const DockSnapshot& next) override {
        ++writes;
        if (writeFails) return korvix::fail(DockError::cannotWrite);
        // Saved before the assignment overwrites it, so that only writeOrientation moves the edge.
        const auto edge = snapshot.orientation;
        snapshot = next;
        snapshot.orientation = edge;
        return {};
    }
    DockStatus restartDock() override {
        ++restarts;
        if (restartFails) return korvix::fail(DockError::cannotRestart);
        return {};
    }
    std::optional<DockApplication> application(std::string_view id) override {
        if (auto found = installed.find(id); found != installed.end()) return found->second;
        return std::nullopt;
    }
    DockStatus writeOrientation(std::optional<DockEdge> edge) override {
        ++orientationWrites;
        if (orientationFails) return korvix::fail(DockError::cannotWrite);
        snapshot.orientation = edge;
        return {};
    }
};

// The identifier doubles as label and file name: "a" gives "/Applications/a.app".
inline DockTile appTile(const std::string& id) { return DockTile::app(id, "/Applications/" + id + ".app", id); }

}  // namespace korvix_app::dock::testing
