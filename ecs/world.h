#pragma once
// The world: entities, their components, resources, message queues and observers.
//
// Entities are slots with generations. A despawned slot is reused with the next
// generation, so an old id never names the new entity. Every structural change
// (spawn, insert, remove, despawn, trigger) is one operation: observers run inside it
// and the commands they queue are applied when the outermost operation ends, depth
// first, so an observer chain finishes before anything else happens.
//
// Direct calls are for exclusive systems, set-up code and tests; systems change the
// world through Commands. A structural change of a component type (insert of a new
// one, remove, despawn) may move that type's values: references into it taken before
// the change are then stale. Do not change a type's storage while iterating a query
// over it; queue the change instead.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "ecs/column.h"
#include "ecs/command_queue.h"
#include "ecs/entity.h"
#include "ecs/hierarchy.h"
#include "ecs/messages.h"
#include "ecs/mut.h"
#include "ecs/observer_base.h"
#include "ecs/resource.h"
#include "ecs/tick.h"
#include "ecs/type_id.h"

namespace ecs {

class World {
public:
    using ErrorHandler = std::function<void(std::string_view)>;

    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // ---- Entities ----

    template <class... Cs>
    Entity spawn(Cs&&... components);
    // A new entity without components. It is alive at once, which is what lets
    // Commands hand out ids that the same system can use before the spawn is applied.
    Entity reserve_entity();
    bool is_alive(Entity e) const;
    // Despawns the entity and, first, its children (depth first, in link order).
    // Removal observers run for every component while all of them are readable.
    bool despawn(Entity e);
    std::size_t entity_count() const { return alive_count_; }
    std::uint32_t slot_count() const { return static_cast<std::uint32_t>(slots_.size()); }
    // The live entity in a slot, or a placeholder when the slot is free.
    Entity entity_in_slot(std::uint32_t index) const;

    // ---- Components ----

    // Inserts or replaces; returns false when the entity is dead. Add observers run
    // after the whole bundle is in, for the components the entity did not have.
    template <class... Cs>
    bool insert(Entity e, Cs&&... components);
    template <class T>
    std::optional<T> remove(Entity e);
    template <class T>
    bool has(Entity e) const;
    template <class T>
    const T* get(Entity e) const;
    template <class T>
        requires(!detail::kept_by_world<T>)
    Mut<T> get_mut(Entity e);

    // ---- Resources ----

    template <class T>
    T& insert_resource(T value);
    // Inserts only when absent; returns the resource either way.
    template <class T, class... Args>
    T& init_resource(Args&&... args);
    template <class T>
    std::optional<T> remove_resource();
    template <class T>
    bool has_resource() const;
    template <class T>
    const T* resource() const;
    template <class T>
    Mut<T> resource_mut();

    // ---- Messages ----

    // Creates the queue of E (once) and registers its per-frame update.
    template <class E>
    void add_message();
    // False when the queue of E does not exist.
    template <class E>
    bool write_message(E message);
    // Once per frame, before the first phase: message queues and removal records.
    void update_message_queues();

    // ---- Observers and triggered events ----

    ObserverBase& add_observer(std::unique_ptr<ObserverBase> observer);
    template <class E>
    void trigger(E event);
    // Runs the observers of E with `target`; nothing happens when the target is dead.
    template <class E>
    void trigger_targets(E event, Entity target);

    // ---- Deferred changes ----

    void apply(CommandQueue& queue) { queue.apply(*this); }
    // Commands of an observer, applied when the current operation ends.
    void defer(CommandQueue&& queue);

    // ---- Change ticks ----

    Tick change_tick() const { return change_tick_; }
    // The tick of the newest spawn or despawn.
    Tick entities_changed_tick() const { return entities_changed_; }
    // A run (system, condition, observer) gets its own tick and the counter moves on
    // after it, so whatever happens afterwards is newer than that run.
    Tick begin_run() { return ++change_tick_; }
    void end_run() { ++change_tick_; }

    // ---- Errors ----

    // Where misuse that is not fatal is reported (a command on a dead entity, an
    // invalid parent link, a schedule that cannot be built). Default: standard error.
    void set_error_handler(ErrorHandler handler);
    void report_error(std::string_view message);

    // ---- Framework internals (queries, system parameters) ----

