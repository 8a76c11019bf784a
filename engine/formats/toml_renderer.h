#pragma once
// The configuration document (JSON form, core::Config) rendered into the engine
// TOML text from one fixed template, then read back with the engine's own reader
// to prove it usable. The only bridge between the two forms; touches no file.

#include <string>

#include "base/result.h"
#include "engine/core/config.h"
#include "engine/core/option_handle.h"

namespace korvix_engine::config {
class KeyboardLayoutService;
}

namespace korvix_engine::formats {

// The TOML text, or one line naming the fault: the validation message as it is;
// "shortcuts.<action>: <reason>" when one binding alone does not read back (for
// a key the current keyboard layout lacks, "shortcuts.<action>: Unknown shortcut
// key: <key>"); otherwise "configuration: <reader error>".
korvix::Result<std::string> render_upstream_config(const core::Config& config,
                                                   config::KeyboardLayoutService& layouts);

// The text and what it reads back as, for a caller that goes on to read the
// file it writes the text to: the reading is done once.
struct RenderedConfig {
    std::string text;
    config::Config read_back;
};
korvix::Result<RenderedConfig> render_and_read_upstream_config(const core::Config& config,
                                                               config::KeyboardLayoutService& layouts);

// A TOML basic string holding the text: JSON string escaping, plus U+007F,
// which TOML does not allow raw.
std::string toml_string(std::string_view text);

// The shortest decimal text that reads back as the same value, never with an
// exponent and without a fractional part when whole: 1000000, 0.12, 25.555555555555557.
std::string toml_float(double value);

}  // namespace korvix_engine::formats
