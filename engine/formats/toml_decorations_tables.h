#pragma once
// [decorations]: focus border, dimming, the menu-bar status item and the
// workspace pop-up.

#include "engine/core/option_model.h"
#include "engine/formats/toml_fields.h"

namespace korvix_engine::formats {

// The value of the root key "decorations", with its nested records.
TomlRead<config::DecorationsOptions> read_decorations(const TomlField& field);

}  // namespace korvix_engine::formats
