#include "app/core/text/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvix_app::text {
namespace {

const std::string kCafeComposed = "Caf\u00e9";
const std::string kCafeDecomposed = "Cafe\u0301";

TEST(Text, NormalisationAndCanonicalEquality) {
    EXPECT_EQ(nfc(kCafeDecomposed), kCafeComposed);
    EXPECT_TRUE(canonicallyEqual(kCafeComposed, kCafeDecomposed));
    EXPECT_FALSE(canonicallyEqual("Cafe", kCafeComposed));
    EXPECT_FALSE(canonicallyEqual("cafe", "Cafe"));
    // Compatibility forms fold only under NFKC: fullwidth A, the "fi" ligature.
    EXPECT_EQ(nfkc("\uff21\ufb01"), "Afi");
    EXPECT_NE(nfc("\uff21"), "A");
}

TEST(Text, GraphemesCountAndTruncateByUserPerceivedCharacters) {
    struct Case {
        std::string text;
        std::size_t count;
    };
    const std::vector<Case> cases = {
        {"", 0},
        {"abc", 3},
        {kCafeDecomposed, 4},
        {"\U0001F1E9\U0001F1EA", 1},                              // a flag: two regional indicators
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467", 1},        // a family joined by ZWJ
        {"\u0928\u092E\u0938\u094D\u0924\u0947", 3},              // Hindi namaste: conjuncts
        {"a\r\nb", 3},                                            // CR LF is one character
    };
    for (const Case& c : cases) EXPECT_EQ(graphemeCount(c.text), c.count) << c.text;

    EXPECT_EQ(truncateGraphemes(kCafeDecomposed, 4), kCafeDecomposed);
    EXPECT_EQ(truncateGraphemes(kCafeDecomposed, 3), "Caf");
    EXPECT_EQ(truncateGraphemes("x\U0001F1E9\U0001F1EAy", 2), "x\U0001F1E9\U0001F1EA");
    EXPECT_EQ(truncateGraphemes("abc", 10), "abc");
    EXPECT_EQ(truncateGraphemes("abc", 0), "");
}

TEST(Text, FoldingIgnoresCaseDiacriticsAndWidth) {
    const std::string key = fold("cafe");
    for (const std::string& same : {kCafeComposed, kCafeDecomposed, std::string("CAFE"),
                                    std::string("\uff23\uff21\uff26\uff25"), std::string("C\u00c0F\u00c9")}) {
        EXPECT_EQ(fold(same), key) << same;
    }
    EXPECT_EQ(fold("Stra\u00dfe"), fold("STRASSE"));
    EXPECT_EQ(fold("\u0130stanbul"), fold("istanbul"));  // the dot of capital I is a diacritic
    EXPECT_NE(fold("cafe"), fold("caff"));
    // Halfwidth katakana widen to their ordinary form.
    EXPECT_EQ(fold("\uff76"), fold("\u30ab"));
}

TEST(Text, NaturalOrderComparesDigitsByValueAndIgnoresCase) {
    EXPECT_LT(naturalCompare("File 2", "File 10"), 0);
    EXPECT_GT(naturalCompare("File 10", "File 2"), 0);
    EXPECT_EQ(naturalCompare("safari", "Safari"), 0);
    EXPECT_LT(naturalCompare("apple", "Banana"), 0);
    // Accented letters sort with their base letter, not after "Z".
    EXPECT_LT(naturalCompare("\u00c9clair", "Zeta"), 0);
    EXPECT_LT(naturalCompare("\u00c9clair", "Foo"), 0);
}

TEST(Text, TrimmingAndLineBreaks) {
    EXPECT_EQ(trimmed(" \t\n Work \u3000\u00a0\r\n"), "Work");
    EXPECT_EQ(trimmed("a b"), "a b");
    EXPECT_EQ(trimmed(" \n\t"), "");
    EXPECT_EQ(trimmed("\u2028x\u2029"), "x");
    EXPECT_EQ(lineBreaksToSpaces("a\nb\r\nc\rd\u2028e"), "a b c d e");
    EXPECT_EQ(lineBreaksToSpaces("plain"), "plain");
}

TEST(Text, ControlAndFormatCharacters) {
    EXPECT_FALSE(hasControlCharacter("com.apple.Safari"));
    EXPECT_TRUE(hasControlCharacter("a\tb"));
    EXPECT_TRUE(hasControlCharacter(std::string("a\0b", 3)));
    EXPECT_TRUE(hasControlCharacter("a\u0085b"));
    EXPECT_FALSE(hasControlCharacter("a\u200Bb"));  // zero-width space is a format character
    EXPECT_TRUE(hasControlOrFormatCharacter("a\u200Bb"));
    EXPECT_TRUE(hasControlOrFormatCharacter("a\u202Eb"));  // right-to-left override
    EXPECT_FALSE(hasControlOrFormatCharacter("Caf\u00e9 \U0001F600"));
}

TEST(Text, CapitalisingLowerCasingAndIsolating) {
    EXPECT_EQ(lowercased("Ctrl+ALT+H"), "ctrl+alt+h");
    EXPECT_EQ(lowercased("\u00c9T\u00c9"), "\u00e9t\u00e9");
    EXPECT_EQ(lowercased("\u212a"), "k");  // the Kelvin sign lower-cases to a plain k
    EXPECT_EQ(capitalizedFirst("horizontal"), "Horizontal");
    EXPECT_EQ(capitalizedFirst("\u00e9t\u00e9"), "\u00c9t\u00e9");
    EXPECT_EQ(capitalizedFirst(""), "");
    EXPECT_EQ(isolatedLeftToRight("12 pt"), "\u206612 pt\u2069");
    EXPECT_EQ(isolated("\u202Eevil"), "\u2068\u202Eevil\u2069");
}

TEST(Text, ComposableOutsideTextCannotReorderItsSurroundings) {
    EXPECT_EQ(composable("Safari"), "Safari");
    EXPECT_EQ(composable("\u05e9\u05dc\u05d5\u05dd"), "\u05e9\u05dc\u05d5\u05dd");  // right-to-left letters alone are fine
    // Overrides and stray isolate ends are dropped, the rest isolated.
    EXPECT_EQ(composable("abc\u2069\u202Exyz"), "\u2068abcxyz\u2069");
    EXPECT_EQ(composable("\u200Fx\u202A"), "\u2068x\u2069");
}

TEST(Text, IllFormedBytesBecomeReplacementCharacters) {
    EXPECT_EQ(validUtf8("yabai"), "yabai");
    EXPECT_EQ(validUtf8("ya\xff" "bai"), "ya\ufffd" "bai");
    EXPECT_EQ(validUtf8("caf\xc3"), "caf\ufffd");
}

TEST(Text, SearchWordsAndWordStarts) {
    EXPECT_EQ(whitespaceWords("  safari\tstart\u3000doc \n"), (std::vector<std::string>{"safari", "start", "doc"}));
    EXPECT_TRUE(whitespaceWords(" \u2028 ").empty());
    EXPECT_TRUE(hasWhiteSpace("a\u00a0b"));
    EXPECT_TRUE(hasWhiteSpace("a\nb"));
    EXPECT_FALSE(hasWhiteSpace("a-b\u200b"));  // a zero-width space is not white space
    EXPECT_EQ(alphanumericRunStarts("my-document.pages"), (std::vector<std::size_t>{0, 3, 12}));
    EXPECT_EQ(alphanumericRunStarts("--"), (std::vector<std::size_t>{}));
    // Letters of any script, marks and digits all belong to a word.
    EXPECT_EQ(alphanumericRunStarts("\u00e9t\u00e9 \u0661\u0662/\u4e2d"), (std::vector<std::size_t>{0, 6, 11}));
    EXPECT_TRUE(isAlphanumeric("doc2"));
    EXPECT_TRUE(isAlphanumeric("e\u0301"));
    EXPECT_FALSE(isAlphanumeric("my-doc"));
    EXPECT_FALSE(isAlphanumeric(""));
}

}  // namespace
}  // namespace korvix_app::text
