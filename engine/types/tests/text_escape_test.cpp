// Text put inside a double-quoted rule snippet.

#include <gtest/gtest.h>

#include "engine/types/text_escape.h"

namespace korvix_engine::types {
namespace {

// Each row gives raw input and the text expected inside the double quotes. A byte that is not
// UTF-8 becomes U+FFFD here, unlike in the next table.
TEST(EscapeSnippetString, Table) {
    struct Case {
        std::string text, escaped;
    };
    // The literal after \x0b is split because e is a hex digit and would otherwise join the
    // escape. The explicit length 5 keeps the NUL and the x behind it.
    const Case cases[] = {
        {"", ""},
        {"Mail", "Mail"},
        {"say \"hi\"", "say \\\"hi\\\""},
        {"C:\\path", "C:\\\\path"},
        {"a\tb\nc\rd", "a\\tb\\nc\\rd"},
        {"vt\x0b" "end", "vt\\u000bend"},
        {std::string("nul\0x", 5), "nul\\u0000x"},
        {"esc\x1b[0m", "esc\\u001b[0m"},
        {"del\x7f", "del\\u007f"},
        {"caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x98\x80"},
        {"bad\xff", "bad\xef\xbf\xbd"},
    };
    for (const Case& c : cases) {
        // The escaped form keeps the trace of a failing row on one line.
        SCOPED_TRACE(escape_control_characters(c.text));
        EXPECT_EQ(escape_snippet_string(c.text), c.escaped);
    }
}

TEST(EscapeControlCharacters, Table) {
    struct Case {
        std::string text, escaped;
    };
    // A cut-short sequence gives one \xNN for each of its bytes, as the last row shows.
    const Case cases[] = {
        {"", ""},
        {"bind: Keybinding { key: \"q\", code: 12 }", "bind: Keybinding { key: \"q\", code: 12 }"},
        {"C:\\path ~", "C:\\path ~"},
        {"\tlead", "\\tlead"},
        {"trail\n", "trail\\n"},
        {"a\x01" "b\x1f" "c\x7f", "a\\u0001b\\u001fc\\u007f"},
        {"caf\xc3\xa9 \xc2\x85 \xe2\x80\xa8!", "caf\xc3\xa9 \\u0085 \\u2028!"},
        {"bad\xff end", "bad\\xff end"},
        {"\xe2\x80", "\\xe2\\x80"},
    };
    for (const Case& c : cases) EXPECT_EQ(escape_control_characters(c.text), c.escaped) << c.text;
}

}  // namespace
}  // namespace korvix_engine::types
