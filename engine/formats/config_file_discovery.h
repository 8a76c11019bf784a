#pragma once
// Where the engine's TOML configuration file is: ONDRIK_CONFIG, ~/.ondrik,
// ~/.ondrik.toml, then ondrik/ondrik.toml in the XDG configuration folders; when
// none exists a default file is created in the XDG configuration home.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace korvix_engine::config {

// Reads one environment variable; none when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The text of a newly created configuration file (46 bytes).
inline constexpr std::string_view kDefaultConfigurationText = "# Ondrik configuration\n\n[options]\n\n[bindings]\n";

// The first existing file in the order above, or the default file, created
// (with its folders) if it is still missing. Fails only when no file can be had:
// "Unable to create default configuration: <reason>".
korvix::Result<std::filesystem::path> discover_configuration_file(const EnvironmentLookup& environment);

// The process's configuration file, found once, on first use, with the process
// environment; later calls give the same answer.
const korvix::Result<std::filesystem::path>& configuration_file();

}  // namespace korvix_engine::config
