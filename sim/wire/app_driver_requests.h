#pragma once
// What the driver command line asks of the menu-bar application's side of the
// daemon's desktop ("drv.app.state", "drv.app.set_pref", …). Include only from
// the wire's .cpp files.

#include <string_view>

#include "base/json/value.h"
#include "base/result.h"
#include "sim/sim_desktop.h"

namespace korvix::sim::wire {

bool is_app_driver_request(std::string_view method);
korvix::Result<korvix::json::Value> handle_app_driver_request(SimDesktop& desktop, std::string_view method,
                                                              const korvix::json::Value& args);

// The application's side of the world as `korvix-sim app-state` prints it.
korvix::json::Value app_state_json(const AppWorld& app, const std::optional<std::string>& pasteboard);

}  // namespace korvix::sim::wire
