#pragma once
// What applying a profile's Dock would do (shown before the user confirms)
// and what it did.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvix_app::dock {

struct DockPreview {
    std::size_t appCount = 0;         // application tiles of the new Dock
    std::size_t currentAppCount = 0;  // entries of the current application section
    std::vector<std::string> missing; // not installed, in profile order
    std::optional<std::int64_t> tileSize;
    std::optional<bool> autoHide;
    bool isUnchanged = false;
    friend bool operator==(const DockPreview&, const DockPreview&) = default;
};

struct DockOutcome {
    bool didChange = false;
    std::vector<std::string> missing;
    friend bool operator==(const DockOutcome&, const DockOutcome&) = default;
};

}  // namespace korvix_app::dock
