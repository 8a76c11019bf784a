#pragma once
// What the store asks the user before a profile changes other things of
// theirs (opening and quitting applications, the Dock for the first time),
// what a desk capture proposes, and the one undo step of a profile's Dock
// change.

#include <cstdint>
#include <optional>
#include <string>

#include "app/core/desks/desk_launch_plan.h"
#include "app/core/desks/work_desk.h"
#include "app/core/dock/dock_outcome.h"
#include "app/core/dock/dock_snapshot.h"
#include "app/core/dock/profile_dock.h"
#include "app/core/ids/uuid.h"

namespace korvix_app::profiles {

// "Set up your desk?": the plan as shown, for the profile's desk.
struct DeskConfirmationRequest {
    ids::Uuid id;
    ids::Uuid profileID;
    std::string profileName;  // the display name
    desks::DeskLaunchPlan plan;
    friend bool operator==(const DeskConfirmationRequest&, const DeskConfirmationRequest&) = default;
};

// A captured desk waiting for the user to keep it.
struct DeskCaptureRequest {
    ids::Uuid id;
    ids::Uuid profileID;
    std::string profileName;
    desks::WorkDesk desk;
    bool replacing = false;  // the profile has a desk with slots, which saving replaces
    friend bool operator==(const DeskCaptureRequest&, const DeskCaptureRequest&) = default;
};

// "Apply this profile?" or "Set up this desk?", asked before a link (which
// any web page or program can open) changes anything.
struct LinkConfirmationRequest {
    enum class Kind : std::uint8_t { applyProfile, restoreDesk };
    ids::Uuid id;
    Kind kind = Kind::applyProfile;
    ids::Uuid profileID;
    std::string profileName;  // the display name
    friend bool operator==(const LinkConfirmationRequest&, const LinkConfirmationRequest&) = default;
};

// Which list of a desk an edit changes.
enum class DeskAppList : std::uint8_t { launch, quit };

// "Change your Dock?", asked before the first change of the user's Dock.
struct DockConfirmationRequest {
    ids::Uuid id;
    ids::Uuid profileID;
    std::string profileName;
    dock::ProfileDock dock;
    dock::DockPreview preview;
    // The configuration epoch when the profile was applied; no undo without it.
    std::optional<std::uint64_t> epoch;
    friend bool operator==(const DockConfirmationRequest&, const DockConfirmationRequest&) = default;
};

// The Dock as it was before a profile changed it, valid while the
// configuration stays the one of that moment.
struct ProfileDockUndo {
    dock::DockSnapshot previous;
    std::uint64_t epoch = 0;
    bool layoutChanged = false;  // undoing it also undoes the layout
    friend bool operator==(const ProfileDockUndo&, const ProfileDockUndo&) = default;
};

}  // namespace korvix_app::profiles
