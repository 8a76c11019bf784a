#pragma once
// The signature of a set of displays ("2:1512x982,2560x1440"): how many there
// are and their sizes in whole points, sorted, so the same displays plugged in
// any order give the same text. A profile set to apply itself for a display
// set stores it.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/core/settings/layout_profile.h"

namespace korvix_app::desks {

struct DisplayArrangement {
    static std::string signature(const std::vector<std::pair<std::int64_t, std::int64_t>>& sizes);
    // The first profile set to apply itself for the signature.
    static const settings::LayoutProfile* profile(std::string_view signature,
                                                  const std::vector<settings::LayoutProfile>& profiles);
};

}  // namespace korvix_app::desks
