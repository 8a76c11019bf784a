/*
 * Fills the slots of a desk with live windows in two passes over one shared list of candidates.
 * Slots with a title go first, the others take what is left, and a last walk collects the slots
 * still empty. A window is marked taken as soon as a slot gets it, which is what keeps it from
 * serving twice. Within a pass the first fitting candidate wins, so the order of the candidates
 * and of the slots decides the result.
 */
#include "app/core/desks/desk_matcher.h"

#include <unordered_map>
#include <unordered_set>

#include "app/core/text/text.h"

namespace korvix_app::desks {

using engine_link::EngineState;

namespace {

// Applied to both the slot's text and the window's title, so the two can be compared as plain
// substrings. A text of blanks alone becomes empty.
std::string foldedForMatching(std::string_view text) { return text::trimmed(text::fold(text)); }

struct AvailableWindow {
    std::int64_t id;
    const EngineState::ManagedWindow* window;
    bool taken = false;
};

// Grouped windows first, in group order, then the others; floating windows
// and repeats left out.
std::vector<AvailableWindow> availableWindows(const EngineState& state) {
    std::unordered_map<std::int64_t, const EngineState::ManagedWindow*> byID;
    byID.reserve(state.windows.size());
    for (const auto& window : state.windows) byID.emplace(window.id, &window);

    std::vector<std::int64_t> order;
    std::unordered_set<std::int64_t> grouped;
    if (state.groups) {
        for (const auto& group : *state.groups) {
            for (std::int64_t id : group.windowIds) {
                order.push_back(id);
                grouped.insert(id);
            }
        }
    }
    for (const auto& window : state.windows) {
        if (!grouped.contains(window.id)) order.push_back(window.id);
    }
    std::vector<AvailableWindow> available;
    std::unordered_set<std::int64_t> seen;
    for (std::int64_t id : order) {
        const auto found = byID.find(id);
        if (found == byID.end() || found->second->floating == true) continue;
        // A window listed in two groups keeps its first position.
        if (!seen.insert(id).second) continue;
        available.push_back({id, found->second});
    }
    return available;
}

}  // namespace

DeskMatching DeskMatcher::match(const WorkDesk& desk, const EngineState* state, const WindowTitleMap& titles) {
    DeskMatching matching;
    matching.slotCount = desk.slotCount();
    // The result gets the desk's full shape before the early return below, so windowIDs[d][c][s]
    // can be indexed even when the engine is not running.
    matching.windowIDs.resize(desk.displays.size());
    for (std::size_t d = 0; d < desk.displays.size(); ++d) {
        const auto& columns = desk.displays[d].columns;
        matching.windowIDs[d].resize(columns.size());
        for (std::size_t c = 0; c < columns.size(); ++c) matching.windowIDs[d][c].resize(columns[c].slots.size());
    }
    if (state == nullptr || !state->running) {
        matching.missing = desk.slots();
        return matching;
    }
    std::vector<AvailableWindow> available = availableWindows(*state);

    // Each title folded once, on demand.
    std::unordered_map<std::int64_t, std::string> foldedTitles;
    // The pointer stays good while more titles are cached, since unordered_map does not move its
    // elements on a rehash. Null means the window has no known title.
    auto foldedTitle = [&](std::int64_t id) -> const std::string* {
        if (auto cached = foldedTitles.find(id); cached != foldedTitles.end()) return &cached->second;
        const auto title = titles.find(id);
        if (title == titles.end()) return nullptr;
        return &foldedTitles.emplace(id, foldedForMatching(title->second)).first->second;
    };
    auto forEachSlot = [&](auto&& visit) {
        for (std::size_t d = 0; d < desk.displays.size(); ++d) {
            const auto& columns = desk.displays[d].columns;
            for (std::size_t c = 0; c < columns.size(); ++c) {
                for (std::size_t s = 0; s < columns[c].slots.size(); ++s) {
                    visit(columns[c].slots[s], matching.windowIDs[d][c][s]);
                }
            }
        }
    };
    auto slotTitle = [](const DeskSlot& slot) {
        return slot.title ? foldedForMatching(*slot.title) : std::string();
    };

    // A titled slot that finds no window stays empty; it does not fall back to another window of
    // its application.
    forEachSlot([&](const DeskSlot& slot, std::optional<std::int64_t>& entry) {
        const std::string wanted = slotTitle(slot);
        if (wanted.empty()) return;
        for (AvailableWindow& candidate : available) {
            if (candidate.taken || candidate.window->bundleId != slot.bundleID) continue;
            const std::string* title = foldedTitle(candidate.id);
            if (title == nullptr || title->find(wanted) == std::string::npos) continue;
            candidate.taken = true;
            entry = candidate.id;
            return;
        }
    });
    // This pass must come second. With windows "Inbox" and "Drafts" and the slots plain, then
    // "Inbox", a plain slot served first would take the "Inbox" window and leave the titled slot
    // missing.
    forEachSlot([&](const DeskSlot& slot, std::optional<std::int64_t>& entry) {
        if (!slotTitle(slot).empty()) return;
        for (AvailableWindow& candidate : available) {
            if (candidate.taken || candidate.window->bundleId != slot.bundleID) continue;
            candidate.taken = true;
            entry = candidate.id;
            return;
        }
    });
    forEachSlot([&](const DeskSlot& slot, const std::optional<std::int64_t>& entry) {
        if (!entry) matching.missing.push_back(slot);
    });
    return matching;
}

}  // namespace korvix_app::desks
