#pragma once
// The engine TOML configuration text → the option model (InnerConfig): the root
// tables, the [bindings] table with its chords resolved against the current
// keyboard layout, and the pass-through chords of [windows] entries.

#include <string_view>

#include "base/result.h"
#include "engine/core/engine_error.h"
#include "engine/core/option_model.h"

namespace korvix_engine::config {
class KeyboardLayoutService;
}

namespace korvix_engine::formats {

// Reads the whole text. TOML syntax, type and value faults fail as generic
// errors with the position and key path ("Generic error: ... for key
// `options.sliver_width` at line 3 column 16"); a binding whose words are no
// command or whose key has no key code fails as a configuration error. The
// keyboard layout is read once, and only when some chord needs it. Logs one
// "bind: ..." line per resolved chord; pass-through chords that do not resolve
// are logged and skipped. Keeps no state between calls.
korvix::Result<config::InnerConfig, core::EngineError> parse_config_toml(std::string_view text,
                                                                         config::KeyboardLayoutService& layouts);

}  // namespace korvix_engine::formats
