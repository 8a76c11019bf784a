#pragma once
// The workspaces of the display in use, as the indicator's nine chips and as
// the "in use" test behind the minimap's workspace badge.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace korvix_app::engine_link {
struct EngineState;
}

namespace korvix_app::workspaces {

struct WorkspaceSummary {
    struct Chip {
        std::int64_t number = 0;  // 1...9, also the chip's identity
        bool isCurrent = false;
        bool isOccupied = false;
        std::int64_t id() const { return number; }
        friend bool operator==(const Chip&, const Chip&) = default;
    };

    std::int64_t displayId = 0;
    std::int64_t current = 1;
    std::set<std::int64_t> occupied;  // the workspaces the engine reports holding windows
    std::map<std::int64_t, std::string> names;

    // The active display (else the first) of a running state; none without
    // one, or when that display reports no current workspace.
    static std::optional<WorkspaceSummary> make(const engine_link::EngineState* state,
                                                std::map<std::int64_t, std::string> names);

    // Always nine, for workspaces 1 to 9.
    std::vector<Chip> chips() const;
    std::vector<Chip> chipsInUse() const;
    // Anything but "on workspace 1 with nothing elsewhere".
    bool isInUse() const;
    std::optional<std::string> name(std::int64_t number) const;
    std::string label(std::int64_t number) const;

    friend bool operator==(const WorkspaceSummary&, const WorkspaceSummary&) = default;
};

}  // namespace korvix_app::workspaces
