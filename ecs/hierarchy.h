#pragma once
// The parent link. Inserting ChildOf on an entity makes it a child of `parent`; the
// world keeps the parent's Children list in step (in the order children were linked)
// and despawning an entity despawns its children first, depth first. Neither can be
// written in place (get_mut, Mut in a query): that would leave the two sides out of
// step. Re-parent by inserting a new ChildOf.

#include <cstddef>
#include <type_traits>
#include <vector>

#include "ecs/entity.h"

namespace ecs {

struct ChildOf {
    Entity parent;
    friend bool operator==(const ChildOf&, const ChildOf&) = default;
};

// Kept by the world only: it cannot be inserted or changed from outside.
class Children {
public:
    const std::vector<Entity>& list() const { return list_; }
    auto begin() const { return list_.begin(); }
    auto end() const { return list_.end(); }
    std::size_t size() const { return list_.size(); }
    bool contains(Entity e) const;

private:
    friend class World;
    explicit Children(std::vector<Entity> list) : list_(std::move(list)) {}
    std::vector<Entity> list_;
};

namespace detail {
// The hierarchy components, which only the world writes.
template <class T>
inline constexpr bool kept_by_world = std::is_same_v<T, ChildOf> || std::is_same_v<T, Children>;
}  // namespace detail

inline bool Children::contains(Entity e) const {
    for (Entity child : list_)
        if (child == e) return true;
    return false;
}

}  // namespace ecs
