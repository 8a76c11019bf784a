/*
 * Builds a named schedule entry whose empty body takes no parameters.
 */
#include "engine/ecs/schedule/pending_systems.h"

namespace korvix_engine::schedule {

ecs::Entry pending(std::string name) {
    return ecs::system(std::move(name), [] {});
}

}  // namespace korvix_engine::schedule
