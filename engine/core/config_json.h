#pragma once
// The two JSON forms of a configuration:
// - the document form, engine-config.json: keys in declaration order, indented,
//   every rule with all ten keys (absent ones null), no final line feed;
// - the value form, a korvix::json::Value with sorted keys: the "config" member of the
//   status document and of validate-config's output.

#include <string>

#include "engine/core/config.h"

namespace korvix::json {
class Value;
class Writer;
}  // namespace korvix::json

namespace korvix_engine::core {

std::string config_to_pretty_json(const Config& config);
// Writes the configuration as an object at the writer's current depth (the
// profiles file nests it inside its records).
void write_config_pretty(const Config& config, korvix::json::Writer& writer);

korvix::json::Value config_to_value(const Config& config);
korvix::json::Value rule_to_value(const Rule& rule);
korvix::json::Value layout_mode_value(LayoutMode mode);

// The compact text of one binding: "\"ctrl + alt - h\"" or "[\"a\",\"b\"]".
std::string shortcut_to_json(const Shortcut& shortcut);

}  // namespace korvix_engine::core
