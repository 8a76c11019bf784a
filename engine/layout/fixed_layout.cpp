/*
 * Works out which window groups share a slot, which window each slot shows and where every frame
 * goes. fixed_layout_pass copies the strip's state into its result, and the helpers edit that copy
 * in turn: slots are pruned, rebuilt when the capacity changed, filled, and adjusted for groups
 * too large for a slot. Selection, rectangles and frames then follow from the final slots. The
 * strip itself is only read; the result tells the caller what to store. When the display is
 * disabled, or neither the mode nor a layout focus asks for fixed slots, leave ends the projection
 * instead.
 */
#include "engine/layout/fixed_layout.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/fixed_slots.h"
#include "engine/layout/strip_positioning.h"

namespace korvix_engine::layout {

namespace {

using Slots = std::vector<std::vector<Entity>>;

bool holds(const std::vector<Entity>& list, Entity w) {
    return std::find(list.begin(), list.end(), w) != list.end();
}

void drop_empty_slots(Slots& slots) {
    std::erase_if(slots, [](const std::vector<Entity>& s) { return s.empty(); });
}

// The default for except matches no index, so the window leaves all slots. Slots may end up empty;
// dropping them is left to the caller, which keeps slot indices steady meanwhile.
void remove_everywhere(Slots& slots, Entity w, std::size_t except = SIZE_MAX) {
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (i != except) std::erase(slots[i], w);
    }
}

Point hidden_corner(const Rect& usable) {
    return {sub_sat(usable.max.x, kHiddenCornerInset), sub_sat(usable.max.y, kHiddenCornerInset)};
}

// Where a window of `size` waits: the hidden corner, unless it would show on
// another display from there.
Point waiting_place(const FixedPassInput& in, Size size) {
    return parking_place(hidden_corner(in.usable), size,
                         {in.display, in.usable, in.other_displays, kHiddenCornerInset});
}

std::vector<Rect> slot_rects(core::LayoutMode mode, std::size_t count, Size area, std::int32_t gap) {
    return core::fixed_rectangles(mode, count, area.width, area.height, gap);
}

// A group's position in list is its identity throughout the pass: index_of yields it and the
// oversized flags are indexed by it.
struct Groups {
    std::vector<std::vector<Entity>> list;
    std::unordered_map<Entity, std::size_t> index_of;  // window → its group

