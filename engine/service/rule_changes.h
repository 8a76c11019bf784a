#pragma once
// Which applications' window rules differ between two configurations, so a
// configuration change applies rules again only where they changed.

#include <string>
#include <vector>

#include "engine/core/config.h"

namespace korvix_engine::service {

// The bundle identifiers (sorted, each once) whose rules differ: for each
// identifier, the rules naming it, in list order, compared as JSON values. A
// rule moved past another application's rule is no change; two rules of one
// application swapped are.
std::vector<std::string> diff_rules(const std::vector<core::Rule>& old_rules, const std::vector<core::Rule>& new_rules);

}  // namespace korvix_engine::service