    template <class T>
    Column<T>& column();
    ColumnBase* find_column(std::size_t type) const {
        return type < columns_by_type_.size() ? columns_by_type_[type] : nullptr;
    }
    template <class T>
    ResourceSlot<T>& resource_slot();
    // Puts every component storage back into entity order (see column.h). Runs do it
    // before they start, so values move only on a structural change of their own type.
    void sort_columns();

private:
    struct Slot {
        std::uint32_t generation = 0;
        bool alive = false;
    };

    template <class T>
    bool insert_one(Entity e, T&& component);
    bool link_child(Entity child, ChildOf link);
    void attach_child(Entity parent, Entity child);
    void detach_child(Entity parent, Entity child);
    bool is_ancestor(Entity ancestor, Entity e) const;
    void despawn_tree(Entity e);
    void free_slot(Entity e);

    void notify(ObserverKind kind, std::size_t type, Entity target, const void* event);
    // Runs `body` as one operation: the commands of the observers it sets off are
    // applied when the outermost operation ends. When something throws, the depth is
    // restored and, at the outermost level, the pending observer commands are dropped,
    // so the world keeps working and nothing stale is applied later.
    template <class F>
    void operation(F&& body);
    void end_operation();
    void abandon_operation();

    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_slots_;
    std::size_t alive_count_ = 0;

    std::vector<std::unique_ptr<ColumnBase>> columns_;  // in creation order
    std::vector<ColumnBase*> columns_by_type_;          // by type_index
    bool columns_unsorted_ = false;                     // some column lost its order
    std::vector<std::unique_ptr<ResourceSlotBase>> resources_;  // by type_index
    std::vector<std::pair<std::size_t, void (*)(World&)>> message_updaters_;

    std::vector<std::unique_ptr<ObserverBase>> observers_;
    std::array<std::vector<std::vector<ObserverBase*>>, 3> observers_by_type_;

