/*
 * Builds the platform layer's shared error values by formatting fixed texts around an operation
 * name, a code or an element's address.
 */
#include "engine/platform/error_texts.h"

#include <fmt/format.h>

namespace korvix_engine::platform {

EngineError macos_error(std::string_view operation, std::int64_t code) {
    return EngineError::generic(fmt::format("{}: MacOS Error Code: {}", operation, code));
}

EngineError nullptr_passed() {
    return EngineError::invalid_input(fmt::format("{}: nullptr passed.", kAxElementPath));
}

EngineError unable_to_get_window_id(std::uintptr_t element_address) {
    return EngineError::invalid_input(fmt::format("{}: Unable to get window id from element {}.",
                                                  kAxWindowId, hex_address(element_address)));
}

// The # in the format adds the prefix: 255 gives 0xff and 0 gives 0x0.
std::string hex_address(std::uintptr_t address) { return fmt::format("{:#x}", address); }

}  // namespace korvix_engine::platform
