#pragma once
// The only place the application touches the macOS Dock: its preferences in
// "com.apple.dock", its restart, and finding installed applications. The
// system store works on the preference domains and the tools of the machine;
// the inert one keeps a snapshot in memory, for when the application must not
// change the system. Writing a snapshot never moves the Dock's edge: only
// writeOrientation does.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/dock/dock_error.h"
#include "app/core/dock/dock_snapshot.h"
#include "app/core/preferences/preference_domains.h"
#include "base/result.h"

namespace korvix_app::dock {

using DockStatus = korvix::Result<void, DockError>;

class DockStore {
public:
    virtual ~DockStore() = default;
    virtual korvix::Result<DockSnapshot, DockError> read() = 0;
    // Tiles, others, size and hiding; the edge stays as it is.
    virtual DockStatus write(const DockSnapshot& snapshot) = 0;
    // Returns once the Dock's restart command has ended.
    virtual DockStatus restartDock() = 0;
    virtual std::optional<DockApplication> application(std::string_view bundleIdentifier) = 0;
    // None removes the preference, which puts the Dock at the bottom.
    virtual DockStatus writeOrientation(std::optional<DockEdge> edge) = 0;
};

class InertDockStore final : public DockStore {
public:
    explicit InertDockStore(DockSnapshot snapshot = {}) : snapshot_(std::move(snapshot)) {}
    korvix::Result<DockSnapshot, DockError> read() override { return snapshot_; }
    DockStatus write(const DockSnapshot& snapshot) override;
    DockStatus restartDock() override {
        ++restarts_;
        return {};
    }
    // Knows no application, so only tiles already in the Dock can be planned.
    std::optional<DockApplication> application(std::string_view) override { return std::nullopt; }
    DockStatus writeOrientation(std::optional<DockEdge> edge) override {
        snapshot_.orientation = edge;
        return {};
    }

    const DockSnapshot& snapshot() const { return snapshot_; }
    int restarts() const { return restarts_; }

private:
    DockSnapshot snapshot_;
    int restarts_ = 0;
};

// How a tool run ended, as the machine's tool runner reports it.
struct DockToolRun {
    std::optional<std::int32_t> exitStatus;  // none: it could not be started
    std::string launchFailure;
    bool stoppedAtTimeout = false;
};

// What the system store needs of the machine besides the preference domains.
struct DockMachine {
    // Runs a program to its end, stopped after the time-out (milliseconds).
    std::function<DockToolRun(std::string_view path, const std::vector<std::string>& arguments,
                              std::int64_t timeoutMs)>
        runTool;
    // The installed application's folder for a bundle identifier.
    std::function<std::optional<std::string>(std::string_view bundleIdentifier)> applicationPath;
    // The name the file manager shows for a path.
    std::function<std::string(std::string_view path)> displayName;
};

class SystemDockStore final : public DockStore {
public:
    static constexpr std::string_view dockDomain = "com.apple.dock";
    // A Dock that does not restart within this time counts as not restarted.
    static constexpr std::int64_t restartTimeoutMs = 10'000;

    SystemDockStore(preferences::PreferenceDomains& domains, DockMachine machine,
                    std::string domain = std::string(dockDomain));

    korvix::Result<DockSnapshot, DockError> read() override;
    DockStatus write(const DockSnapshot& snapshot) override;
    DockStatus restartDock() override;
    std::optional<DockApplication> application(std::string_view bundleIdentifier) override;
    DockStatus writeOrientation(std::optional<DockEdge> edge) override;

    const std::string& domain() const { return domain_; }

private:
    std::optional<std::vector<DockTile>> tiles(std::string_view key) const;

    preferences::PreferenceDomains& domains_;
    DockMachine machine_;
    std::string domain_;
};

// The name without one trailing ".app" ("My.apps Tool.app" → "My.apps Tool").
std::string withoutAppExtension(std::string_view name);

}  // namespace korvix_app::dock
