#pragma once
// Unicode text services on UTF-8 strings (Qt Core does the Unicode work; no
// Qt type appears here). Text from outside is compared under canonical
// equivalence and measured in user-perceived characters (grapheme clusters).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvix_app::text {

// The bytes as UTF-8, each ill-formed sequence replaced by U+FFFD.
std::string validUtf8(std::string_view bytes);

// Normalisation forms: composed (canonical) and compatibility composed.
std::string nfc(std::string_view s);
std::string nfkc(std::string_view s);

// Equal under Unicode canonical equivalence ("é" composed or decomposed).
bool canonicallyEqual(std::string_view a, std::string_view b);

// User-perceived characters: "e" + U+0301 and a flag emoji count one each.
std::size_t graphemeCount(std::string_view s);
// The first `limit` user-perceived characters (the text itself when shorter).
std::string truncateGraphemes(std::string_view s, std::size_t limit);

// The key for comparing while ignoring case, diacritics and character width:
// "Café", "CAFE" and fullwidth "ＣＡＦＥ" fold alike. Folding is locale-free.
std::string fold(std::string_view s);

// The Finder-like order of names: case-insensitive, digits compared by value
// ("File 2" before "File 10"). Negative, zero or positive like strcmp.
int naturalCompare(std::string_view a, std::string_view b);

// White space and line breaks (Unicode White_Space) trimmed from both ends.
std::string trimmed(std::string_view s);
// Line breaks (CR, LF, CR LF, U+0085, U+2028, U+2029, VT, FF) each become one space.
std::string lineBreaksToSpaces(std::string_view s);

// Whether any scalar is white space or a line break (Unicode White_Space).
bool hasWhiteSpace(std::string_view s);
// Whether any scalar is a control character (general category Cc).
bool hasControlCharacter(std::string_view s);
// Whether any scalar is a control or format character (Cc or Cf).
bool hasControlOrFormatCharacter(std::string_view s);

// Lower-cased with the full Unicode mappings (ASCII takes a fast path).
std::string lowercased(std::string_view s);

// Whether `needle` occurs in `haystack` ignoring letter case only (no
// diacritic or width folding, no word splitting); an empty needle occurs.
bool containsIgnoringCase(std::string_view haystack, std::string_view needle);

// Upper-cases the first user-perceived character ("horizontal" → "Horizontal").
std::string capitalizedFirst(std::string_view s);

// Bidirectional isolation of embedded text, so outside text (a window title,
// a profile name) cannot reorder the sentence around it.
inline constexpr std::string_view kLeftToRightIsolate = "\u2066";
inline constexpr std::string_view kFirstStrongIsolate = "\u2068";
inline constexpr std::string_view kPopDirectionalIsolate = "\u2069";
// U+2066 … U+2069: text known to run left to right (key caps, numbers).
std::string isolatedLeftToRight(std::string_view s);
// U+2068 … U+2069: outside text whose direction its first strong letter decides.
std::string isolated(std::string_view s);
// Outside text ready to sit inside a composed sentence: text that carries
// explicit bidirectional controls (embeddings, overrides, isolates, marks) loses
// them and is isolated, so it cannot reorder what stands around it; other text
// comes back unchanged.
std::string composable(std::string_view s);

// Outside text made fit to keep as a name: line breaks become spaces, control
// characters and explicit bidirectional controls go, and the ends are trimmed.
std::string cleanedName(std::string_view s);

// Words for search. The text split at runs of white space (Unicode
// White_Space), without empty words.
std::vector<std::string> whitespaceWords(std::string_view s);
// Where each run of letters, marks and digits begins, as byte offsets: the
// starts of the words a prefix search looks at ("My-document.pages" has three).
std::vector<std::size_t> alphanumericRunStarts(std::string_view s);
// Whether the text is not empty and every character is a letter, mark or digit.
bool isAlphanumeric(std::string_view s);

}  // namespace korvix_app::text
