/*
 * Keeps entity slots, parent links, observer lists and deferred commands consistent while
 * components come and go. Changes run as nested operations: observers are called inside them, and
 * their queued commands wait in deferred_ until the depth returns to zero. ChildOf is the side
 * callers write; attach_child and detach_child keep the matching Children list in step. Writes are
 * stamped with the current change tick.
 */
#include "ecs/world.h"

#include <cstdio>
#include <string>

namespace ecs {

World::World() = default;
World::~World() = default;

Entity World::reserve_entity() {
    std::uint32_t index;
    if (!free_slots_.empty()) {
        index = free_slots_.back();
        free_slots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back(Slot{});
    }
    // The generation was already raised when the slot was freed, so it is used as it stands.
    slots_[index].alive = true;
    ++alive_count_;
    entities_changed_ = change_tick_;
    return Entity{index, slots_[index].generation};
}

bool World::is_alive(Entity e) const {
    return e.index < slots_.size() && slots_[e.index].alive && slots_[e.index].generation == e.generation;
}

// The index must be below slot_count(); it is not checked here.
Entity World::entity_in_slot(std::uint32_t index) const {
    const Slot& slot = slots_[index];
    return slot.alive ? Entity{index, slot.generation} : Entity::placeholder();
}

void World::free_slot(Entity e) {
    Slot& slot = slots_[e.index];
    slot.alive = false;
    --alive_count_;
    entities_changed_ = change_tick_;
    // A slot whose generation would wrap is retired, so no id can ever come back.
    if (++slot.generation != UINT32_MAX) free_slots_.push_back(e.index);
}

bool World::despawn(Entity e) {
    if (!is_alive(e)) return false;
    operation([&] { despawn_tree(e); });
    return true;
}

// The order matters: children go first, then observers run while this entity's remaining
// components are still stored, then the values are erased. The slot is freed last, so the id stays
// alive for the observers.
void World::despawn_tree(Entity e) {
    if (const Children* children = get<Children>(e)) {
        const std::vector<Entity> list = children->list();  // despawning a child edits the list
        for (Entity child : list)
            if (is_alive(child)) despawn_tree(child);
    }
    // Looping by index stays valid if an observer creates a column and the vector grows.
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i]->contains(e)) notify(ObserverKind::Remove, columns_[i]->type(), e, nullptr);

    const std::size_t child_of = type_index<ChildOf>();
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        ColumnBase& storage = *columns_[i];
        if (!storage.contains(e)) continue;
        if (storage.type() == child_of) {
            // Copied before the erase, which ends the link's life; detach_child needs it
            // afterwards.
            const Entity parent = static_cast<Column<ChildOf>&>(storage).value_at(storage.find(e)).parent;
            storage.erase(e, change_tick_);
            detach_child(parent, e);
        } else {
            storage.erase(e, change_tick_);
        }
    }
    free_slot(e);
}

// Walks up the ChildOf links. It ends because link_child refuses any link that would close a loop.
bool World::is_ancestor(Entity ancestor, Entity e) const {
    for (const ChildOf* link = get<ChildOf>(e); link; link = get<ChildOf>(link->parent))
        if (link->parent == ancestor) return true;
    return false;
}

// Returns true only for a first link, which is what makes insert run the Add observers of ChildOf.
// A refused link and a changed parent both return false.
bool World::link_child(Entity child, ChildOf link) {
    if (!is_alive(link.parent) || link.parent == child || is_ancestor(child, link.parent)) {
        report_error("ChildOf " + link.parent.to_string() + " on " + child.to_string() +
                     " refused: the parent is dead or would be its own ancestor");
        return false;
    }
    auto& links = column<ChildOf>();
    const std::uint32_t pos = links.find(child);
    if (pos == ColumnBase::npos) {
        links.insert(child, ChildOf(link), change_tick_);
        attach_child(link.parent, child);
        return true;
    }
    const Entity old_parent = links.value_at(pos).parent;
    links.value_at(pos) = link;
    links.mark_changed(pos, change_tick_);
    // Linking to the same parent again marks ChildOf as changed but leaves the child's place in
    // the list alone.
    if (old_parent != link.parent) {
        detach_child(old_parent, child);
        attach_child(link.parent, child);
    }
    return false;
}

