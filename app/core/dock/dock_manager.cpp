/*
 * Plans, applies and undoes changes to the Dock's preferences through a DockStore. A profile goes
 * through plan, which builds the complete new snapshot from the current one; applyUndoably then
 * makes sure a backup exists before put writes the snapshot and restarts the Dock, and hands back
 * the previous snapshot for a later restore. The edge is kept out of these snapshots, because
 * setVerticalLayout changes it separately, with its own lease file beside the backup. Both notes
 * are written before the change they cover, so a crash in between leaves a note without a change
 * rather than a change without its note.
 */
#include "app/core/dock/dock_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

#include "app/core/dock/dock_files.h"
#include "app/core/logging/log.h"
#include "app/core/places/leftover_files.h"
#include "app/core/settings/debounced_file_writer.h"
#include "base/atomic_write.h"
#include "base/json/writer.h"
#include "base/spdlog.h"

namespace korvix_app::dock {

namespace json = korvix::json;

bool DockManager::isLeftover(std::string_view name) {
    return places::isStagingCopyOf(name, backupFileName) || places::isStagingCopyOf(name, leaseFileName);
}

DockManager::DockManager(std::shared_ptr<DockStore> store, std::filesystem::path backupURL,
                         std::function<runtime::WallTime()> now)
    : store_(std::move(store)), backupURL_(std::move(backupURL)), now_(std::move(now)) {}

namespace {

// The first occurrence keeps its place: a, b, a becomes a, b.
std::vector<std::string> withoutRepeats(const std::vector<std::string>& list) {
    std::vector<std::string> out;
    std::set<std::string, std::less<>> seen;
    for (const std::string& item : list) {
        if (seen.insert(item).second) out.push_back(item);
    }
    return out;
}

std::size_t tileCount(const DockSnapshot& snapshot) { return snapshot.apps ? snapshot.apps->size() : 0; }

// A size the Dock could hold as a whole number; none for a value that is no number.
std::optional<std::int64_t> roundedTileSize(std::optional<double> size) {
    if (!size || !std::isfinite(*size)) return std::nullopt;
    const double rounded = std::round(*size);
    // The bound keeps the cast defined, since a double beyond the range of int64_t has no valid
    // conversion: 47.5 becomes 48, and 1e300 becomes 1e15.
    constexpr double largest = 1e15;
    return static_cast<std::int64_t>(std::clamp(rounded, -largest, largest));
}

struct DockBackup {
    runtime::WallTime date;
    DockSnapshot snapshot;
};

std::optional<DockBackup> decodeBackup(std::string_view bytes) {
    auto document = coding::parseDocument(bytes);
    if (!document || !coding::expectObject(*document)) return std::nullopt;
    if (!coding::readRequiredField(*document, "version", coding::readInteger)) return std::nullopt;
    auto date = coding::readRequiredField(*document, "date", coding::readString);
    if (!date) return std::nullopt;
    auto when = parseIso8601(*date);
    if (!when) return std::nullopt;
    auto snapshot = coding::readRequiredField(*document, "snapshot", DockSnapshot::decode);
    if (!snapshot) return std::nullopt;
    // Only tiles the Dock could take are ever written back.
    for (const auto* tiles : {&snapshot->apps, &snapshot->others}) {
        if (!*tiles) continue;
        for (const DockTile& tile : **tiles) {
            // One tile that does not parse rejects the whole backup, so restoreOriginal cannot put
            // back a Dock with a broken tile in it.
            if (!tile.plist()) return std::nullopt;
        }
    }
    snapshot->orientation.reset();
    return DockBackup{*when, std::move(*snapshot)};
}

}  // namespace

DockResult<ProfileDock> DockManager::capture() {
    auto current = store_->read();
    if (!current) return korvix::fail(DockError::cannotRead);
    ProfileDock profile;
    // Repeats go before the cut below, so they do not use up places among the first maxApps.
    profile.apps = withoutRepeats(current->appIdentifiers());
    if (profile.apps.size() > ProfileDock::maxApps) profile.apps.resize(ProfileDock::maxApps);
    profile.tileSize = roundedTileSize(current->tileSize);
    profile.autoHide = current->autoHide;
    profile.applies = true;
    return profile;
}

DockResult<DockManager::Plan> DockManager::plan(const ProfileDock& profile) {
    auto read = store_->read();
    if (!read) return korvix::fail(DockError::cannotRead);
    const DockSnapshot current = read->withoutEdge();
    if (profile.apps.empty()) return korvix::fail(DockError::empty);

    std::map<std::string, const DockTile*, std::less<>> ownTiles;
    if (current.apps) {
        for (const DockTile& tile : *current.apps) {
            // emplace keeps the first tile when an identifier occurs twice. The pointers refer
            // into current, which must stay as it is until the tiles are copied below.
            if (auto identifier = tile.bundleIdentifier()) ownTiles.emplace(std::move(*identifier), &tile);
        }
    }
    Plan plan;
    std::vector<DockTile> tiles;
    for (const std::string& identifier : withoutRepeats(profile.apps)) {
        // The user's own tile is copied whole, with whatever else its property list holds; a new
        // one is built only for an installed app that has no tile yet.
        if (auto own = ownTiles.find(identifier); own != ownTiles.end()) {
            tiles.push_back(*own->second);
        } else if (auto application = store_->application(identifier)) {
            tiles.push_back(DockTile::app(identifier, application->path, application->name));
        } else {
            plan.missing.push_back(identifier);
        }
    }
    // Some missing apps are tolerated and reported, but with none found the application section
    // would end up empty.
    if (tiles.empty()) return korvix::fail(DockError::noneInstalled);
    plan.snapshot.apps = std::move(tiles);
    plan.snapshot.others = current.others;
    plan.snapshot.tileSize =
        profile.tileSize ? std::optional<double>(static_cast<double>(*profile.tileSize)) : current.tileSize;
    plan.snapshot.autoHide = profile.autoHide ? profile.autoHide : current.autoHide;
    const auto newIdentifiers = plan.snapshot.appIdentifiers();
    // The count catches tiles without an identifier: with a, b and one such tile in the Dock, a
    // profile of a, b gives equal identifier lists but 3 tiles against 2, so applying it would
    // remove a tile and counts as a change.
    plan.unchanged = current.appIdentifiers() == newIdentifiers && tileCount(current) == newIdentifiers.size() &&
                     plan.snapshot.tileSize == current.tileSize && plan.snapshot.autoHide == current.autoHide;
    plan.current = current;
    return plan;
}

// Makes the same plan as applyUndoably, but each call reads the Dock afresh, so the two can differ
// if the Dock changed in between.
DockResult<DockPreview> DockManager::preview(const ProfileDock& profile) {
    auto planned = plan(profile);
    if (!planned) return korvix::fail(planned.error());
    return DockPreview{planned->snapshot.appIdentifiers().size(),
                       tileCount(planned->current),
                       planned->missing,
                       profile.tileSize,
                       profile.autoHide,
                       planned->unchanged};
}

DockResult<DockOutcome> DockManager::apply(const ProfileDock& profile, bool confirmed) {
    auto applied = applyUndoably(profile, confirmed);
    if (!applied) return korvix::fail(applied.error());
    return applied->first;
}

DockResult<std::pair<DockOutcome, std::optional<DockSnapshot>>> DockManager::applyUndoably(
    const ProfileDock& profile, bool confirmed) {
    auto planned = plan(profile);
    if (!planned) return korvix::fail(planned.error());
    // Comes before the backup is looked at, so a profile that changes nothing needs no
    // confirmation and creates no file.
    if (planned->unchanged) return std::pair{DockOutcome{false, planned->missing}, std::optional<DockSnapshot>()};
    if (auto readable = requireReadableBackup(); !readable) return korvix::fail(readable.error());
    // Confirmation is needed only while no backup exists. A saved one is left alone, since by then
    // the current Dock may come from a profile and no longer be the user's own.
    if (backupState().kind == BackupState::Kind::none) {
        if (!confirmed) return korvix::fail(DockError::needsConfirmation);
        if (auto saved = save(planned->current); !saved) return korvix::fail(saved.error());
    }
    if (auto written = put(planned->snapshot, planned->current); !written) return korvix::fail(written.error());
    return std::pair{DockOutcome{true, planned->missing}, std::optional<DockSnapshot>(planned->current)};
}

DockResult<void> DockManager::save(const DockSnapshot& snapshot) {
    if (!settings::createPrivateFolders(backupURL_.parent_path())) return korvix::fail(DockError::cannotBackUp);
    json::Object backup;
    backup.set("version", 1);
    backup.set("date", iso8601(now_()));
    backup.set("snapshot", snapshot.withoutEdge().encode());
    if (!korvix::write_atomically(backupURL_, json::to_indented(json::Value(std::move(backup))))) {
        return korvix::fail(DockError::cannotBackUp);
    }
    return {};
}

// Succeeds only when both the write and the restart do. The fallback should be the state just
// read; the result of writing it back is dropped, because the first failure is the one to report.
DockResult<void> DockManager::put(const DockSnapshot& snapshot, const DockSnapshot& fallback) {
    DockError failure = DockError::cannotWrite;
    if (store_->write(snapshot)) {
        if (store_->restartDock()) return {};
        failure = DockError::cannotRestart;
    }
    // The running Dock still shows the previous state: put its preferences back.
    (void)store_->write(fallback);
    return korvix::fail(failure);
}

DockResult<void> DockManager::restore(const DockSnapshot& snapshot) {
    auto read = store_->read();
    if (!read) return korvix::fail(DockError::cannotRead);
    const DockSnapshot current = read->withoutEdge();
    if (current == snapshot.withoutEdge()) return {};
    return put(snapshot.withoutEdge(), current);
}

DockResult<std::optional<DockSnapshot>> DockManager::restoreOriginal() {
    if (backupState().kind == BackupState::Kind::none) return korvix::fail(DockError::noBackup);
    if (auto readable = requireReadableBackup(); !readable) return korvix::fail(readable.error());
    const auto backup = readBackup();
    if (!backup) return korvix::fail(DockError::noBackup);
    auto read = store_->read();
    if (!read) return korvix::fail(DockError::cannotRead);
    const DockSnapshot current = read->withoutEdge();
    DockSnapshot target;
    target.apps = backup->apps;
    target.others = current.others;
    target.tileSize = backup->tileSize;
    target.autoHide = backup->autoHide;
    // others needs no comparison, being copied from current just above. An empty optional tells
    // the caller that there is nothing to undo.
    if (current.apps == target.apps && current.tileSize == target.tileSize && current.autoHide == target.autoHide) {
        return std::optional<DockSnapshot>();
    }
    if (auto written = put(target, current); !written) return korvix::fail(written.error());
    return std::optional<DockSnapshot>(current);
}

std::optional<DockSnapshot> DockManager::readBackup() const {
    auto bytes = readFileLimited(backupURL_, maxNoteSize);
    if (!bytes) return std::nullopt;
    auto backup = decodeBackup(*bytes);
    if (!backup) return std::nullopt;
    return std::move(backup->snapshot);
}

DockManager::BackupState DockManager::backupState() const {
    std::error_code error;
    // symlink_status does not follow links, so a dangling link counts as an unreadable backup and
    // not as a missing one.
    if (!std::filesystem::exists(std::filesystem::symlink_status(backupURL_, error))) return {};
    auto bytes = readFileLimited(backupURL_, maxNoteSize);
    if (!bytes) return {BackupState::Kind::unreadable, std::nullopt};
    auto backup = decodeBackup(*bytes);
    if (!backup) return {BackupState::Kind::unreadable, std::nullopt};
    return {BackupState::Kind::saved, backup->date};
}

// Fails even when the file was moved aside, so that the user hears of it; the next call then finds
// no backup and passes. If the move failed, that is logged and later calls fail again.
DockResult<void> DockManager::requireReadableBackup() {
    if (backupState().kind != BackupState::Kind::unreadable) return {};
    setAsideFile(backupURL_);
    return korvix::fail(DockError::backupUnreadable);
}

void DockManager::setAsideFile(const std::filesystem::path& file) {
    if (auto moved = setAside(file, now_()); !moved) {
        logging::Log::app().error("Dock: could not set {} aside: {}", file.filename().string(), moved.error().message);
    }
}

// --- The vertical-mode edge ---

bool DockManager::hasOrientationLease() const {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(leaseURL(), error));
}

