/*
 * Reduces a desk's launch and quit lists to what would really change, then narrows that plan by
 * consent. make() builds the plan; allowed() and limitedTo() return reduced copies and leave the
 * original as it was.
 */
#include "app/core/desks/desk_launch_plan.h"

#include <algorithm>

namespace korvix_app::desks {

namespace {
bool listed(const std::vector<std::string>& list, std::string_view id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}
}  // namespace

const std::set<std::string, std::less<>>& DeskLaunchPlan::protectedApps() {
    static const std::set<std::string, std::less<>> apps = {"com.apple.finder"};
    return apps;
}

DeskLaunchPlan DeskLaunchPlan::make(const WorkDesk& desk, const std::set<std::string, std::less<>>& running,
                                    const std::function<bool(const std::string&)>& installed, std::string_view own) {
    DeskLaunchPlan plan;
    for (const std::string& id : desk.launch) {
        // These checks come before installed(), so a repeated identifier is looked up once,
        // whichever list it landed in.
        if (running.contains(id) || listed(plan.launch, id) || listed(plan.notInstalled, id)) continue;
        (installed(id) ? plan.launch : plan.notInstalled).push_back(id);
    }
    for (const std::string& id : desk.quit) {
        // An app the desk also wants open is not quit. The test uses desk.launch because a running
        // app never reaches plan.launch.
        if (!running.contains(id) || id == own || protectedApps().contains(id) || listed(desk.launch, id) ||
            listed(plan.quit, id)) {
            continue;
        }
        plan.quit.push_back(id);
    }
    return plan;
}

bool DeskLaunchPlan::needsConfirmation(bool confirmedBefore) const {
    return !quit.empty() || (!launch.empty() && !confirmedBefore);
}

DeskLaunchPlan DeskLaunchPlan::allowed(bool interactive, bool confirmedBefore) const {
    if (interactive) return *this;
    return DeskLaunchPlan{confirmedBefore ? launch : std::vector<std::string>{}, {}, notInstalled};
}

DeskLaunchPlan DeskLaunchPlan::limitedTo(const DeskLaunchPlan& approved) const {
    DeskLaunchPlan limited = *this;
    // Only quits are narrowed; an app that became quittable after the approval stays open.
    std::erase_if(limited.quit, [&](const std::string& id) { return !listed(approved.quit, id); });
    return limited;
}

}  // namespace korvix_app::desks
