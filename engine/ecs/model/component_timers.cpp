#include "engine/ecs/model/component_timers.h"

#include <utility>

#include "base/spdlog.h"

namespace korvix_engine::model {

void expire_component_timers(ecs::Query<model::Entity, ecs::Mut<model::Timeout>> timeouts, ecs::Res<ecs::Time> time,
                             ecs::Commands commands) {
    const ecs::Duration delta = time->delta();
    for (auto [entity, timeout] : timeouts) {
        // Advancing a timer is not a change anyone waits for.
        model::Timeout& t = timeout.bypass_change_detection();
        if (t.expired) continue;
        if (!t.timer.finished()) {
            // One that runs out now is dealt with next frame, after everything
            // that could still end the state in time has run; running out is
            // news for the systems that judge it then (detect_focus_rejection).
            t.timer.tick(delta);
            if (t.timer.finished()) timeout.set_changed();
            continue;
        }
        t.expired = true;  // once only, even if the action leaves the Timeout in place
        if (t.message) spdlog::debug("{}", *t.message);
        if (t.on_expiry) {
            spdlog::trace("Expiring component timer on {}.", entity.to_string());
            t.on_expiry(commands, entity);
        } else {
            spdlog::trace("Despawning entity {} due to timeout.", entity.to_string());
            commands.entity(entity).try_despawn();
        }
    }
}

void clear_fresh_timeouts(FreshTimeouts timeouts, ecs::Commands commands) {
    for (auto [entity, process, application] : timeouts)
        if (process || application) commands.entity(entity).try_remove<model::Timeout>();
}

}  // namespace korvix_engine::model
