/*
 * Builds a named schedule entry whose system body does nothing.
 */
#include "engine/ecs/pending_systems.h"

namespace korvix_engine::startup {

ecs::Entry pending(std::string name) {
    return ecs::system(std::move(name), [] {});
}

}  // namespace korvix_engine::startup
