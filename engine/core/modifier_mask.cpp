/*
 * Reads modifier words into a mask and compares masks in two ways: a binding against the keys
 * held, and one binding against another. Both comparisons go kind by kind, since a plain word such
 * as "alt" accepts either side while "lalt" accepts one. They have to agree on what a binding
 * accepts, or colliding bindings would go unnoticed.
 */
#include "engine/core/modifier_mask.h"

#include <array>
#include <string>

#include "engine/types/text_escape.h"
#include "base/utf8/utf8.h"

namespace korvix_engine::config {
namespace {

struct ModifierWord {
    std::string_view word;
    ModifierMask mask;
};

constexpr std::array<ModifierWord, 13> modifier_words = {{
    {"alt", ModifierMask::ALT},     {"lalt", ModifierMask::LALT},     {"ralt", ModifierMask::RALT},
    {"shift", ModifierMask::SHIFT}, {"lshift", ModifierMask::LSHIFT}, {"rshift", ModifierMask::RSHIFT},
    {"cmd", ModifierMask::CMD},     {"lcmd", ModifierMask::LCMD},     {"rcmd", ModifierMask::RCMD},
    {"ctrl", ModifierMask::CTRL},   {"lctrl", ModifierMask::LCTRL},   {"rctrl", ModifierMask::RCTRL},
    {"fn", ModifierMask::FN},
}};

// fn is absent because it has no left and right variants; both comparisons test it separately for
// equality.
constexpr std::array<ModifierMask, 4> kinds = {ModifierMask::ALT, ModifierMask::SHIFT,
                                               ModifierMask::CMD, ModifierMask::CTRL};

}  // namespace

korvix::Result<ModifierMask> parse_modifiers(std::string_view text) {
    ModifierMask mask;
    while (true) {
        const auto plus = text.find('+');
        // Without a plus, the npos count takes the whole rest as the last word.
        const std::string_view word = korvix::utf8::trim_white_space(text.substr(0, plus));
        bool known = false;
        for (const auto& entry : modifier_words) {
            if (entry.word == word) {
                mask |= entry.mask;
                known = true;
                break;
            }
        }
        // An empty word is unknown too, so both an empty text and a trailing plus as in "ctrl +"
        // fail.
        if (!known) {
            return korvix::fail("korvix_engine::config::parse_modifiers: Invalid modifier: " +
                                types::escape_control_characters(word));
        }
        if (plus == std::string_view::npos) return mask;
        text.remove_prefix(plus + 1);
    }
}

bool modifiers_match(ModifierMask binding, ModifierMask press) {
    for (const auto kind : kinds) {
        const auto wanted = binding & kind;
        const auto held = press & kind;
        // A kind the binding leaves out must not be held. A kind it names must be held, and on
        // accepted sides only: "alt" matches left, right or both, while "lalt" fails once the
        // right key is down as well.
        if (wanted.empty() ? !held.empty() : (held.empty() || !wanted.contains(held))) return false;
    }
    return (binding & ModifierMask::FN) == (press & ModifierMask::FN);
}

bool modifiers_overlap(ModifierMask a, ModifierMask b) {
    for (const auto kind : kinds) {
        const auto in_a = a & kind;
        const auto in_b = b & kind;
        // A kind named by just one binding rules out a shared press, as one needs it held and the
        // other needs it released.
        if (in_a.empty() != in_b.empty()) return false;
        // One common side is enough, since holding that side alone satisfies both: "alt" overlaps
        // "lalt", but "lalt" and "ralt" share nothing.
        if (!in_a.empty() && (in_a & in_b).empty()) return false;
    }
    return (a & ModifierMask::FN) == (b & ModifierMask::FN);
}

}  // namespace korvix_engine::config
