#pragma once
// [swipe] (with [swipe.gesture] and [swipe.scroll]), [drag] and [padding]: how
// trackpad swipes, modifier scrolling and modifier dragging move the strip, and
// the margins kept at the display edges.

#include "engine/core/option_model.h"
#include "engine/formats/toml_fields.h"

namespace korvix_engine::formats {

// The values of the root keys "swipe", "drag" and "padding".
TomlRead<config::SwipeOptions> read_swipe(const TomlField& field);
TomlRead<config::DragOptions> read_drag(const TomlField& field);
TomlRead<config::PaddingOptions> read_padding(const TomlField& field);

}  // namespace korvix_engine::formats
