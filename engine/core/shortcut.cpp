/*
 * Presents both stored forms as one span, which borrows from the Shortcut.
 */
#include "engine/core/shortcut.h"

namespace korvix_engine::core {

std::span<const std::string> Shortcut::bindings() const {
    if (is_list()) return chords();
    if (chord().empty()) return {};
    return {&chord(), 1};
}

}  // namespace korvix_engine::core
