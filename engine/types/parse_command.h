#pragma once
// The command-word grammar: ["window", "focus", "west"] → Window(Focus(West)).
// Key bindings name their command with these words; see command.h for the values.

#include <span>
#include <string>
#include <string_view>

#include "engine/types/command.h"

namespace korvix_engine::types {

// Words are compared byte for byte and case-sensitively; words past the ones the
// grammar looks at are ignored (["quit", "now"] is Quit).
ParseResult<Command> parse_command(std::span<const std::string> words);
ParseResult<Command> parse_command(std::span<const std::string_view> words);

}  // namespace korvix_engine::types
