/*
 * Translates a chord into a key code and a modifier mask by looking up its key in KeyCatalog and
 * combining one bit for each modifier.
 */
#include "app/core/keys/hot_key_code.h"

#include "app/core/keys/key_catalog.h"

namespace korvix_app::keys {

std::optional<HotKeyCode> HotKeyCode::of(const KeyChord& chord) {
    const auto& codes = KeyCatalog::keyCodesByName();
    auto code = codes.find(chord.key());
    if (code == codes.end()) return std::nullopt;
    std::uint32_t mask = 0;
    for (const std::string& m : chord.modifiers()) {
        // "lcmd" and "rcmd" are "cmd" with a side, and so on.
        const std::string_view plain =
            (m.size() > 1 && (m[0] == 'l' || m[0] == 'r')) ? std::string_view(m).substr(1) : m;
        // No plain name starts with "l" or "r", so cutting that letter cannot damage one. "lshift"
        // with "cmd" gives 0x0200 | 0x0100 = 0x0300.
        if (plain == "cmd") mask |= kCommand;
        if (plain == "shift") mask |= kShift;
        if (plain == "alt") mask |= kOption;
        if (plain == "ctrl") mask |= kControl;
    }
    if (mask == 0) return std::nullopt;
    return HotKeyCode{code->second, mask};
}

}  // namespace korvix_app::keys
