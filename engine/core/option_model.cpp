/*
 * Defines the default preset lists of MainOptions and the debug text of a Keybinding.
 */
#include "engine/core/option_model.h"

#include <cstdio>

namespace korvix_engine::config {

const std::vector<double> MainOptions::kDefaultColumnWidths = {0.25, 0.33333, 0.5, 0.66667, 0.75, 1.0, 1.5, 2.0};
const std::vector<double> MainOptions::kDefaultStackHeights = {0.25, 0.33333, 0.5, 0.66667, 0.75};

std::string to_debug_string(const Keybinding& binding) {
    // Room for the widest 16-bit mask: "0xffff" and its terminator take 7 bytes.
    char mask[8];
    std::snprintf(mask, sizeof mask, "0x%03x", static_cast<unsigned>(binding.modifiers.bits()));
    std::string key;
    for (char c : binding.key) {
        // Escapes quotes and backslashes so the key stays one readable quoted string.
        if (c == '"' || c == '\\') key += '\\';
        key += c;
    }
    return "Keybinding { key: \"" + key + "\", code: " + std::to_string(binding.code) + ", modifiers: " + mask +
           ", command: " + types::to_debug_string(binding.command) + " }";
}

}  // namespace korvix_engine::config
