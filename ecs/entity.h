#pragma once
// An entity is an index into the world's slots plus the generation of that slot,
// so an id kept after a despawn never aliases the entity that reuses the slot.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace ecs {

struct Entity {
    std::uint32_t index = UINT32_MAX;
    std::uint32_t generation = 0;

    static constexpr Entity placeholder() { return Entity{}; }
    constexpr bool is_placeholder() const { return index == UINT32_MAX; }

    // A stable 64-bit form for files and the socket: generation in the high half.
    constexpr std::uint64_t to_bits() const {
        return (std::uint64_t(generation) << 32) | index;
    }
    static constexpr Entity from_bits(std::uint64_t bits) {
        return Entity{std::uint32_t(bits & 0xffffffffu), std::uint32_t(bits >> 32)};
    }

    friend constexpr auto operator<=>(const Entity&, const Entity&) = default;

    std::string to_string() const {
        return std::to_string(index) + "v" + std::to_string(generation);
    }
};

}  // namespace ecs

template <>
struct std::hash<ecs::Entity> {
    std::size_t operator()(const ecs::Entity& e) const noexcept {
        return std::hash<std::uint64_t>{}(e.to_bits());
    }
};
