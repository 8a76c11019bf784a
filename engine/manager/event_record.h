#pragma once
// The raw event records the focus sequences hand the window server: 248 bytes,
// zero except for a few fixed fields and the window id.

#include <array>
#include <cstdint>

#include "engine/manager/macos_alias.h"
#include "engine/platform/macos/types.h"

namespace korvix_engine::manager {

using EventRecord = std::array<std::uint8_t, 248>;

// The record make_key_window posts twice: `step` 1 in the first post, 2 in the second.
EventRecord key_window_record(macos::WindowId window, std::uint8_t step);

// The record focus_without_raise posts: byte 0x8a is 2 when the focused window
// lets go, 1 when `window` takes over.
EventRecord focus_record(macos::WindowId window, std::uint8_t hand_over);

}  // namespace korvix_engine::manager
