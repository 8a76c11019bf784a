#pragma once
// One request to the engine as text, and what its reply line means.
//   request: {"action":…,"args":{…},"id":"<UUID>","version":1}, keys sorted, compact
//   reply:   {"id","version","ok","state"?,"error"?}
// A reply of another protocol version, for another request, or that does not
// read as a reply at all comes from an engine this application cannot talk
// to: incompatible (never a lost engine, so it does not start a restart loop).
// A refusal without an id (the engine turned the connection away before it
// read the request, for instance because it was busy) is a rejection.

#include <optional>
#include <string>
#include <string_view>

#include "app/core/engine_link/engine_failure.h"
#include "app/core/engine_link/engine_state.h"
#include "base/result.h"
#include "base/json/value.h"

namespace korvix_app::engine_link {

namespace json = korvix::json;

// A fresh random id: 36 characters, upper-case hexadecimal digits and hyphens.
std::string newRequestId();

std::string requestText(std::string_view action, const json::Object& args, std::string_view id);

// The state an accepted reply carries (absent when it carries none), or the failure.
korvix::Result<std::optional<EngineState>, EngineFailure> interpretReply(std::string_view line, std::string_view sentId);

}  // namespace korvix_app::engine_link