void World::attach_child(Entity parent, Entity child) {
    auto& lists = column<Children>();
    const std::uint32_t pos = lists.find(parent);
    if (pos != ColumnBase::npos) {
        lists.value_at(pos).list_.push_back(child);
        lists.mark_changed(pos, change_tick_);
        return;
    }
    lists.insert(parent, Children({child}), change_tick_);
    // Sent from here because callers cannot insert Children themselves, so insert never announces
    // it.
    notify(ObserverKind::Add, type_index<Children>(), parent, nullptr);
}

void World::detach_child(Entity parent, Entity child) {
    auto& lists = column<Children>();
    const std::uint32_t pos = lists.find(parent);
    if (pos == ColumnBase::npos) return;
    auto& list = lists.value_at(pos).list_;
    std::erase(list, child);
    lists.mark_changed(pos, change_tick_);
    if (!list.empty()) return;
    // Observers run before the erase and can still read the component, though its list is empty by
    // now.
    notify(ObserverKind::Remove, type_index<Children>(), parent, nullptr);
    lists.erase(parent, change_tick_);
}

void World::sort_columns() {
    // Asked before every run: a frame where nothing was added or removed looks at no column.
    if (!columns_unsorted_) return;
    // The columns raise this flag themselves, through the pointer that column() gives them.
    columns_unsorted_ = false;
    for (auto& storage : columns_) storage->sort();
}

void World::update_message_queues() {
    for (const auto& [type, update] : message_updaters_) update(*this);
    for (auto& storage : columns_) {
        auto& removals = storage->removals();
        if (!removals.empty()) removals.update();
    }
}

ObserverBase& World::add_observer(std::unique_ptr<ObserverBase> observer) {
    observer->initialize(*this);
    auto& by_type = observers_by_type_[static_cast<std::size_t>(observer->kind())];
    if (observer->type() >= by_type.size()) by_type.resize(observer->type() + 1);
    // The table holds plain pointers and observers_ owns the objects; they stay put on the heap
    // when either vector grows.
    by_type[observer->type()].push_back(observer.get());
    observers_.push_back(std::move(observer));
    return *observers_.back();
}

// Calls the observers of one kind and type in the order they were added. The event is null for Add
// and Remove; a type beyond the table has no observers.
void World::notify(ObserverKind kind, std::size_t type, Entity target, const void* event) {
    auto& by_type = observers_by_type_[static_cast<std::size_t>(kind)];
    if (type >= by_type.size()) return;
    const std::vector<ObserverBase*>& list = by_type[type];
    for (std::size_t i = 0; i < list.size(); ++i) list[i]->invoke(*this, target, event);
}

void World::defer(CommandQueue&& queue) {
    if (!queue.empty()) deferred_.push_back(std::move(queue));
}

void World::end_operation() {
    if (--operation_depth_ != 0) return;
    // Each command below is an operation of its own, so the commands of observers it
    // sets off are applied before the next command here: chains run depth first.
    try {
        while (!deferred_.empty()) {
            // Moved out first, because applying a command ends an operation of its own and drains
            // deferred_ again from inside. If commands 1 and 2 wait and 1 sets off 3, the order is
            // 1, 3, 2.
            auto batch = std::move(deferred_);
            deferred_.clear();
            for (auto& queue : batch) queue.apply(*this);
        }
    } catch (...) {
        deferred_.clear();
        throw;
    }
}

void World::abandon_operation() {
    // Inside another operation the pending commands are kept, as the outer level decides whether
    // they are applied or dropped.
    if (--operation_depth_ == 0) deferred_.clear();
}

void World::set_error_handler(ErrorHandler handler) { error_handler_ = std::move(handler); }

void World::report_error(std::string_view message) {
    if (error_handler_) {
        error_handler_(message);
        return;
    }
    // The length is passed along because a string_view need not end in a null character.
    std::fprintf(stderr, "ecs: %.*s\n", static_cast<int>(message.size()), message.data());
}

}  // namespace ecs
