/*
 * Moves a Dock snapshot in and out of a preference domain, or keeps it in memory for the inert
 * store. A read synchronizes the domain first and then takes each preference by its key, treating
 * a value of the wrong type as absent. A write sets the tile, size and hiding keys and
 * synchronizes last. Neither write restarts the Dock; that is left to the caller through
 * restartDock, which runs killall through the machine's functions.
 */
#include "app/core/dock/dock_store.h"

#include "app/core/logging/log.h"
#include "base/spdlog.h"

namespace korvix_app::dock {

namespace json = korvix::json;

DockStatus InertDockStore::write(const DockSnapshot& snapshot) {
    // The present edge is saved before the whole snapshot is replaced, then put back: a Dock on
    // the left stays there even when the new snapshot says right or names no edge.
    const auto orientation = snapshot_.orientation;
    snapshot_ = snapshot;
    snapshot_.orientation = orientation;
    return {};
}

SystemDockStore::SystemDockStore(preferences::PreferenceDomains& domains, DockMachine machine, std::string domain)
    : domains_(domains), machine_(std::move(machine)), domain_(std::move(domain)) {}

std::optional<std::vector<DockTile>> SystemDockStore::tiles(std::string_view key) const {
    const auto value = domains_.copyValue(key, domain_);
    // Nothing here means an absent or mistyped preference, while an empty array gives an empty
    // list; tileArray keeps the same distinction on the way back.
    if (!value || !value->is_array()) return std::nullopt;
    std::vector<DockTile> tiles;
    for (const json::Value& element : value->as_array()) {
        if (auto tile = DockTile::fromPlist(element)) tiles.push_back(std::move(*tile));
    }
    return tiles;
}

korvix::Result<DockSnapshot, DockError> SystemDockStore::read() {
    // Comes before the first copyValue, so that every value of the snapshot is taken after the
    // same synchronize.
    domains_.synchronize(domain_);
    DockSnapshot snapshot;
    snapshot.apps = tiles("persistent-apps");
    snapshot.others = tiles("persistent-others");
    if (auto size = domains_.copyValue("tilesize", domain_); size && size->is_number()) {
        snapshot.tileSize = size->as_double();
    }
    // A setting stored as a number counts as well as a boolean; another type, such as the text
    // "1", leaves it absent.
    if (auto hide = domains_.copyValue("autohide", domain_); hide && (hide->is_number() || hide->is_bool())) {
        snapshot.autoHide = preferences::booleanValue(*hide);
    }
    if (auto edge = domains_.copyValue("orientation", domain_); edge && edge->is_string()) {
        const std::string& text = edge->as_string();
        // A word other than these three leaves the edge empty instead of failing the read.
        if (text == "bottom") snapshot.orientation = DockEdge::bottom;
        if (text == "left") snapshot.orientation = DockEdge::left;
        if (text == "right") snapshot.orientation = DockEdge::right;
    }
    return snapshot;
}

namespace {

std::optional<json::Value> tileArray(const std::optional<std::vector<DockTile>>& tiles) {
    if (!tiles) return std::nullopt;
    json::Array array;
    for (const DockTile& tile : *tiles) {
        if (auto plist = tile.plist()) array.push_back(std::move(*plist));
    }
    return json::Value(std::move(array));
}

}  // namespace

DockStatus SystemDockStore::write(const DockSnapshot& snapshot) {
    bool accepted = domains_.setValue("persistent-apps", tileArray(snapshot.apps), domain_);
    // The call stands before the && so that it runs even after an earlier key was refused; the
    // other way round, one refusal would skip the keys that follow.
    accepted = domains_.setValue("persistent-others", tileArray(snapshot.others), domain_) && accepted;
    accepted = domains_.setValue("tilesize",
                                 snapshot.tileSize ? std::optional<json::Value>(*snapshot.tileSize) : std::nullopt,
                                 domain_) &&
               accepted;
    accepted = domains_.setValue("autohide",
                                 snapshot.autoHide ? std::optional<json::Value>(*snapshot.autoHide) : std::nullopt,
                                 domain_) &&
               accepted;
    // Synchronizing is tested first so that it happens even after a refusal. Keys accepted by then
    // are not taken back here.
    if (!domains_.synchronize(domain_) || !accepted) return korvix::fail(DockError::cannotWrite);
    logging::Log::app().info("Dock: preferences written");
    return {};
}

DockStatus SystemDockStore::writeOrientation(std::optional<DockEdge> edge) {
    const bool accepted = domains_.setValue(
        "orientation", edge ? std::optional<json::Value>(std::string(coding::rawValue(*edge))) : std::nullopt,
        domain_);
    if (!domains_.synchronize(domain_) || !accepted) return korvix::fail(DockError::cannotWrite);
    return {};
}

DockStatus SystemDockStore::restartDock() {
    if (!machine_.runTool) return korvix::fail(DockError::cannotRestart);
    const DockToolRun run = machine_.runTool("/usr/bin/killall", {"Dock"}, restartTimeoutMs);
    if (!run.exitStatus) {
        logging::Log::app().error("Dock: could not run killall: {}", run.launchFailure);
        return korvix::fail(DockError::cannotRestart);
    }
    // killall ends with a non-zero status when no process matches, so a Dock that is not running
    // also counts as not restarted.
    if (run.stoppedAtTimeout || *run.exitStatus != 0) return korvix::fail(DockError::cannotRestart);
    logging::Log::app().info("Dock: restarted");
    return {};
}

std::optional<DockApplication> SystemDockStore::application(std::string_view bundleIdentifier) {
    if (!machine_.applicationPath) return std::nullopt;
    auto path = machine_.applicationPath(bundleIdentifier);
    if (!path) return std::nullopt;
    std::string name = machine_.displayName ? machine_.displayName(*path) : std::string();
    return DockApplication{*path, withoutAppExtension(name)};
}

std::string withoutAppExtension(std::string_view name) {
    constexpr std::string_view extension = ".app";
    // The size is compared first because the unsigned subtraction would wrap round for a shorter
    // name. Case matters, and a bare ".app" becomes empty.
    if (name.size() >= extension.size() && name.substr(name.size() - extension.size()) == extension) {
        name.remove_suffix(extension.size());
    }
    return std::string(name);
}

}  // namespace korvix_app::dock
