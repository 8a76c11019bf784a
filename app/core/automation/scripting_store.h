#pragma once
// What the script commands need of the store, as the store offers it. The
// store implements it; the bridge is handed none before launch has finished
// or after the store is gone.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/automation/deep_link.h"
#include "app/core/profiles/profile_request_outcomes.h"
#include "app/core/settings/layout_profile.h"
#include "app/core/settings/profile_lookup.h"

namespace korvix_app::automation {

class ScriptingStore {
public:
    virtual ~ScriptingStore() = default;

    // A state document is held, it says running, and it is not paused.
    virtual bool engineRunning() const = 0;
    virtual int busyOperations() const = 0;
    // The capabilities of the current state document (false without one).
    virtual bool supportsFixedLayouts() const = 0;
    virtual bool supportsLayoutFocus() const = 0;
    // A display the engine reports now, or one the settings remember (it has
    // a layout, an axis or an on/off choice of its own).
    virtual bool knowsDisplay(std::int64_t displayID) const = 0;
    // Starts running the command as a task and returns at once.
    virtual void startAutomation(KorvixDeepLink::Command command) = 0;

    virtual profiles::ProfileRequestOutcome applyProfile(const settings::ProfileSelector& selector) = 0;
    virtual profiles::DeskRestoreOutcome restoreDesk(const std::optional<settings::ProfileSelector>& selector) = 0;
    virtual profiles::DeskCaptureOutcome captureDesk(const settings::ProfileSelector& selector) = 0;

    // The settings' profiles in stored order.
    virtual std::vector<settings::LayoutProfile> profiles() const = 0;
};

}  // namespace korvix_app::automation
