#include "engine/ecs/model/components.h"

#include <chrono>

namespace korvix_engine::model {

Timeout Timeout::from_seconds(double seconds, ExpiryAction action) {
    return Timeout(std::chrono::duration_cast<ecs::Duration>(std::chrono::duration<double>(seconds)),
                   std::move(action));
}

}  // namespace korvix_engine::model
