#pragma once
// [restore]: session restore after start-up.

#include "engine/core/option_model.h"
#include "engine/formats/toml_fields.h"

namespace korvix_engine::formats {

// The value of the root key "restore".
TomlRead<config::RestoreOptions> read_restore(const TomlField& field);

}  // namespace korvix_engine::formats
