#pragma once
// `validate-config`: checks a configuration file exactly as `run` would take
// it (read, parse, render into TOML) without the Accessibility permission, a
// window, a socket or the environment, and prints the verdict as one line:
//   {"config":{...},"ok":true}           exit status 0
//   {"error":"<message>","ok":false}     exit status 1, and on standard error
//                                        "invalid configuration: <message>"

#include <filesystem>
#include <iosfwd>

#include "base/result.h"
#include "engine/core/config.h"

namespace korvix_engine::config {
class KeyboardLayoutService;
}

namespace korvix_engine::main {

// The configuration in the file, or the one-line message of the first fault.
korvix::Result<core::Config> check_configuration_file(const std::filesystem::path& path,
                                                      config::KeyboardLayoutService& layouts);

// Prints the verdict and returns the exit status.
int validate_config(const std::filesystem::path& path, config::KeyboardLayoutService& layouts, std::ostream& out,
                    std::ostream& err);

}  // namespace korvix_engine::main
