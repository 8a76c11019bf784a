/*
 * Rewrites a chord into one fixed spelling by stripping spaces, lower-casing, splitting the key
 * from the modifiers, then sorting and rejoining these.
 */
#include "engine/core/chord_normal_form.h"

#include <algorithm>
#include <vector>

#include "engine/core/unicode_lowercase.h"

namespace korvix_engine::core {

std::string normalize_chord(std::string_view chord) {
    std::string text;
    text.reserve(chord.size());
    for (char c : chord) {
        if (c != ' ') text += c;  // only U+0020; tabs and line breaks stay
    }
    text = to_lower_unicode(text);

    // The views from here on, including the sorted pieces, point into text, so it must not change
    // until the result is built.
    std::string_view whole = text;
    std::string_view modifiers;
    std::string_view key = whole;
    std::size_t dash = whole.rfind('-');
    std::size_t plus = whole.rfind('+');
    // A dash at the very end is the key itself: "ctrl+-" falls through to the plus and becomes
    // "ctrl--".
    if (dash != std::string_view::npos && dash + 1 < whole.size()) {
        modifiers = whole.substr(0, dash);
        key = whole.substr(dash + 1);
    } else if (plus != std::string_view::npos) {
        modifiers = whole.substr(0, plus);
        key = whole.substr(plus + 1);
    }

    std::vector<std::string_view> pieces;
    while (!modifiers.empty()) {
        std::size_t cut = modifiers.find('+');
        std::string_view piece = modifiers.substr(0, cut);
        if (!piece.empty()) pieces.push_back(piece);
        if (cut == std::string_view::npos) break;
        modifiers.remove_prefix(cut + 1);
    }
    std::sort(pieces.begin(), pieces.end());

    std::string normal;
    normal.reserve(text.size() + 1);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) normal += '+';
        normal += pieces[i];
    }
    // Written even without modifiers, so "h" becomes "-h"; the extra byte reserved above is for
    // this.
    normal += '-';
    normal += key;
    return normal;
}

}  // namespace korvix_engine::core
