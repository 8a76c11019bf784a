#pragma once
// Committing a new configuration: every configuration change that arrives over
// the socket (configure, import-config, undo, apply-profile, the layout
// actions) ends in apply_configuration. It renders the engine's TOML from the
// configuration, reads that TOML back into the option model, and only then
// moves both files into place together (TOML first; the JSON is the one the
// next start reads); on any failure the previous pair stays in force and on
// disk. Then the live options are swapped, the input tap's flags set, window
// rules that changed are applied again and every strip is laid out anew.

#include "base/result.h"
#include "ecs/world.h"
#include "engine/core/config.h"
#include "base/json/value.h"

namespace korvix_engine::service {

korvix::Status apply_configuration(ecs::World& world, core::Config next);

// The TOML text the configuration renders to, or why it does not (checked
// before anything changes).
korvix::Result<std::string> render_configuration(ecs::World& world, const core::Config& config);

// configure: `reapplyRules`, then the rest of the arguments as a patch of the
// current configuration. Pushes an undo snapshot once the patch is known good.
korvix::Status configure(ecs::World& world, korvix::json::Value args);

// import-config: `config`, a whole configuration, committed like configure.
korvix::Status import_config(ecs::World& world, const korvix::json::Value& args);

}  // namespace korvix_engine::service
