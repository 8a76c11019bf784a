#pragma once
// Filling the live option handle from TOML: a new handle from a text, or a
// reload of an existing handle from a file. A failed reload leaves the live
// snapshot as it was.

#include <filesystem>
#include <string_view>

#include "base/result.h"
#include "engine/core/engine_error.h"
#include "engine/core/option_handle.h"

namespace korvix_engine::config {

class KeyboardLayoutService;

// A new handle with its own cell, or the reader's error unchanged.
korvix::Result<Config, core::EngineError> parse_config_toml_text(std::string_view text,
                                                                 KeyboardLayoutService& layouts);

// Reads the whole file and swaps the result into `handle` for every copy of it.
// A file that cannot be read gives the IO error ("IO error: No such file or
// directory (os error 2)"); a text that does not read, the reader's error.
korvix::Result<void, core::EngineError> load_config_file(const Config& handle, const std::filesystem::path& path,
                                                         KeyboardLayoutService& layouts);

}  // namespace korvix_engine::config
