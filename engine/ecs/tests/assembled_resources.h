#pragma once
// The resources the engine's assembly and `run` always hold, for fixtures that
// build an application by hand: a system that needs one is skipped without it,
// so a fixture lacking it would test a schedule the engine never runs. Only
// what needs no platform; a resource the fixture already holds stays. The
// configuration is not among them: it arrives during start-up.

#include <memory>
#include <utility>

#include "ecs/world.h"
#include "engine/ecs/model/on_screen_windows.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/service/service_state.h"
#include "engine/service/request_channel.h"
#include "engine/service/status_monitor.h"

namespace korvix_engine::testing {

// A ServiceState as `run` inserts it, with nothing queued.
inline service::ServiceState quiet_service_state() {
    auto [sender, receiver] = service::make_request_channel();
    service::ServiceState state{std::move(receiver)};
    state.monitor = std::make_shared<service::StatusMonitor>();
    return state;
}

template <class T, class Make>
void insert_unless_held(ecs::World& world, Make make) {
    if (!world.has_resource<T>()) world.insert_resource(make());
}

inline void insert_assembled_resources(ecs::World& world) {
    insert_unless_held<model::WindowManager>(world, [] { return model::WindowManager{}; });  // no window server
    insert_unless_held<service::ServiceState>(world, quiet_service_state);
    insert_unless_held<model::SkipReshuffle>(world, [] { return model::SkipReshuffle{}; });
    insert_unless_held<model::DarkMode>(world, [] { return model::DarkMode{}; });
    insert_unless_held<model::MissionControlActive>(world, [] { return model::MissionControlActive{}; });
    insert_unless_held<model::FocusFollowsMouseId>(world, [] { return model::FocusFollowsMouseId{}; });
    insert_unless_held<model::UnmanagedFront>(world, [] { return model::UnmanagedFront{}; });
    insert_unless_held<model::FocusHistory>(world, [] { return model::FocusHistory{}; });
    insert_unless_held<model::Notices>(world, [] { return model::Notices{}; });
    insert_unless_held<model::LowPowerMode>(world, [] { return model::LowPowerMode{false}; });
    insert_unless_held<model::OnScreenWindows>(world, [] { return model::OnScreenWindows{}; });
    insert_unless_held<model::AccessibilityTrust>(world, [] { return model::AccessibilityTrust{[] { return true; }}; });
}

}  // namespace korvix_engine::testing
