#pragma once
// [options]: the engine's general settings (MainOptions).

#include "engine/core/option_model.h"
#include "engine/formats/toml_fields.h"

namespace korvix_engine::formats {

// The value of the root key "options". Keys that do not occur stay unset, except
// the two preset lists, which then get their default lists.
TomlRead<config::MainOptions> read_main_options(const TomlField& field);

}  // namespace korvix_engine::formats
