#pragma once
// How the process reports an error its body returned: one line on standard
// error, "Error: " and the error's debug form, e.g.
//   Error: InvalidInput("Invalid request envelope")

#include <iosfwd>
#include <string>

#include "engine/core/engine_error.h"

namespace korvix_engine::main {

// The variant name, and for variants with a text the text quoted with the
// usual debug escapes: IO("No such file or directory (os error 2)").
std::string debug_form(const core::EngineError& error);

// Writes the error line; the caller exits with status 1.
void report_error(const core::EngineError& error, std::ostream& err);

}  // namespace korvix_engine::main
