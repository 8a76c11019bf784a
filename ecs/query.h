#pragma once
// Queries: the entities that have a set of components, with their values.
//
//   Query<Entity, Position, Mut<Bounds>, Maybe<Title>, With<Window>, Without<Unmanaged>>
//
// Terms that yield something:
//   Entity         the entity id
//   T              const T& (required)
//   Mut<T>         Mut<T>: writable, marks changed (required)
//   Ref<T>         Ref<T>: readable with is_added()/is_changed() (required)
//   Maybe<T>       const T*, null when absent
//   Maybe<Mut<T>>  Mut<T>, empty when absent
//   Maybe<Ref<T>>  Ref<T>, empty when absent (is_added() of an optional marker)
// Filters (yield nothing): With<T>, Without<T>, Added<T>, Changed<T> (added counts as
// changed). Added and Changed compare with the last run of the system, condition or
// observer that owns the query. When nothing in a filtered column was added (changed)
// since then, the query is empty at once, without visiting its entities: an idle
// "changed since" check costs the same at ten entities as at a thousand.
//
// A query with one yielding term yields that item; with several, a std::tuple for
// structured bindings; with none, the Entity.
//
// Order: ascending entity index (the slot number), for every query. A fresh entity
// comes after older ones unless it reuses a freed slot, which keeps its low index.
//
// Changing storage while iterating (exclusive systems only): removing a component of
// the entity being visited, or despawning it, is safe and every other entity is still
// visited once, though no longer in index order. Other changes to the query's
// component types may skip entities; entities that arrive are not visited.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "base/result.h"
#include "ecs/column.h"
#include "ecs/entity.h"
#include "ecs/hierarchy.h"
#include "ecs/mut.h"
#include "ecs/type_id.h"
#include "ecs/world.h"

