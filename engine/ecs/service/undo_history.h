#pragma once
// The undo history: whole arrangements (every strip, every window's place and
// size, the configuration) taken before each layout-changing step, newest
// last, at most 20. Entities are kept as ids only; whoever restores a
// snapshot checks that each still exists.

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

#include "ecs/entity.h"
#include "engine/core/config.h"
#include "engine/layout/geometry.h"
#include "engine/layout/layout_strip.h"

namespace korvix_engine::service {

struct StripSnapshot {
    ecs::Entity strip;
    layout::LayoutStrip layout;
    layout::Point position;
};

// A window's preferred size as the layout keeps it.
struct PreferredSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool height_floor = false;
};

struct WindowSnapshot {
    ecs::Entity window;
    layout::Point position;
    layout::Size size;
    std::optional<PreferredSize> preferred;
    bool floating = false;  // Unmanaged with the Floating reason
};

struct UndoSnapshot {
    std::vector<StripSnapshot> strips;
    std::vector<WindowSnapshot> windows;
    core::Config configuration;
};

class UndoHistory {
public:
    static constexpr std::size_t kLimit = 20;

    // The oldest goes when the history is full.
    void push(UndoSnapshot snapshot) {
        if (snapshots_.size() >= kLimit) snapshots_.pop_front();
        snapshots_.push_back(std::move(snapshot));
    }
    std::optional<UndoSnapshot> pop() {
        if (snapshots_.empty()) return std::nullopt;
        UndoSnapshot newest = std::move(snapshots_.back());
        snapshots_.pop_back();
        return newest;
    }
    void clear() { snapshots_.clear(); }
    std::size_t size() const { return snapshots_.size(); }
    bool empty() const { return snapshots_.empty(); }

private:
    std::deque<UndoSnapshot> snapshots_;
};

}  // namespace korvix_engine::service