    std::vector<CommandQueue> deferred_;
    int operation_depth_ = 0;
    Tick change_tick_ = 1;
    Tick entities_changed_ = 0;
    ErrorHandler error_handler_;
};

// ---------------------------------------------------------------------------

template <class T>
Column<T>& World::column() {
    const std::size_t type = type_index<T>();
    if (type >= columns_by_type_.size()) columns_by_type_.resize(type + 1, nullptr);
    if (!columns_by_type_[type]) {
        columns_.push_back(std::make_unique<Column<T>>());
        columns_.back()->report_lost_order_to(&columns_unsorted_);
        columns_by_type_[type] = columns_.back().get();
    }
    return static_cast<Column<T>&>(*columns_by_type_[type]);
}

template <class T>
ResourceSlot<T>& World::resource_slot() {
    const std::size_t type = type_index<T>();
    if (type >= resources_.size()) resources_.resize(type + 1);
    if (!resources_[type]) resources_[type] = std::make_unique<ResourceSlot<T>>();
    return static_cast<ResourceSlot<T>&>(*resources_[type]);
}

template <class F>
void World::operation(F&& body) {
    ++operation_depth_;
    try {
        body();
    } catch (...) {
        abandon_operation();
        throw;
    }
    end_operation();
}

template <class... Cs>
Entity World::spawn(Cs&&... components) {
    const Entity e = reserve_entity();
    if constexpr (sizeof...(Cs) > 0) insert(e, std::forward<Cs>(components)...);
    return e;
}

template <class... Cs>
bool World::insert(Entity e, Cs&&... components) {
    static_assert((!std::is_same_v<std::decay_t<Cs>, Children> && ...),
                  "Children is kept by the world; insert ChildOf on the child instead");
    if (!is_alive(e)) return false;
    operation([&] {
        // Braced initialisation runs left to right: the bundle goes in in order.
        const std::array<bool, sizeof...(Cs)> added{
            insert_one<std::decay_t<Cs>>(e, std::decay_t<Cs>(std::forward<Cs>(components)))...};
        std::size_t i = 0;
        ((added[i++] ? notify(ObserverKind::Add, type_index<std::decay_t<Cs>>(), e, nullptr) : void()), ...);
    });
    return true;
}

template <class T>
bool World::insert_one(Entity e, T&& component) {
    if constexpr (std::is_same_v<T, ChildOf>) {
        return link_child(e, component);
    } else {
        return column<T>().insert(e, std::move(component), change_tick_);
    }
}

template <class T>
std::optional<T> World::remove(Entity e) {
    static_assert(!std::is_same_v<T, Children>, "Children is kept by the world");
    ColumnBase* base = find_column(type_index<T>());
    if (!base || !is_alive(e) || !base->contains(e)) return std::nullopt;
    std::optional<T> value;
    operation([&] {
        notify(ObserverKind::Remove, type_index<T>(), e, nullptr);
        auto& storage = static_cast<Column<T>&>(*base);
        value.emplace(std::move(storage.value_at(storage.find(e))));
        storage.erase(e, change_tick_);
        if constexpr (std::is_same_v<T, ChildOf>) detach_child(value->parent, e);
    });
    return value;
}

template <class T>
bool World::has(Entity e) const {
    const ColumnBase* base = find_column(type_index<T>());
    return base && base->contains(e);
}

template <class T>
const T* World::get(Entity e) const {
    const auto* storage = static_cast<const Column<T>*>(find_column(type_index<T>()));
    if (!storage) return nullptr;
    const std::uint32_t pos = storage->find(e);
    return pos == ColumnBase::npos ? nullptr : &storage->value_at(pos);
}

template <class T>
    requires(!detail::kept_by_world<T>)
Mut<T> World::get_mut(Entity e) {
    auto* storage = static_cast<Column<T>*>(find_column(type_index<T>()));
    if (!storage) return {};
    const std::uint32_t pos = storage->find(e);
    if (pos == ColumnBase::npos) return {};
    return storage->mut_at(pos, 0, change_tick_);
}

template <class T>
T& World::insert_resource(T value) {
    auto& slot = resource_slot<T>();
    if (slot.value) {
        *slot.value = std::move(value);
        slot.ticks.changed = change_tick_;
    } else {
        slot.value.emplace(std::move(value));
        slot.ticks = ComponentTicks{change_tick_, change_tick_};
    }
    return *slot.value;
}

template <class T, class... Args>
T& World::init_resource(Args&&... args) {
    auto& slot = resource_slot<T>();
    if (!slot.value) {
        slot.value.emplace(std::forward<Args>(args)...);
        slot.ticks = ComponentTicks{change_tick_, change_tick_};
    }
    return *slot.value;
}

template <class T>
std::optional<T> World::remove_resource() {
    auto& slot = resource_slot<T>();
    std::optional<T> value = std::move(slot.value);
    if (slot.value) slot.ticks.changed = change_tick_;  // readers learn that it is gone
    slot.value.reset();
    return value;
}

template <class T>
bool World::has_resource() const {
    return resource<T>() != nullptr;
}

template <class T>
const T* World::resource() const {
    const std::size_t type = type_index<T>();
    if (type >= resources_.size() || !resources_[type]) return nullptr;
    const auto& slot = static_cast<const ResourceSlot<T>&>(*resources_[type]);
    return slot.value ? &*slot.value : nullptr;
}

template <class T>
Mut<T> World::resource_mut() {
    auto& slot = resource_slot<T>();
    if (!slot.value) return {};
    return Mut<T>(&*slot.value, &slot.ticks, 0, change_tick_);
}

template <class E>
void World::add_message() {
    const std::size_t type = type_index<Messages<E>>();
    init_resource<Messages<E>>();
    for (const auto& [registered, update] : message_updaters_)
        if (registered == type) return;
    message_updaters_.emplace_back(type, [](World& world) {
        auto& slot = world.resource_slot<Messages<E>>();
        if (slot.value) slot.value->update();
    });
}

template <class E>
bool World::write_message(E message) {
    auto& slot = resource_slot<Messages<E>>();
    if (!slot.value) return false;
    slot.value->write(std::move(message));
    return true;
}

template <class E>
void World::trigger(E event) {
    operation([&] { notify(ObserverKind::Event, type_index<E>(), Entity::placeholder(), &event); });
}

template <class E>
void World::trigger_targets(E event, Entity target) {
    if (!is_alive(target)) return;
    operation([&] { notify(ObserverKind::Event, type_index<E>(), target, &event); });
}

}  // namespace ecs