namespace ecs {

template <class T>
struct Maybe {};
template <class T>
struct With {};
template <class T>
struct Without {};
template <class T>
struct Added {};
template <class T>
struct Changed {};

namespace detail {

using Pos = std::uint32_t;
inline constexpr Pos npos = ColumnBase::npos;

// Whether T names a stored component, not a term (Mut<T>, Maybe<T>, a filter) or
// the entity: wrappers nest only as Maybe<Mut<T>> and Maybe<Ref<T>>.
template <class T>
inline constexpr bool is_component = !std::is_same_v<T, Entity>;
template <template <class> class W, class T>
inline constexpr bool is_component<W<T>> =
    !(std::is_same_v<W<T>, Mut<T>> || std::is_same_v<W<T>, Ref<T>> || std::is_same_v<W<T>, Maybe<T>> ||
      std::is_same_v<W<T>, With<T>> || std::is_same_v<W<T>, Without<T>> || std::is_same_v<W<T>, Added<T>> ||
      std::is_same_v<W<T>, Changed<T>>);

template <class T>
struct PlainComponent {
    static_assert(is_component<T>, "a query term wraps a component: Mut<T>, Ref<T>, Maybe<T>, Maybe<Mut<T>>, "
                                   "Maybe<Ref<T>> or a filter of T");
    using type = T;
};
template <class T>
using Plain = typename PlainComponent<T>::type;

// What one term needs: its column, whether it must be present, whether it yields an
// item, and how to test and fetch it.
template <class T>
struct QueryTerm {
    using Component = T;
    using Item = const T&;
    static constexpr bool required = true, yields = true, writes = false;
    // False when no entity of the column can pass, judged from the column alone.
    static bool may_match(const ColumnBase*, Tick) { return true; }
    static bool accept(ColumnBase* c, Entity e, Pos& pos, Tick) { return (pos = c->find(e)) != npos; }
    static Item fetch(ColumnBase* c, Entity, Pos pos, Tick, Tick) {
        return static_cast<Column<T>*>(c)->value_at(pos);
    }
};

template <>
struct QueryTerm<Entity> {
    using Component = void;
    using Item = Entity;
    static constexpr bool required = false, yields = true, writes = false;
    static bool may_match(const ColumnBase*, Tick) { return true; }
    static bool accept(ColumnBase*, Entity, Pos&, Tick) { return true; }
    static Item fetch(ColumnBase*, Entity e, Pos, Tick, Tick) { return e; }
};

template <class T>
struct QueryTerm<Mut<T>> : QueryTerm<Plain<T>> {
    static_assert(!kept_by_world<T>, "ChildOf and Children are kept by the world: insert ChildOf to re-parent");
    using Item = Mut<T>;
    static constexpr bool writes = true;
    static Item fetch(ColumnBase* c, Entity, Pos pos, Tick last_run, Tick this_run) {
        return static_cast<Column<T>*>(c)->mut_at(pos, last_run, this_run);
    }
};

template <class T>
struct QueryTerm<Ref<T>> : QueryTerm<Plain<T>> {
    using Item = Ref<T>;
    static Item fetch(ColumnBase* c, Entity, Pos pos, Tick last_run, Tick) {
        return static_cast<Column<T>*>(c)->ref_at(pos, last_run);
    }
};

template <class T>
struct QueryTerm<Maybe<T>> : QueryTerm<Plain<T>> {
    using Item = const T*;
    static constexpr bool required = false;
    static bool accept(ColumnBase* c, Entity e, Pos& pos, Tick) {
        pos = c->find(e);
        return true;
    }
    static Item fetch(ColumnBase* c, Entity, Pos pos, Tick, Tick) {
        return pos == npos ? nullptr : &static_cast<Column<T>*>(c)->value_at(pos);
    }
};

template <class T>
struct QueryTerm<Maybe<Ref<T>>> : QueryTerm<Maybe<T>> {
    using Item = Ref<T>;
    static Item fetch(ColumnBase* c, Entity e, Pos pos, Tick last_run, Tick this_run) {
        return pos == npos ? Ref<T>() : QueryTerm<Ref<T>>::fetch(c, e, pos, last_run, this_run);
    }
};

template <class T>
struct QueryTerm<Maybe<Mut<T>>> : QueryTerm<Maybe<T>> {
    using Item = Mut<T>;
    static constexpr bool writes = true;
    static Item fetch(ColumnBase* c, Entity e, Pos pos, Tick last_run, Tick this_run) {
        return pos == npos ? Mut<T>() : QueryTerm<Mut<T>>::fetch(c, e, pos, last_run, this_run);
    }
};

template <class T>
struct QueryFilter : QueryTerm<Plain<T>> {
    using Item = void;
    static constexpr bool yields = false;
};

template <class T>
struct QueryTerm<With<T>> : QueryFilter<T> {};

template <class T>
struct QueryTerm<Without<T>> : QueryFilter<T> {
    static constexpr bool required = false;
    static bool accept(ColumnBase* c, Entity e, Pos& pos, Tick) {
        pos = npos;
        return !c->contains(e);
    }
};

template <class T>
struct QueryTerm<Added<T>> : QueryFilter<T> {
    static bool may_match(const ColumnBase* c, Tick last_run) { return c->column_ticks().any_added(last_run); }
    static bool accept(ColumnBase* c, Entity e, Pos& pos, Tick last_run) {
        pos = c->find(e);
        return pos != npos && c->ticks_at(pos).is_added(last_run);
    }
};

template <class T>
struct QueryTerm<Changed<T>> : QueryFilter<T> {
    static bool may_match(const ColumnBase* c, Tick last_run) { return c->column_ticks().any_changed(last_run); }
    static bool accept(ColumnBase* c, Entity e, Pos& pos, Tick last_run) {
        pos = c->find(e);
        return pos != npos && c->ticks_at(pos).is_changed(last_run);
    }
};

// Whether the term hands out a value that reaches outside the world (tick.h).
template <class Term, class Component = typename QueryTerm<Term>::Component>
inline constexpr bool term_reaches_outside = QueryTerm<Term>::yields && reaches_outside<Component>;
template <class Term>
inline constexpr bool term_reaches_outside<Term, void> = false;

template <class Term>
using TermItems = std::conditional_t<QueryTerm<Term>::yields, std::tuple<typename QueryTerm<Term>::Item>,
                                     std::tuple<>>;

// No yielding term: the entity; one: that item; several: the tuple.
template <class Items, std::size_t N = std::tuple_size_v<Items>>
struct QueryItem {
    using type = Items;
};
template <class Items>
struct QueryItem<Items, 0> {
    using type = Entity;
};
template <class Items>
struct QueryItem<Items, 1> {
    using type = std::tuple_element_t<0, Items>;
};

}  // namespace detail

template <class... Terms>
class Query {
    static constexpr std::size_t term_count = sizeof...(Terms);
    using Items = decltype(std::tuple_cat(std::declval<detail::TermItems<Terms>>()...));
    static constexpr std::size_t item_count = std::tuple_size_v<Items>;

public:
    using Columns = std::array<ColumnBase*, term_count>;
    using Item = typename detail::QueryItem<Items>::type;
    // What get() and first() return: a pointer for a single plain component, else an optional.
    using Found = std::conditional_t<std::is_reference_v<Item>, std::add_pointer_t<std::remove_reference_t<Item>>,
                                     std::optional<Item>>;
    using Single = std::conditional_t<std::is_reference_v<Item>, std::add_pointer_t<std::remove_reference_t<Item>>,
                                      Item>;
    static constexpr bool read_only = (!detail::QueryTerm<Terms>::writes && ...);
    // Without a required term the query walks every entity slot.
    static constexpr bool has_required_term = (detail::QueryTerm<Terms>::required || ...);
    static constexpr bool reaches_outside = (detail::term_reaches_outside<Terms> || ...);

