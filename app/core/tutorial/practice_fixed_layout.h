#pragma once
// The practice of the fixed layouts (grid and columns) on numbered mock
// windows: which slot each window sits in (the first windows fill free slots,
// later ones become tabs of the slot that last had the focus), which window
// each slot shows, and which window has the focus, alone on screen under
// layout focus. Never touches real windows; nothing of it is kept.

#include <cstdint>
#include <optional>
#include <vector>

namespace korvix_app::tutorial {

class PracticeFixedLayout {
public:
    static constexpr std::int64_t maximumWindows = 8;

    struct Slot {
        std::vector<std::int64_t> windows;  // two or more make tabs; never empty
        std::int64_t selected = 0;          // the window the slot shows
        std::int64_t id() const { return windows.front(); }
        friend bool operator==(const Slot&, const Slot&) = default;
    };

    // `count` windows (0 to 8) with ids from 0, in `capacity` slots (1 to 4),
    // the first window focused.
    PracticeFixedLayout(std::int64_t count, std::int64_t capacity);

    const std::vector<std::int64_t>& windows() const { return windows_; }  // in opening order
    const std::vector<Slot>& slots() const { return slots_; }
    std::int64_t capacity() const { return capacity_; }
    std::optional<std::int64_t> focused() const { return focused_; }
    bool focusExpanded() const { return focusExpanded_; }
    std::int64_t nextID() const { return nextID_; }
    std::int64_t lastSlot() const { return lastSlot_; }

    // Re-places every window for the new number of slots.
    void setCapacity(std::int64_t capacity);
    // Focuses the window and shows it in its slot.
    void select(std::int64_t id);
    // The shown window of the next slot, round the slots.
    void focusNext();
    // Enters or leaves layout focus (only with a focused window).
    void toggleFocus();
    // One more window (at most 8), focused.
    void open();
    // Closes the focused window and focuses the next in opening order.
    void close();

    friend bool operator==(const PracticeFixedLayout&, const PracticeFixedLayout&) = default;

private:
    void reconcile(bool redistribute);

    std::vector<std::int64_t> windows_;
    std::vector<Slot> slots_;
    std::int64_t capacity_ = 1;
    std::optional<std::int64_t> focused_;
    bool focusExpanded_ = false;
    std::int64_t nextID_ = 0;
    std::int64_t lastSlot_ = 0;
};

}  // namespace korvix_app::tutorial