    std::optional<std::size_t> of(Entity w) const {
        auto it = index_of.find(w);
        if (it == index_of.end()) return std::nullopt;
        return it->second;
    }
};

// Every slot keeps only windows of the strip, each once.
void drop_vanished(Slots& slots, const Groups& groups) {
    std::unordered_set<Entity> seen;
    for (auto& slot : slots) {
        // The insert marks a window as seen, so one listed in two slots stays in the earlier slot.
        std::erase_if(slot, [&](Entity w) { return !groups.index_of.contains(w) || !seen.insert(w).second; });
    }
    drop_empty_slots(slots);
}

// With capacity 2 and last_slot 3 this gives 1. The capacity must be at least 1, and the index is
// valid only once the slots have reached the capacity, which both callers check first.
std::size_t overflow_slot(const FixedState& state) {
    return std::min(state.capacity - 1, state.last_slot);
}

// Deals the groups out again in strip order, one per slot, and puts the rest into the overflow
// slot. Going from four slots to two with last_slot 0, groups 0 to 3 become {0, 2, 3} and {1}.
// Groups that had no window in a slot before are skipped here and get their place in
// place_and_consolidate.
void rebuild_for_capacity(FixedState& state, const Groups& groups, std::size_t capacity) {
    std::unordered_set<Entity> prior;
    for (const auto& slot : state.slots) prior.insert(slot.begin(), slot.end());
    state.slots.clear();
    // Must be set before the loop, because overflow_slot reads it.
    state.capacity = capacity;
    for (const auto& group : groups.list) {
        if (std::none_of(group.begin(), group.end(), [&](Entity w) { return prior.contains(w); })) continue;
        if (state.slots.size() < capacity) {
            state.slots.push_back(group);
        } else {
            auto& target = state.slots[overflow_slot(state)];
            target.insert(target.end(), group.begin(), group.end());
        }
    }
}

// Brings each group together in the first slot that holds one of its windows. A group found in no
// slot opens a new one while there is room, and otherwise joins the overflow slot.
void place_and_consolidate(FixedState& state, const Groups& groups) {
    for (const auto& group : groups.list) {
        std::optional<std::size_t> target;
        for (std::size_t i = 0; i < state.slots.size() && !target; ++i) {
            if (std::any_of(group.begin(), group.end(), [&](Entity w) { return holds(state.slots[i], w); })) {
                target = i;
            }
        }
        if (!target) {
            if (state.slots.size() < state.capacity) {
                state.slots.emplace_back();
                target = state.slots.size() - 1;
            } else {
                target = overflow_slot(state);
            }
        }
        for (Entity w : group) {
            remove_everywhere(state.slots, w, *target);
            if (!holds(state.slots[*target], w)) state.slots[*target].push_back(w);
        }
    }
}

// A displaced window stays on the list while its group is still oversized. Once the group fits and
// a slot is free, the whole group gets its own slot. In the remaining cases the window leaves the
// list and its group stays where it is.
void return_displaced(FixedState& state, const Groups& groups, const std::vector<bool>& oversized) {
    std::vector<Entity> kept;
    for (Entity d : state.displaced) {
        auto g = groups.of(d);
        if (g && oversized[*g]) {
            kept.push_back(d);
        } else if (g && state.slots.size() < state.capacity) {
            for (Entity w : groups.list[*g]) remove_everywhere(state.slots, w);
            // Taking the group out can empty a slot, which has to go before the new one is added.
            // For a second window of the same group, this only moves the group's slot to the end.
            drop_empty_slots(state.slots);
            state.slots.push_back(groups.list[*g]);
        }
    }
    state.displaced = std::move(kept);
}

// Moves an oversized group that has a slot to itself in with a group that fits, which frees the
// slot. The slot at last_slot is preferred as host, then the first other one that qualifies; with
// no host the group stays put.
void displace_oversized(FixedState& state, const Groups& groups, const std::vector<bool>& oversized) {
    auto fits_somewhere = [&](std::size_t slot) {
        return std::any_of(state.slots[slot].begin(), state.slots[slot].end(), [&](Entity w) {
            auto g = groups.of(w);
            return g && !oversized[*g];
        });
    };
    for (std::size_t g = 0; g < groups.list.size(); ++g) {
        if (!oversized[g]) continue;
        std::optional<std::size_t> own;
        for (std::size_t i = 0; i < state.slots.size() && !own; ++i) {
            for (Entity w : state.slots[i]) {
                if (groups.of(w) == g) {
                    own = i;
                    break;
                }
            }
        }
        if (!own) continue;
        const auto& slot = state.slots[*own];
        // A group that already shares its slot stays, since moving it would not free the slot.
        if (!std::all_of(slot.begin(), slot.end(), [&](Entity w) { return groups.of(w) == g; })) continue;

        std::optional<std::size_t> host;
        if (state.last_slot != *own && state.last_slot < state.slots.size() && fits_somewhere(state.last_slot)) {
            host = state.last_slot;
        }
        for (std::size_t i = 0; i < state.slots.size() && !host; ++i) {
            if (i != *own && fits_somewhere(i)) host = i;
        }
        if (!host) continue;
        std::vector<Entity> moving = std::move(state.slots[*own]);
        // The emptied slot stays in the list so that last_slot and the other indices remain valid
        // during the loop. It cannot become a host, as it holds no fitting window.
        state.slots[*own].clear();
        for (Entity w : moving) {
            state.slots[*host].push_back(w);
            if (!holds(state.displaced, w)) state.displaced.push_back(w);
        }
    }
}

// Adds exactly one window per slot, so selected runs parallel to slots. The keyboard focus comes
// first, then a window that was selected before, then the slot's first window.
void choose_selected(FixedState& state, const std::vector<Entity>& old_selected,
                     std::optional<Entity> keyboard_focus) {
    state.selected.clear();
    for (const auto& slot : state.slots) {
        if (keyboard_focus && holds(slot, *keyboard_focus)) {
            state.selected.push_back(*keyboard_focus);
            continue;
        }
        auto kept = std::find_if(old_selected.begin(), old_selected.end(), [&](Entity w) { return holds(slot, w); });
        // front() needs a non-empty slot, so empty slots must be dropped before this runs.
        state.selected.push_back(kept != old_selected.end() ? *kept : slot.front());
    }
}

void emit_frames(FixedPassResult& out, const FixedPassInput& in, const Groups& groups,
                 FixedWindowLookup window) {
    const FixedState& state = out.state;
    const Rect& usable = in.usable;
    for (std::size_t i = 0; i < state.slots.size() && i < state.rects.size(); ++i) {
        const Rect& r = state.rects[i];
        const std::int32_t top = add_sat(r.min.y, state.tabbed[i] && !state.focus ? kTabInset : 0);
        const Point a{add_sat(usable.min.x, r.min.x), add_sat(usable.min.y, top)};
        const Point b{add_sat(usable.min.x, r.max.x), add_sat(usable.min.y, r.max.y)};
        // If the tab inset is taller than the slot, the top lands below the bottom; ordering the
        // corners keeps the frame's size from turning negative.
        const Rect slot_frame{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
        // Under a layout focus, all slots compare against the same focused window, so its group
        // fills the usable area and the other groups wait.
        const Entity shown = state.focus ? *state.focus : state.selected[i];
        const auto shown_group = groups.of(shown);
        const auto focus_group = state.focus ? groups.of(*state.focus) : std::nullopt;

        for (Entity v : state.slots[i]) {
            const FixedWindow info = window(v);
            if (!info.exists || info.excluded) continue;
            const auto group = groups.of(v);
            const bool with_shown = group && group == shown_group;
            const Rect& target = (focus_group && group == focus_group) ? usable : slot_frame;
            const Size target_size{width_of(target), height_of(target)};
            FixedFrame frame{v, {}, {r.min.x, top}, {}};
            if (with_shown) {
                frame.bounds = target_size;
                // A known minimum may push the frame past its slot: the window keeps the slot's
                // upper-left corner and extends to the right or downwards.
                if (info.minimum) {
                    frame.bounds.width = std::max(frame.bounds.width, info.minimum->width);
                    frame.bounds.height = std::max(frame.bounds.height, info.minimum->height);
                }
                frame.position = target.min;
            } else {
                frame.bounds = info.bounds.value_or(target_size);
                frame.position = waiting_place(in, frame.bounds);  // a waiting tab
            }
            // On a parked strip even the shown windows wait, but they keep the size worked out
            // above, which also decides the waiting place.
            if (in.parked) frame.position = waiting_place(in, frame.bounds);
            out.frames.push_back(frame);
        }
    }
}

// Leaving the fixed layout: the strip scrolls again with its saved sizes.
void leave(FixedPassResult& out, const FixedPassInput& in, const FixedState& old, bool had_state,
           FixedWindowLookup window) {
    FixedState& state = out.state;
    if (in.has_projection && !state.projected) out.projection = ProjectionChange::Remove;
    // Nothing was projected, so there are no sizes to put back; the state is written only if it is
    // new or has changed, for instance by a dropped focus.
    if (!state.projected) {
        out.write_strip = !had_state || state != old;
        return;
    }
    for (const auto& [w, size] : state.saved_bounds) {
        const FixedWindow info = window(w);
        if (info.exists && info.bounds) out.restored_bounds.emplace_back(w, size);
    }
    // Sorted by window so that the result does not depend on the order in which saved_bounds is
    // walked.
    std::sort(out.restored_bounds.begin(), out.restored_bounds.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    if (!in.parked && !in.display_enabled) {
        for (Entity w : in.strip->all_windows()) {
            const FixedWindow info = window(w);
            // Nothing records which windows were parked, so a window counts as parked when its
            // position equals the waiting place recomputed for its present size.
            if (info.exists && info.bounds && info.position == waiting_place(in, *info.bounds))
                out.restore_saved_frames.push_back(w);
        }
    }
    state.saved_bounds.clear();
    state.projected = false;
    out.write_strip = true;
    out.projection = ProjectionChange::Remove;
}

}  // namespace

std::vector<std::vector<Entity>> fixed_window_groups(const LayoutStrip& strip) {
    std::vector<std::vector<Entity>> groups;
    for (const StripColumn& column : strip.columns()) {
        if (column.is_stack()) {
            for (const StackEntry& entry : column.entries()) {
                auto span = entry.window_span();
                // Empty spans are skipped, so every group holds at least one window.
                if (!span.empty()) groups.emplace_back(span.begin(), span.end());
            }
        } else {
            auto span = column.window_span();
            if (!span.empty()) groups.emplace_back(span.begin(), span.end());
        }
    }
    return groups;
}

std::size_t effective_capacity(core::LayoutMode mode, std::size_t configured, Size area,
                               std::int32_t gap) {
    // Never more slots than there are rectangles: more than four counts as four.
    for (std::size_t n = std::min<std::size_t>(configured, kMaxSlots); n >= 2; --n) {
        const auto slots = slot_rects(mode, n, area, gap);
        if (std::all_of(slots.begin(), slots.end(), [](const Rect& b) {
                return width_of(b) >= kMinSlotWidth && height_of(b) >= kMinSlotHeight;
            })) {
            return n;
        }
    }
    // A single slot is accepted whatever its size, so the result is never 0.
    return 1;
}

FixedPassResult fixed_layout_pass(const FixedPassInput& in, FixedWindowLookup window) {
    const LayoutStrip& strip = *in.strip;
    const bool had_state = strip.fixed.has_value();
    const FixedState old = strip.fixed.value_or(FixedState{});
    FixedPassResult out;
    out.state = old;
    FixedState& state = out.state;

    // Done before the path is chosen: a focus on a window that has left the strip would otherwise
    // keep a scrolling strip in the fixed layout.
    if (state.focus && !strip.contains(*state.focus)) state.focus.reset();
    const bool fixed_mode = in.mode == core::LayoutMode::Grid || in.mode == core::LayoutMode::Columns;
    if (!in.display_enabled || !(fixed_mode || state.focus)) {
        leave(out, in, old, had_state, window);
        return out;
    }
    out.fixed_path = true;

    Groups groups;
    groups.list = fixed_window_groups(strip);
    for (std::size_t g = 0; g < groups.list.size(); ++g) {
        for (Entity w : groups.list[g]) groups.index_of.emplace(w, g);
    }

    const Size area{width_of(in.usable), height_of(in.usable)};
    const std::size_t capacity =
        effective_capacity(in.mode, std::max<std::size_t>(in.slot_count, 1), area, in.gap);
    // Fit is judged by the slots the groups can fill, not by the full capacity: three groups with
    // a capacity of 4 are measured against three rectangles.
    const std::size_t fit_count = std::max<std::size_t>(1, std::min(groups.list.size(), capacity));
    const auto fit = slot_rects(in.mode, fit_count, area, in.gap);
    std::vector<bool> oversized(groups.list.size(), false);
    for (std::size_t g = 0; g < groups.list.size(); ++g) {
        for (Entity w : groups.list[g]) {
            const auto minimum = window(w).minimum;
            if (!minimum) continue;
            // One and the same slot must satisfy both width and height, with the tab inset taken
            // off even if no tabs are shown. A single window that fits nowhere marks its whole
            // group.
            const bool accommodated = std::any_of(fit.begin(), fit.end(), [&](const Rect& b) {
                return width_of(b) >= minimum->width &&
                       static_cast<std::int64_t>(height_of(b)) - kTabInset >= minimum->height;
            });
            if (!accommodated) oversized[g] = true;
        }
    }

    // The order matters: vanished windows must not take up slots, and each group needs a place
    // before the oversized ones can be moved. The last drop clears the slots emptied on the way.
    drop_vanished(state.slots, groups);
    if (capacity != state.capacity) rebuild_for_capacity(state, groups, capacity);
    if (!groups.list.empty()) place_and_consolidate(state, groups);
    return_displaced(state, groups, oversized);
    displace_oversized(state, groups, oversized);
    drop_empty_slots(state.slots);

    choose_selected(state, old.selected, in.keyboard_focus);
    if (in.keyboard_focus) {
        for (std::size_t i = 0; i < state.slots.size(); ++i) {
            // Set after the slots are final, so the index refers to them. Without a keyboard focus
            // in a slot, the previous value stays.
            if (holds(state.slots[i], *in.keyboard_focus)) state.last_slot = i;
        }
    }
    // A focus outside the groups would match none of them and send every window to its waiting
    // place.
    if (state.focus && !groups.index_of.contains(*state.focus)) state.focus.reset();

    std::erase_if(state.saved_bounds, [&](const auto& entry) { return !groups.index_of.contains(entry.first); });
    std::erase_if(state.displaced, [&](Entity w) { return !groups.index_of.contains(w); });
    for (const auto& group : groups.list) {
        for (Entity w : group) {
            // Only the first size seen is kept, because later passes may see sizes that this
            // layout itself has set.
            if (state.saved_bounds.contains(w)) continue;
            if (auto bounds = window(w).bounds) state.saved_bounds.emplace(w, *bounds);
        }
    }
    state.projected = true;

    state.rects.clear();
    // The area is cut by the slots in use, not by the capacity, so unfilled slots leave no gap.
    if (!state.slots.empty()) state.rects = slot_rects(in.mode, state.slots.size(), area, in.gap);
    // The layout focus follows the keyboard within the strip.
    if (state.focus && in.keyboard_focus && groups.index_of.contains(*in.keyboard_focus)) {
        state.focus = in.keyboard_focus;
    }
    state.tabbed.clear();
    for (const auto& slot : state.slots) {
        std::unordered_set<std::size_t> seen;
        for (Entity w : slot) seen.insert(groups.index_of.at(w));
        // Counts groups, not windows: a slot with three windows of one group is not tabbed.
        state.tabbed.push_back(seen.size() >= 2);
    }

    emit_frames(out, in, groups, window);
    // Compared after the last change to the state, so an unchanged pass asks for no write.
    out.write_strip = !had_state || state != old;
    if (!in.has_projection) out.projection = ProjectionChange::Insert;
    out.remove_scrolling = true;
    return out;
}

}  // namespace korvix_engine::layout