    static Columns resolve(World& world) { return {column_of<Terms>(world)...}; }

    // A query outside any system (set-up code, exclusive systems, tests): Added and
    // Changed then mean "ever".
    explicit Query(World& world) : Query(world, resolve(world), 0, world.change_tick()) {}
    Query(World& world, const Columns& columns, Tick last_run, Tick this_run)
        : world_(&world), columns_(columns), last_run_(last_run), this_run_(this_run) {}

    class iterator {
    public:
        using value_type = Item;
        using difference_type = std::ptrdiff_t;
        iterator(const Query* query, ColumnBase* driver, std::uint32_t end)
            : query_(query), driver_(driver), end_(end) {
            skip_to_match();
        }
        Item operator*() const { return query_->make_item(entity_, positions_); }
        iterator& operator++() {
            // When the entity just visited lost the driving component (an exclusive
            // system removed it or despawned the entity), the last one took its place:
            // visit that one next instead of stepping over it.
            if (!driver_ || index_ >= bound() || driver_->entity_at(index_) == entity_) ++index_;
            skip_to_match();
            return *this;
        }
        bool operator==(std::default_sentinel_t) const { return index_ >= bound(); }

    private:
        // Entities that arrive during the iteration are not visited; removals shrink it.
        std::uint32_t bound() const {
            return std::min(end_, driver_ ? driver_->size() : query_->world_->slot_count());
        }
        void skip_to_match() {
            for (; index_ < bound(); ++index_) {
                entity_ = driver_ ? driver_->entity_at(index_) : query_->world_->entity_in_slot(index_);
                if (!entity_.is_placeholder() && query_->matches(entity_, positions_)) return;
            }
        }
        const Query* query_;
        ColumnBase* driver_;
        std::uint32_t index_ = 0;
        std::uint32_t end_;
        Entity entity_;
        std::array<detail::Pos, term_count> positions_{};
    };

    iterator begin() const {
        if (!may_match()) return iterator(this, nullptr, 0);
        ColumnBase* driver = smallest_required_column();
        if (driver) driver->sort();
        return iterator(this, driver, driver ? driver->size() : world_->slot_count());
    }
    std::default_sentinel_t end() const { return {}; }

