#pragma once
// [windows]: named window rules (WindowParams), each with a title pattern that is
// compiled while it is read.

#include <map>
#include <string>

#include "engine/core/option_model.h"
#include "engine/formats/toml_fields.h"

namespace korvix_engine::formats {

// The value of the root key "windows": a table of entries by name. Pass-through
// chords are stored as written; resolving them is the configuration reader's.
TomlRead<std::map<std::string, config::WindowParams>> read_windows_table(const TomlField& field);

}  // namespace korvix_engine::formats
