/*
 * Keeps a model of numbered windows spread over up to four slots. After the windows or the
 * capacity change, reconcile brings the slots back in line with windows_, while select sets the
 * focus, the slot's shown window and lastSlot_ together. lastSlot_ matters beyond the focus: it
 * decides which slot takes the windows that find no free one.
 */
#include "app/core/tutorial/practice_fixed_layout.h"

#include <algorithm>

namespace korvix_app::tutorial {

namespace {

bool holds(const std::vector<std::int64_t>& ids, std::int64_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

PracticeFixedLayout::PracticeFixedLayout(std::int64_t count, std::int64_t capacity)
    : capacity_(std::clamp<std::int64_t>(capacity, 1, 4)) {
    const std::int64_t n = std::clamp<std::int64_t>(count, 0, maximumWindows);
    for (std::int64_t id = 0; id < n; ++id) windows_.push_back(id);
    if (n > 0) focused_ = 0;
    nextID_ = n;
    reconcile(true);
}

void PracticeFixedLayout::reconcile(bool redistribute) {
    std::vector<std::int64_t> previousSelections;
    // Read before the slots are cleared, so that a window shown earlier can still be shown after a
    // redistribution.
    for (const Slot& slot : slots_) previousSelections.push_back(slot.selected);
    if (redistribute) slots_.clear();

    for (Slot& slot : slots_)
        std::erase_if(slot.windows, [&](std::int64_t id) { return !holds(windows_, id); });
    std::erase_if(slots_, [](const Slot& slot) { return slot.windows.empty(); });

    // Windows beyond the slots all join the same slot: the one that last had the focus.
    const std::size_t overflow = static_cast<std::size_t>(std::min(capacity_ - 1, lastSlot_));
    for (std::int64_t id : windows_) {
        const bool placed = std::any_of(slots_.begin(), slots_.end(), [&](const Slot& s) { return holds(s.windows, id); });
        if (placed) continue;
        if (static_cast<std::int64_t>(slots_.size()) < capacity_) {
            slots_.push_back({{id}, id});
        } else {
            // Reached with exactly capacity_ slots, so overflow is a valid index. Going from four
            // slots to two with lastSlot_ 3 gives min(1, 3) = 1, and four windows end as [0], [1,
            // 2, 3].
            slots_[overflow].windows.push_back(id);
        }
    }

    for (Slot& slot : slots_) {
        if (focused_ && holds(slot.windows, *focused_)) {
            slot.selected = *focused_;
            continue;
        }
        // Without the focus in it, the slot shows the earliest old selection that landed here.
        auto previous = std::find_if(previousSelections.begin(), previousSelections.end(),
                                     [&](std::int64_t id) { return holds(slot.windows, id); });
        slot.selected = previous != previousSelections.end() ? *previous : slot.windows.front();
    }
    if (focused_) select(*focused_);
    lastSlot_ = slots_.empty() ? 0 : std::min(lastSlot_, static_cast<std::int64_t>(slots_.size()) - 1);
}

void PracticeFixedLayout::setCapacity(std::int64_t capacity) {
    const std::int64_t clamped = std::clamp<std::int64_t>(capacity, 1, 4);
    if (clamped == capacity_) return;
    capacity_ = clamped;
    reconcile(true);
}

void PracticeFixedLayout::select(std::int64_t id) {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (!holds(slots_[i].windows, id)) continue;
        focused_ = id;
        slots_[i].selected = id;
        lastSlot_ = static_cast<std::int64_t>(i);
        return;
    }
}

void PracticeFixedLayout::focusNext() {
    if (slots_.empty()) return;
    std::size_t index = 0;
    if (focused_) {
        auto found = std::find_if(slots_.begin(), slots_.end(), [&](const Slot& s) { return holds(s.windows, *focused_); });
        if (found != slots_.end()) index = static_cast<std::size_t>(found - slots_.begin());
    }
    select(slots_[(index + 1) % slots_.size()].selected);
}

void PracticeFixedLayout::toggleFocus() {
    if (focused_) focusExpanded_ = !focusExpanded_;
}

void PracticeFixedLayout::open() {
    if (static_cast<std::int64_t>(windows_.size()) >= maximumWindows) return;
    const std::int64_t id = nextID_++;
    windows_.push_back(id);
    reconcile(false);
    // reconcile still works with the old focus, so when the slots are full the new window joins
    // that slot; the focus moves to it afterwards.
    select(id);
}

void PracticeFixedLayout::close() {
    if (!focused_) return;
    auto at = std::find(windows_.begin(), windows_.end(), *focused_);
    if (at == windows_.end()) return;
    const auto position = static_cast<std::size_t>(at - windows_.begin());
    windows_.erase(at);
    focused_.reset();
    focusExpanded_ = false;
    reconcile(false);
    // position is where the next window slid to: closing 1 of 0, 1, 2 focuses 2, while closing 2
    // falls back to 1.
    if (!windows_.empty()) select(windows_[std::min(position, windows_.size() - 1)]);
}

}  // namespace korvix_app::tutorial
