/*
 * Parses key chords written as text, keeps them in one fixed modifier order and turns them back
 * into text, keycaps or spoken words. parsing() normalizes and checks the input, then calls the
 * constructor, which sorts the modifiers; serialized() and keycaps() rely on that order. The
 * spoken and inline forms are both made from keycaps(), so a change to its labels reaches them
 * too. Sided modifiers such as "lcmd" are kept as names of their own throughout.
 */
#include "app/core/keys/key_chord.h"

#include <algorithm>
#include <array>

#include "app/core/keys/key_catalog.h"
#include "app/core/localization/localizer.h"
#include "app/core/text/text.h"

namespace korvix_app::keys {

namespace {

constexpr std::array<std::string_view, 4> kModifierOrder = {"ctrl", "alt", "cmd", "shift"};
constexpr std::array<std::string_view, 8> kSidedModifiers = {"lctrl", "rctrl", "lalt", "ralt",
                                                             "lcmd",  "rcmd",  "lshift", "rshift"};
// The order keycaps are drawn in (as macOS menus show them).
constexpr std::array<std::string_view, 4> kKeycapOrder = {"ctrl", "alt", "shift", "cmd"};

// An unknown name gets the rank after the last one, 4 for both order tables here, so it sorts
// behind the names listed.
std::size_t rankIn(std::span<const std::string_view> order, std::string_view name) {
    auto found = std::find(order.begin(), order.end(), name);
    return static_cast<std::size_t>(found - order.begin());
}

// Sided names all share rank 4 and are ordered by their text, so that the result does not depend
// on input order: shift, rcmd, lcmd, ctrl becomes ctrl, shift, lcmd, rcmd.
void sortIntoStoredOrder(std::vector<std::string>& modifiers) {
    std::sort(modifiers.begin(), modifiers.end(), [](const std::string& a, const std::string& b) {
        const std::size_t ra = rankIn(kModifierOrder, a), rb = rankIn(kModifierOrder, b);
        return ra != rb ? ra < rb : a < b;
    });
}

bool isAllowedModifier(std::string_view name) {
    return std::find(kModifierOrder.begin(), kModifierOrder.end(), name) != kModifierOrder.end() ||
           std::find(kSidedModifiers.begin(), kSidedModifiers.end(), name) != kSidedModifiers.end();
}

std::string joinedWithPlus(const std::vector<std::string>& modifiers, const std::string& key) {
    std::string out;
    for (const std::string& m : modifiers) out.append(m).append("+");
    return out.append(key);
}

}  // namespace

std::span<const std::string_view> KeyChord::modifierOrder() { return kModifierOrder; }

std::span<const std::string_view> KeyChord::sidedModifiers() { return kSidedModifiers; }

std::optional<std::string_view> KeyChord::modifierAlias(std::string_view name) {
    if (name == "control") return "ctrl";
    if (name == "option" || name == "opt") return "alt";
    if (name == "command") return "cmd";
    return std::nullopt;
}

// Sorts the modifiers but does not check them or the key; parsing() makes those checks before it
// gets here.
KeyChord::KeyChord(std::vector<std::string> modifiers, std::string key)
    : modifiers_(std::move(modifiers)), key_(std::move(key)) {
    sortIntoStoredOrder(modifiers_);
}

std::optional<KeyChord> KeyChord::parsing(std::string_view textIn) {
    std::string text = text::lowercased(textIn);
    std::erase(text, ' ');  // U+0020 only: a tab makes the chord invalid
    bool plusKey = false;
    // A final "+" as the key would be lost in the split at "+", so it is rewritten first: "cmd++"
    // becomes "cmd+equal".
    if (text.ends_with("++")) {
        text.resize(text.size() - 2);
        text += "+equal";
        plusKey = true;
    }
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const std::size_t plus = text.find('+', start);
        // Empty pieces are kept on purpose of the check below: "cmd++a" gives "cmd", "" and "a",
        // and the empty modifier makes the chord invalid.
        parts.push_back(text.substr(start, plus == std::string::npos ? std::string::npos : plus - start));
        if (plus == std::string::npos) break;
        start = plus + 1;
    }
    // A key alone, such as "a", is a single part and no chord.
    if (parts.size() < 2) return std::nullopt;
    std::optional<std::string> key = KeyCatalog::canonicalKey(parts.back());
    if (!key) return std::nullopt;
    parts.pop_back();
    std::vector<std::string> modifiers;
    for (std::string& part : parts) {
        if (auto alias = modifierAlias(part)) part = std::string(*alias);
        modifiers.push_back(std::move(part));
    }
    // The plus key is shift with the equals key.
    if (plusKey && std::find(modifiers.begin(), modifiers.end(), "shift") == modifiers.end()) {
        modifiers.emplace_back("shift");
    }
    // This runs after the aliases are resolved, so "control+ctrl+a" counts as a duplicate and is
    // refused. "ctrl+lctrl+a" passes, since the two names differ.
    for (std::size_t i = 0; i < modifiers.size(); ++i) {
        if (!isAllowedModifier(modifiers[i])) return std::nullopt;
        if (std::find(modifiers.begin(), modifiers.begin() + static_cast<std::ptrdiff_t>(i),
                      modifiers[i]) != modifiers.begin() + static_cast<std::ptrdiff_t>(i)) {
            return std::nullopt;
        }
    }
    return KeyChord(std::move(modifiers), std::move(*key));
}