DockResult<void> DockManager::changeOrientation(std::optional<DockEdge> to, std::optional<DockEdge> from) {
    // Compares the effective edges and not the optionals, so two settings that mean the same edge
    // cost no restart.
    if (effectiveEdge(to) == effectiveEdge(from)) return {};
    if (!store_->writeOrientation(to)) {
        // The preference may have changed anyway: a later restart must not move the Dock.
        (void)store_->writeOrientation(from);
        return korvix::fail(DockError::cannotWrite);
    }
    // The new edge is already in the preferences here, so the old one is written back and a second
    // restart is tried to make the Dock pick it up.
    if (!store_->restartDock()) {
        (void)store_->writeOrientation(from);
        (void)store_->restartDock();
        return korvix::fail(DockError::cannotRestart);
    }
    return {};
}

DockResult<void> DockManager::setVerticalLayout(bool vertical) {
    if (!vertical && !hasOrientationLease()) return {};
    auto read = store_->read();
    if (!read) return korvix::fail(DockError::cannotRead);
    const std::optional<DockEdge> edge = read->orientation;
    if (vertical) {
        // A lease from an earlier call is kept here: writing a new one would note left as the edge
        // to return to.
        if (edge == DockEdge::left) return {};
        json::Object lease;
        // An edge that was not set is left out, so an empty object is a readable note that means
        // going back to no preference.
        if (edge) lease.set("previous", coding::rawValue(*edge));
        if (!settings::createPrivateFolders(leaseURL().parent_path()) ||
            !korvix::write_atomically(leaseURL(), json::to_compact(json::Value(std::move(lease))))) {
            return korvix::fail(DockError::cannotBackUp);
        }
        // If this fails, the lease stays behind; a later call with false that finds the Dock off
        // the left edge just removes it.
        return changeOrientation(DockEdge::left, edge);
    }
    if (!hasOrientationLease()) return {};
    std::optional<DockEdge> previous;
    bool readable = false;
    if (auto bytes = readFileLimited(leaseURL(), maxNoteSize)) {
        if (auto document = coding::parseDocument(*bytes); document && coding::expectObject(*document)) {
            readable = static_cast<bool>(
                coding::readOptionalField(*document, "previous", previous, coding::readEnum<DockEdge>));
        }
    }
    if (!readable) {
        setAsideFile(leaseURL());
        return korvix::fail(DockError::leaseUnreadable);
    }
    // A Dock no longer on the left has been moved since, so its present edge stands and only the
    // lease goes.
    if (edge == DockEdge::left) {
        if (auto moved = changeOrientation(previous, DockEdge::left); !moved) return moved;
    }
    // The lease goes last: when the move back fails, it is still there and the next call can try
    // again.
    std::error_code error;
    std::filesystem::remove(leaseURL(), error);
    if (error) {
        logging::Log::app().error("Dock: could not remove {}: {}", std::string(leaseFileName), error.message());
        return korvix::fail(DockError::cannotWrite);
    }
    return {};
}

}  // namespace korvix_app::dock
