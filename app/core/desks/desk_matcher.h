#pragma once
// Ties each slot of a desk to one live window. Slots that name a piece of
// window title are served first, only by a window of their application whose
// title holds that piece (ignoring case, diacritics and width); the other
// slots take the remaining windows of their application, windows already in
// the engine's columns first. A window serves at most one slot.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/core/desks/work_desk.h"
#include "app/core/engine_link/engine_state.h"

namespace korvix_app::desks {

struct DeskMatching {
    // Per desk display, per column, per slot: the window matched, if any.
    std::vector<std::vector<std::vector<std::optional<std::int64_t>>>> windowIDs;
    // Every slot without a window, in desk order.
    std::vector<DeskSlot> missing;
    std::size_t slotCount = 0;

    std::size_t placed() const { return slotCount - missing.size(); }
    bool isComplete() const { return missing.empty(); }
    friend bool operator==(const DeskMatching&, const DeskMatching&) = default;
};

using WindowTitleMap = std::map<std::int64_t, std::string>;

struct DeskMatcher {
    static DeskMatching match(const WorkDesk& desk, const engine_link::EngineState* state,
                              const WindowTitleMap& titles);
};

}  // namespace korvix_app::desks
