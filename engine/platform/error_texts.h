#pragma once
// Error values that several platform operations build the same way. The texts
// name the failing operation by its qualified path, as logs and replies show it.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/platform/engine_result.h"

namespace korvix_engine::platform {

// An accessibility element that was required and is missing.
inline constexpr std::string_view kAxElementPath = "korvix_engine::platform::macos::AxElement";
// How log and error texts show an element: its type's name.
inline constexpr std::string_view kAxElementDebug = "AxElement";
// Reading a window number from an accessibility element.
inline constexpr std::string_view kAxWindowId = "korvix_engine::manager::windows::ax_window_id";

// Generic "<operation>: MacOS Error Code: <code>".
EngineError macos_error(std::string_view operation, std::int64_t code);
// InvalidInput "korvix_engine::platform::macos::AxElement: nullptr passed."
EngineError nullptr_passed();
// InvalidInput "korvix_engine::manager::windows::ax_window_id: Unable to get window id
// from element 0x<address>."
EngineError unable_to_get_window_id(std::uintptr_t element_address);
// "0x" and the address in lowercase hexadecimal.
std::string hex_address(std::uintptr_t address);

}  // namespace korvix_engine::platform
