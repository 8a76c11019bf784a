#pragma once
// What the driver command line asks of the daemon: each request names a person's
// action or a question about the world ("drv.launch_app", "drv.windows", …) with
// its arguments as a JSON object. Include only from the wire's .cpp files.

#include <string_view>

#include "base/json/value.h"
#include "base/result.h"
#include "sim/sim_desktop.h"
#include "sim/wire/base64.h"
#include "sim/wire/sim_server.h"

namespace korvix::sim::wire {

// Whether `method` is a driver request.
bool is_driver_request(std::string_view method);

korvix::Result<korvix::json::Value> handle_driver_request(SimDesktop& desktop,
                                                          std::string_view method,
                                                          const korvix::json::Value& args,
                                                          const SnapshotRenderer& renderer);

// The listings, as the command line prints them.
korvix::json::Value windows_json(const WorldSnapshot& world);
korvix::json::Value displays_json(const WorldSnapshot& world);
korvix::json::Value apps_json(const WorldSnapshot& world);

}  // namespace korvix::sim::wire