std::string KeyChord::serialized() const { return joinedWithPlus(modifiers_, key_); }

// Sorts by text alone, unlike serialized(): ctrl, alt and cmd with "a" are serialized as
// "ctrl+alt+cmd+a", but their identity is "alt+cmd+ctrl+a".
std::string KeyChord::identity() const {
    std::vector<std::string> sorted = modifiers_;
    std::sort(sorted.begin(), sorted.end());
    return joinedWithPlus(sorted, key_);
}

// False for "shift+a" and for a chord without modifiers; true for "cmd+shift+a".
bool KeyChord::hasPrimaryModifier() const {
    return std::any_of(modifiers_.begin(), modifiers_.end(),
                       [](const std::string& m) { return m != "shift"; });
}

std::vector<std::string> KeyChord::keycaps() const {
    std::vector<std::string> ordered = modifiers_;
    // Sided names are not in kKeycapOrder and come after the plain ones; the stable sort keeps
    // them in their stored order.
    std::stable_sort(ordered.begin(), ordered.end(), [](const std::string& a, const std::string& b) {
        return rankIn(kKeycapOrder, a) < rankIn(kKeycapOrder, b);
    });
    const auto& symbols = KeyCatalog::symbols();
    std::vector<std::string> labels;
    labels.reserve(ordered.size() + 1);
    for (const std::string& m : ordered) {
        auto symbol = symbols.find(m);
        labels.push_back(symbol != symbols.end() ? symbol->second : m);
    }
    // Must come before the symbol lookup, which also has an entry for "space" and would give its
    // untranslated text.
    if (key_ == "space") {
        labels.push_back(localization::L("Space"));
    } else if (auto symbol = symbols.find(key_); symbol != symbols.end()) {
        labels.push_back(symbol->second);
    } else {
        // Only ASCII letters change, so "f5" becomes "F5" and digits stay as they are.
        std::string upper = key_;
        for (char& c : upper) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        labels.push_back(std::move(upper));
    }
    return labels;
}

std::string KeyChord::spokenName() const {
    const std::vector<std::string> caps = keycaps();
    return spokenName(caps);
}

// Replaces the four modifier symbols with localized words, passes other labels through, and puts
// one space between them. An empty list gives an empty text.
std::string KeyChord::spokenName(std::span<const std::string> keycaps) {
    std::string out;
    for (const std::string& label : keycaps) {
        if (!out.empty()) out += ' ';
        if (label == "\u2303") {
            out += localization::L("Control");
        } else if (label == "\u2325") {
            out += localization::L("Option");
        } else if (label == "\u21e7") {
            out += localization::L("Shift");
        } else if (label == "\u2318") {
            out += localization::L("Command");
        } else {
            out += label;
        }
    }
    return out;
}

// The labels are joined without a separator and then isolated as left-to-right text, which keeps
// their order inside right-to-left sentences.
std::string KeyChord::inlineKeycaps() const {
    std::string joined;
    for (const std::string& label : keycaps()) joined += label;
    return text::isolatedLeftToRight(joined);
}

}  // namespace korvix_app::keys
