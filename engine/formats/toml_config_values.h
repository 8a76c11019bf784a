#pragma once
// Value readers shared by several configuration tables: modifier words, the
// border radius, and the centre-mode and swipe-direction words.

#include "engine/core/option_model.h"
#include "engine/formats/toml_fields.h"

namespace korvix_engine::formats {

// A string of modifier words ("ctrl + alt"), failing with parse_modifiers' message.
TomlRead<config::ModifierMask> read_modifier_mask(const TomlField& field);

// A number, or "auto" in any ASCII letter case.
TomlRead<config::BorderRadiusValue> read_border_radius(const TomlField& field);

// "never", "overflow", "always".
TomlRead<config::CenterMode> read_center_mode(const TomlField& field);

// "Natural", "Reversed".
TomlRead<config::SwipeGestureDirection> read_swipe_direction(const TomlField& field);

}  // namespace korvix_engine::formats
