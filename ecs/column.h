#pragma once
// Type-erased storage of one component type: a sparse set. The dense arrays hold the
// entities, their change ticks and (in Column<T>) the values; the sparse array maps an
// entity index to its dense position. Removal swaps the last element into the hole and
// a reused slot appends a low index, so the dense order can drift; sort() restores
// ascending entity index. Every run sorts the storages it queries before it starts
// (so values never move under a reference the run holds), and a query sorts its
// driving storage before iterating, which is a no-op unless that storage changed
// structurally since. That ascending order is the iteration order every query documents.
//
// Besides each value's ticks, the column keeps the newest add, change and removal over
// all of them (ColumnTicks), so a query filtered on Added or Changed over a column
// nothing touched since its last run answers without visiting a value. Every write of
// a value's ticks therefore goes through the column: insert, mark_changed, mut_at.

#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "ecs/entity.h"
#include "ecs/messages.h"
#include "ecs/mut.h"
#include "ecs/tick.h"
#include "ecs/type_id.h"

namespace ecs {

class ColumnBase {
public:
    static constexpr std::uint32_t npos = UINT32_MAX;

    ColumnBase(std::size_t type, std::string_view type_name) : type_(type), type_name_(type_name) {}
    virtual ~ColumnBase() = default;
    ColumnBase(const ColumnBase&) = delete;
    ColumnBase& operator=(const ColumnBase&) = delete;

    std::size_t type() const { return type_; }
    std::string_view type_name() const { return type_name_; }
    std::uint32_t size() const { return static_cast<std::uint32_t>(entities_.size()); }

    std::uint32_t find(Entity e) const {
        if (e.index >= sparse_.size()) return npos;
        const std::uint32_t slot = sparse_[e.index];
        if (slot == 0 || entities_[slot - 1] != e) return npos;
        return slot - 1;
    }
    bool contains(Entity e) const { return find(e) != npos; }

    Entity entity_at(std::uint32_t pos) const { return entities_[pos]; }
    const ComponentTicks& ticks_at(std::uint32_t pos) const { return ticks_[pos]; }
    // The newest add, change and removal anywhere in the column.
    const ColumnTicks& column_ticks() const { return column_ticks_; }

    // Marks the value at `pos` changed at `tick`, as a write through Mut does.
    void mark_changed(std::uint32_t pos, Tick tick) {
        ticks_[pos].changed = tick;
        column_ticks_.note_changed(tick);
    }

    void sort() {
        if (!sorted_) restore_order();
    }
    // A flag the column sets whenever it loses its order (the world's, which sorts
    // its columns only when one of them needs it).
    void report_lost_order_to(bool* flag) { lost_order_ = flag; }
    // Removes the entity's component (if any) and records the removal at `tick`.
    void erase(Entity e, Tick tick);

    Messages<Entity>& removals() { return removals_; }

protected:
    void append(Entity e, Tick tick);
    ComponentTicks* ticks_pointer(std::uint32_t pos) { return &ticks_[pos]; }
    ColumnTicks* column_ticks_pointer() { return &column_ticks_; }

private:
    void restore_order();
    void lose_order() {
        sorted_ = false;
        if (lost_order_ != nullptr) *lost_order_ = true;
    }

    virtual void move_last_into(std::uint32_t pos) = 0;  // and drop the last value
    virtual void reorder_values(const std::vector<std::uint32_t>& order) = 0;

    std::size_t type_;
    std::string_view type_name_;
    std::vector<std::uint32_t> sparse_;  // entity index -> dense position + 1, 0 = none
    std::vector<Entity> entities_;
    std::vector<ComponentTicks> ticks_;
    ColumnTicks column_ticks_;
    bool sorted_ = true;
    bool* lost_order_ = nullptr;
    Messages<Entity> removals_;
};

template <class T>
class Column final : public ColumnBase {
    static_assert(std::is_move_constructible_v<T>, "components must be movable");

public:
    Column() : ColumnBase(type_index<T>(), ecs::type_name<T>()) {}

    T& value_at(std::uint32_t pos) { return values_[pos]; }
    const T& value_at(std::uint32_t pos) const { return values_[pos]; }

    // Handles that carry change detection; a write through the Mut marks the value and
    // the column.
    Ref<T> ref_at(std::uint32_t pos, Tick last_run) const {
        return Ref<T>(&values_[pos], &ticks_at(pos), last_run);
    }
    Mut<T> mut_at(std::uint32_t pos, Tick last_run, Tick this_run) {
        return Mut<T>(&values_[pos], ticks_pointer(pos), column_ticks_pointer(), last_run, this_run);
    }

    // Returns true when the entity did not have the component before.
    bool insert(Entity e, T&& value, Tick tick) {
        const std::uint32_t pos = find(e);
        if (pos != npos) {
            replace(values_[pos], std::move(value));
            mark_changed(pos, tick);
            return false;
        }
        values_.push_back(std::move(value));
        append(e, tick);
        return true;
    }

private:
    static void replace(T& slot, T&& value) {
        if constexpr (std::is_move_assignable_v<T>) {
            slot = std::move(value);
        } else {
            std::destroy_at(&slot);
            std::construct_at(&slot, std::move(value));
        }
    }

    void move_last_into(std::uint32_t pos) override {
        if (pos + 1 != values_.size()) replace(values_[pos], std::move(values_.back()));
        values_.pop_back();
    }

    void reorder_values(const std::vector<std::uint32_t>& order) override {
        std::vector<T> sorted;
        sorted.reserve(values_.size());
        for (std::uint32_t from : order) sorted.push_back(std::move(values_[from]));
        values_ = std::move(sorted);
    }

    std::vector<T> values_;
};

}  // namespace ecs
