/*
 * Keeps the dense arrays of a component column in step: position p in entities_, ticks_ and the
 * derived class's values belongs to one entity, and sparse_ holds p + 1 for its index. Adding and
 * erasing only flag a lost order; restore_order() does the sorting later, in one go.
 */
#include "ecs/column.h"

#include <algorithm>
#include <numeric>

namespace ecs {

void ColumnBase::append(Entity e, Tick tick) {
    if (!entities_.empty() && entities_.back().index > e.index) lose_order();
    entities_.push_back(e);
    ticks_.push_back(ComponentTicks{tick, tick});
    column_ticks_.note_added(tick);
    if (sparse_.size() <= e.index) sparse_.resize(std::size_t(e.index) + 1, 0);
    // The size after the push is already position + 1, which leaves 0 free to mean none.
    sparse_[e.index] = static_cast<std::uint32_t>(entities_.size());
}

void ColumnBase::erase(Entity e, Tick tick) {
    const std::uint32_t pos = find(e);
    if (pos == npos) return;
    const std::uint32_t last = size() - 1;
    // Erasing position 1 of 4 moves position 3 into it and sets that entity's sparse entry to 2.
    move_last_into(pos);
    if (pos != last) {
        entities_[pos] = entities_[last];
        ticks_[pos] = ticks_[last];
        sparse_[entities_[pos].index] = pos + 1;
        lose_order();
    }
    entities_.pop_back();
    ticks_.pop_back();
    sparse_[e.index] = 0;
    column_ticks_.note_removed(tick);
    removals_.write(e);
}

void ColumnBase::restore_order() {
    std::vector<std::uint32_t> order(entities_.size());
    std::iota(order.begin(), order.end(), 0u);
    // order[k] is the old position of what belongs at k: indices 5, 2, 9 give 1, 0, 2.
    std::sort(order.begin(), order.end(), [this](std::uint32_t a, std::uint32_t b) {
        return entities_[a].index < entities_[b].index;
    });
    reorder_values(order);
    std::vector<Entity> entities;
    std::vector<ComponentTicks> ticks;
    entities.reserve(order.size());
    ticks.reserve(order.size());
    for (std::uint32_t from : order) {
        entities.push_back(entities_[from]);
        ticks.push_back(ticks_[from]);
    }
    entities_ = std::move(entities);
    ticks_ = std::move(ticks);
    for (std::uint32_t pos = 0; pos < entities_.size(); ++pos) sparse_[entities_[pos].index] = pos + 1;
    sorted_ = true;
}

}  // namespace ecs
