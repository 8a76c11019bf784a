/*
 * Compares the kinds of tried and fixed findings with those of a new check, on a copy of the
 * outcomes.
 */
#include "app/core/setup_check/setup_outcomes.h"

#include <algorithm>

namespace korvix_app::setup_check {

namespace {
bool foundAmong(const std::vector<SetupFinding>& findings, SetupFinding::Kind kind) {
    return std::ranges::any_of(findings, [kind](const SetupFinding& f) { return f.kind == kind; });
}
}  // namespace

SetupOutcomes SetupOutcomes::settled(const std::vector<SetupFinding>& findings) const {
    SetupOutcomes next = *this;
    // Walks this object's own map while erasing from the copy; erasing from the map being walked
    // would invalidate the loop's iterator.
    for (const auto& [key, finding] : attempted) {
        if (foundAmong(findings, finding.kind)) continue;  // the problem is still there
        next.attempted.erase(key);
        next.failed.erase(key);
        if (!next.isFixed(finding.kind)) next.fixed.push_back(finding);
    }
    std::erase_if(next.fixed, [&](const SetupFinding& f) { return foundAmong(findings, f.kind); });
    return next;
}

bool SetupOutcomes::isFixed(SetupFinding::Kind kind) const {
    return foundAmong(fixed, kind);
}

}  // namespace korvix_app::setup_check