    Found get(Entity e) const {
        std::array<detail::Pos, term_count> positions{};
        if (!world_->is_alive(e) || !matches(e, positions)) return Found{};
        return found(make_item(e, positions));
    }
    bool contains(Entity e) const {
        std::array<detail::Pos, term_count> positions{};
        return world_->is_alive(e) && matches(e, positions);
    }
    Found first() const {
        auto it = begin();
        if (it == end()) return Found{};
        return found(*it);
    }
    korvix::Result<Single> single() const {
        auto it = begin();
        if (it == end()) return korvix::fail(std::string(type_name<Query>()) + ": no entity matches");
        Single item = found_single(*it);
        if (++it != end()) return korvix::fail(std::string(type_name<Query>()) + ": more than one entity matches");
        return item;
    }
    bool is_empty() const { return begin() == end(); }
    std::size_t count() const {
        std::size_t n = 0;
        for (auto it = begin(); it != end(); ++it) ++n;
        return n;
    }

private:
    template <class Term>
    static ColumnBase* column_of(World& world) {
        using Component = typename detail::QueryTerm<Term>::Component;
        if constexpr (std::is_void_v<Component>) {
            return nullptr;
        } else {
            return &world.column<Component>();
        }
    }

    ColumnBase* smallest_required_column() const {
        ColumnBase* best = nullptr;
        std::size_t i = 0;
        ((detail::QueryTerm<Terms>::required && (!best || columns_[i]->size() < best->size())
              ? void(best = columns_[i])
              : void(),
          ++i),
         ...);
        return best;
    }

    // False when a filter rules out every entity of its column (nothing added or
    // changed there since the last run): the query is then empty without a scan.
    bool may_match() const { return may_match(std::index_sequence_for<Terms...>{}); }
    template <std::size_t... I>
    bool may_match(std::index_sequence<I...>) const {
        return (detail::QueryTerm<Terms>::may_match(columns_[I], last_run_) && ...);
    }

    bool matches(Entity e, std::array<detail::Pos, term_count>& positions) const {
        return matches(e, positions, std::index_sequence_for<Terms...>{});
    }
    template <std::size_t... I>
    bool matches(Entity e, std::array<detail::Pos, term_count>& positions, std::index_sequence<I...>) const {
        return (detail::QueryTerm<Terms>::accept(columns_[I], e, positions[I], last_run_) && ...);
    }

    Item make_item(Entity e, const std::array<detail::Pos, term_count>& positions) const {
        return make_item(e, positions, std::index_sequence_for<Terms...>{});
    }
    template <std::size_t... I>
    Item make_item(Entity e, const std::array<detail::Pos, term_count>& positions, std::index_sequence<I...>) const {
        if constexpr (item_count == 0) {
            return e;
        } else {
            auto items = std::tuple_cat(term_items<Terms>(columns_[I], e, positions[I])...);
            if constexpr (item_count == 1) {
                return std::get<0>(std::move(items));
            } else {
                return items;
            }
        }
    }
    template <class Term>
    detail::TermItems<Term> term_items(ColumnBase* column, Entity e, detail::Pos pos) const {
        if constexpr (detail::QueryTerm<Term>::yields) {
            return detail::TermItems<Term>(detail::QueryTerm<Term>::fetch(column, e, pos, last_run_, this_run_));
        } else {
            return {};
        }
    }

    static Found found(Item item) {
        if constexpr (std::is_reference_v<Item>) {
            return &item;
        } else {
            return Found(std::move(item));
        }
    }
    static Single found_single(Item item) {
        if constexpr (std::is_reference_v<Item>) {
            return &item;
        } else {
            return item;
        }
    }

    World* world_;
    Columns columns_;
    Tick last_run_;
    Tick this_run_;
};

}  // namespace ecs
