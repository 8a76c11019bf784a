#pragma once
// What applying a desk would open and quit, reduced against what runs and what
// is installed. Quitting always asks the user; opening asks until the desk was
// confirmed once; runs the user did not start by hand never quit anything. The
// file manager and the application itself are never quit.

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/desks/work_desk.h"

namespace korvix_app::desks {

struct DeskLaunchPlan {
    std::vector<std::string> launch;        // installed, not running
    std::vector<std::string> quit;          // running and allowed to quit
    std::vector<std::string> notInstalled;  // shown, never acted upon

    static const std::set<std::string, std::less<>>& protectedApps();

    // `installed` is asked once per candidate, in launch order, only for
    // identifiers not running and not yet planned.
    static DeskLaunchPlan make(const WorkDesk& desk, const std::set<std::string, std::less<>>& running,
                               const std::function<bool(const std::string&)>& installed, std::string_view own);

    bool isEmpty() const { return launch.empty() && quit.empty(); }
    bool needsConfirmation(bool confirmedBefore) const;
    // The part that may be carried out: all of it when the user runs the desk
    // by hand; otherwise no quits, and launches only once confirmed.
    DeskLaunchPlan allowed(bool interactive, bool confirmedBefore) const;
    // Only the quits the user saw and approved in `approved`.
    DeskLaunchPlan limitedTo(const DeskLaunchPlan& approved) const;

    friend bool operator==(const DeskLaunchPlan&, const DeskLaunchPlan&) = default;
};

}  // namespace korvix_app::desks
