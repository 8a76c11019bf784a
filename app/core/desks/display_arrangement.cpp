/*
 * Turns display sizes into a text key and finds the first profile whose stored key is exactly
 * equal.
 */
#include "app/core/desks/display_arrangement.h"

#include <algorithm>

namespace korvix_app::desks {

std::string DisplayArrangement::signature(const std::vector<std::pair<std::int64_t, std::int64_t>>& sizes) {
    std::vector<std::string> texts;
    for (const auto& [width, height] : sizes) texts.push_back(std::to_string(width) + "x" + std::to_string(height));
    // The order is that of text, not of numbers: "1000x800" sorts before "900x600". Stored
    // signatures depend on it, so a numeric sort would stop them matching.
    std::sort(texts.begin(), texts.end());
    std::string signature = std::to_string(sizes.size()) + ":";
    for (std::size_t i = 0; i < texts.size(); ++i) signature += (i == 0 ? "" : ",") + texts[i];
    return signature;
}

const settings::LayoutProfile* DisplayArrangement::profile(std::string_view signature,
                                                          const std::vector<settings::LayoutProfile>& profiles) {
    for (const auto& profile : profiles)
        if (profile.arrangement == signature) return &profile;
    return nullptr;
}

}  // namespace korvix_app::desks
