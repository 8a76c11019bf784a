#pragma once
// Turns a profile's Dock into a change of the macOS Dock and back: plans the
// new Dock from the current one (the user's own tiles kept as they are),
// previews it, applies it with a rollback when macOS refuses, keeps the
// user's own Dock in "dock-original.json" before the first change (written
// once, never rewritten, only set aside when unreadable), undoes one change,
// and moves the Dock to the left edge for a vertical strip with a lease file
// that remembers where it was.
//
// Not thread-safe: the application calls it from one serial queue. Every
// operation but the backup-date read blocks until the Dock's restart ended.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "app/core/dock/dock_error.h"
#include "app/core/dock/dock_outcome.h"
#include "app/core/dock/dock_snapshot.h"
#include "app/core/dock/dock_store.h"
#include "app/core/dock/profile_dock.h"
#include "app/core/runtime/clock.h"
#include "base/result.h"

namespace korvix_app::dock {

template <class T>
using DockResult = korvix::Result<T, DockError>;

class DockManager {
public:
    static constexpr std::string_view backupFileName = "dock-original.json";
    static constexpr std::string_view leaseFileName = "dock-orientation.json";
    // What a write of the backup or the lease killed part-way leaves beside them.
    static bool isLeftover(std::string_view name);
    // A note of the application's is small; anything larger is not its own.
    static constexpr std::size_t maxNoteSize = 1'048'576;

    struct BackupState {
        enum class Kind : std::uint8_t { none, saved, unreadable } kind = Kind::none;
        std::optional<runtime::WallTime> date;  // when saved
        friend bool operator==(const BackupState&, const BackupState&) = default;
    };

    DockManager(std::shared_ptr<DockStore> store, std::filesystem::path backupURL,
                std::function<runtime::WallTime()> now);

    DockStore& store() const { return *store_; }
    const std::filesystem::path& backupURL() const { return backupURL_; }
    std::filesystem::path leaseURL() const { return backupURL_.parent_path() / leaseFileName; }

    // The current Dock as a profile Dock (first 60 distinct apps, the size rounded).
    DockResult<ProfileDock> capture();
    DockResult<DockPreview> preview(const ProfileDock& profile);
    DockResult<DockOutcome> apply(const ProfileDock& profile, bool confirmed);
    // With the Dock it replaced, for one undo; none when nothing changed.
    DockResult<std::pair<DockOutcome, std::optional<DockSnapshot>>> applyUndoably(const ProfileDock& profile,
                                                                                 bool confirmed);
    // Puts an earlier Dock back (its edge aside).
    DockResult<void> restore(const DockSnapshot& snapshot);
    // Puts the saved original back (the folders beside the Trash stay); the
    // Dock it replaced, none when nothing had to change.
    DockResult<std::optional<DockSnapshot>> restoreOriginal();

    BackupState backupState() const;
    bool hasBackup() const { return backupState().kind != BackupState::Kind::none; }
    std::optional<runtime::WallTime> backupDate() const { return backupState().date; }

    // --- The vertical-mode edge ---
    bool hasOrientationLease() const;
    // True moves the Dock to the left (noting its edge first); false puts it
    // back where the note says, when it is still on the left.
    DockResult<void> setVerticalLayout(bool vertical);

private:
    struct Plan {
        DockSnapshot snapshot;
        std::vector<std::string> missing;
        DockSnapshot current;
        bool unchanged = false;
    };
    DockResult<Plan> plan(const ProfileDock& profile);
    DockResult<void> save(const DockSnapshot& snapshot);
    DockResult<void> put(const DockSnapshot& snapshot, const DockSnapshot& fallback);
    DockResult<void> requireReadableBackup();
    std::optional<DockSnapshot> readBackup() const;
    void setAsideFile(const std::filesystem::path& file);
    DockResult<void> changeOrientation(std::optional<DockEdge> to, std::optional<DockEdge> from);

    std::shared_ptr<DockStore> store_;
    std::filesystem::path backupURL_;
    std::function<runtime::WallTime()> now_;
};

}  // namespace korvix_app::dock
