/*
 * Hands out type numbers from zero; the atomic keeps concurrent first uses distinct.
 */
#include "ecs/type_id.h"

#include <atomic>

namespace ecs::detail {

std::size_t next_type_index() {
    static std::atomic<std::size_t> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace ecs::detail
