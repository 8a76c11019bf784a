/*
 * Decides whether a configuration file is usable and reports the verdict. The file is read,
 * checked as UTF-8, parsed and rendered in that order, and the first step that fails supplies the
 * error. The verdict goes to out as one line of JSON, a failure is repeated in words on err, and
 * the return value is 0 or 1.
 */
#include "engine/main/validate_config.h"

#include <ostream>

#include "engine/core/config_json.h"
#include "engine/formats/file_bytes.h"
#include "base/json/value.h"
#include "base/json/writer.h"
#include "engine/formats/toml_renderer.h"
#include "base/utf8/utf8.h"
#include "engine/types/text_escape.h"

namespace korvix_engine::main {

korvix::Result<core::Config> check_configuration_file(const std::filesystem::path& path,
                                                      config::KeyboardLayoutService& layouts) {
    auto bytes = formats::read_file_bytes(path);
    // Stays empty while the bytes are usable; a failed read and bad UTF-8 share the one message
    // below.
    std::string unreadable;
    if (!bytes) {
        unreadable = bytes.error().message;
    } else if (!korvix::utf8::is_valid(*bytes)) {
        unreadable = "stream did not contain valid UTF-8";
    }
    if (!unreadable.empty()) {
        // The path comes from the command line: its control characters are
        // escaped so the message stays one line.
        return korvix::fail("configuration: cannot read " + types::escape_control_characters(path.string()) + " (" +
                            unreadable + ")");
    }
    auto config = core::Config::parse(*bytes);
    // A configuration that parses may still fail to render, so both steps must succeed before it
    // is returned.
    if (!config) return config;
    // Only the success of rendering counts; the text is not needed here.
    if (auto rendered = formats::render_upstream_config(*config, layouts); !rendered) {
        return korvix::fail(std::move(rendered).error());
    }
    return config;
}

int validate_config(const std::filesystem::path& path, config::KeyboardLayoutService& layouts, std::ostream& out,
                    std::ostream& err) {
    auto config = check_configuration_file(path, layouts);
    korvix::json::Object verdict;
    if (config) {
        verdict.set("config", core::config_to_value(*config));
        verdict.set("ok", true);
    } else {
        verdict.set("error", config.error().message);
        verdict.set("ok", false);
    }
    out << korvix::json::to_compact(verdict) << "\n";
    // Flushed before anything goes to err, so the verdict comes first when both streams lead to
    // the same place.
    out.flush();
    if (config) return 0;
    err << "invalid configuration: " << config.error().message << "\n";
    err.flush();
    return 1;
}

}  // namespace korvix_engine::main
