#pragma once
// The edits behind set-axis, set-layout and reset-layout: which axis and which
// layout mode strips use, for the whole configuration, one display or one Space
// of one display. Each reads its arguments in full and returns the edited copy
// of the configuration, or the sentence that refuses the request; the caller
// commits the copy.
//
//   {"axis":"vertical"}                              every strip, overrides dropped
//   {"axis":"vertical","displayId":2}                display 2
//   {"mode":"grid","slots":3,"displayId":2,"spaceId":7}   Space 7 of display 2
//   {"displayId":2,"inherit":true}                   display 2 follows the global layout

#include "base/result.h"
#include "engine/core/config.h"
#include "base/json/value.h"

namespace korvix_engine::service {

korvix::Result<core::Config> set_axis(const core::Config& config, const korvix::json::Value& args);

enum class LayoutEdit : std::uint8_t { Set, Reset };
korvix::Result<core::Config> set_layout(const core::Config& config, const korvix::json::Value& args, LayoutEdit edit);

}  // namespace korvix_engine::service
