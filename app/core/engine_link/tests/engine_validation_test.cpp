/*
 * Checks how a validator run becomes a verdict and how its error text is tidied for display.
 * parse() settles on valid or invalid with a reason, and clean() shapes that reason, so the
 * expected reasons in the first test depend on the rules in the second.
 */
#include "app/core/engine_link/engine_validation.h"

#include <gtest/gtest.h>

namespace korvix_app::engine_link {
namespace {

TEST(EngineValidation, ReadsTheVerdictFromExitStatusThenOutputThenErrorOutput) {
    const std::string fallback(kEngineRejectedConfiguration);
    struct Case {
        int exit;
        std::string out;
        std::string err;
        EngineValidation expected;
    };
    // Exit status 0 wins over whatever was printed. Otherwise the error string in the JSON output
    // comes first, then the error output, then the fallback; an error that is not a string, such
    // as 7, is passed over.
    const Case cases[] = {
        {0, "garbage", "Error: ignored", EngineValidation::valid()},
        {1, R"({"ok":false,"error":"Error: gap must be at most 64"})", "", EngineValidation::invalid("gap must be at most 64")},
        {1, R"({"ok":false,"error":""})", "", EngineValidation::invalid(fallback)},
        {1, R"({"ok":false,"error":7})", "", EngineValidation::invalid(fallback)},
        {1, "not json", "Error: bad rule\n", EngineValidation::invalid("bad rule")},
        {1, "", "", EngineValidation::invalid(fallback)},
        // A reason that cleans to nothing falls through to the next source.
        {1, R"({"error":"stack backtrace:\n"})", "Error: from stderr", EngineValidation::invalid("from stderr")},
        {-1, "", "/opt/korvix-engine: No such file or directory", EngineValidation::invalid("/opt/korvix-engine: No such file or directory")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EngineValidation::parse(c.exit, c.out, c.err), c.expected) << c.out << " | " << c.err;
    }
}

TEST(EngineValidation, CleaningKeepsThreeLinesWithoutBacktraceHeadersAndAtMost400Characters) {
    // The header is dropped before counting, so the rule and two frames make three lines and the
    // third frame is cut.
    EXPECT_EQ(EngineValidation::clean("Error: invalid rule\nstack backtrace:\n   0: frame one\n   1: frame two\n   2: three"),
              "invalid rule 0: frame one 1: frame two");
    // Blank lines are not counted, and U+2028 and U+0085 break lines too, which makes d the fourth
    // line and drops it.
    EXPECT_EQ(EngineValidation::clean("\r\n  a\t\r\n\x0b b \xe2\x80\xa8 c \xc2\x85 d"), "a b c");
    EXPECT_EQ(EngineValidation::clean(std::string(500, 'x')).size(), 400u);
    // Characters, not bytes: 500 flags of two code points each are cut to 400 flags.
    std::string flags;
    for (int i = 0; i < 500; ++i) flags += "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7";
    // Each flag takes 8 bytes, two code points of 4, so 400 flags are 3200 bytes.
    EXPECT_EQ(EngineValidation::clean(flags).size(), 400u * 8);
    EXPECT_EQ(EngineValidation::clean("Error: Error: twice"), "twice");
}

}  // namespace
}  // namespace korvix_app::engine_link
