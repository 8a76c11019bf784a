/*
 * Checks a text from front to back, stepping over ASCII bytes directly and leaving longer
 * sequences to the shared decoder; empty text is valid.
 */
#include "engine/main/utf8_text.h"

#include "engine/types/utf8.h"

namespace korvix_engine::main {

bool is_valid_utf8(std::string_view text) {
    while (!text.empty()) {
        if (static_cast<unsigned char>(text.front()) < 0x80) {
            text.remove_prefix(1);
            continue;
        }
        auto decoded = types::decode_utf8_prefix(text);
        if (!decoded) return false;
        text.remove_prefix(decoded->length);
    }
    return true;
}

}  // namespace korvix_engine::main
