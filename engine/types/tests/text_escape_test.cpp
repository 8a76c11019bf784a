// Text put inside a double-quoted rule snippet.

#include <gtest/gtest.h>

#include "engine/types/text_escape.h"

namespace korvix_engine::types {
namespace {

TEST(EscapeSnippetString, Table) {
    struct Case {
        std::string text, escaped;
    };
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
        SCOPED_TRACE(escape_control_characters(c.text));
        EXPECT_EQ(escape_snippet_string(c.text), c.escaped);
    }
}

}  // namespace
}  // namespace korvix_engine::types
