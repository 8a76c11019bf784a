#pragma once
// How one key of the workspace indicator looks and reads: the current
// workspace filled with the brand colour and white text, other keys clear (or
// lightly filled under the pointer) in ink; a small dot marks a workspace
// that holds windows.

#include <cstdint>
#include <map>
#include <string>

#include "app/core/workspaces/workspace_summary.h"

namespace korvix_app::workspaces {

struct WorkspaceKey {
    enum class Fill : std::uint8_t { brand, hover, clear };
    enum class Ink : std::uint8_t { white, ink };  // ink at 80 %
    enum class Dot : std::uint8_t { none, white, ink };  // ink at 45 %

    static constexpr double minimumSize = 28;
    static constexpr double radius = 6;
    static constexpr double dotSize = 3;
    static constexpr double spacing = 2;  // between the keys of a row

    std::int64_t number = 0;
    Fill fill = Fill::clear;
    Ink ink = Ink::ink;
    Dot dot = Dot::none;
    bool semibold = false;  // the current workspace's number
    bool selected = false;  // for accessibility

    static WorkspaceKey of(const WorkspaceSummary::Chip& chip, bool hovering);

    // "3 · Mail", or the localised "Workspace %d".
    static std::string label(const WorkspaceSummary::Chip& chip, const std::map<std::int64_t, std::string>& names);
    // "Has windows" or "Empty".
    static std::string value(const WorkspaceSummary::Chip& chip);
    // "Switch to workspace %d".
    static std::string tooltip(std::int64_t number);
    static std::string identifier(std::int64_t number) { return "workspaces." + std::to_string(number); }

    friend bool operator==(const WorkspaceKey&, const WorkspaceKey&) = default;
};

}  // namespace korvix_app::workspaces
