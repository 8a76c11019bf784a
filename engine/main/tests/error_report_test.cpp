/*
 * Compares the printed text of errors with the exact form expected. A table pairs each error with
 * its form from debug_form, which is the variant's name with the message quoted and escaped in
 * parentheses, or the bare name when there is no message. report_error then writes into a string
 * stream, which shows the "Error: " prefix and the closing line feed it adds around that form.
 */
#include "engine/main/error_report.h"

#include <gtest/gtest.h>

#include <sstream>

namespace korvix_engine::main {
namespace {

using core::EngineError;

TEST(ErrorReport, WritesTheDebugFormOnOneLine) {
    struct Case {
        EngineError error;
        std::string form;
    };
    // The text with a NUL is built with an explicit length of 4, since a plain literal would end
    // at the NUL. The byte ff is not UTF-8 and comes out as the replacement character, bytes ef bf
    // bd, not as an escape.
    const Case cases[] = {
        {EngineError::invalid_input("Invalid request envelope"), R"(InvalidInput("Invalid request envelope"))"},
        {EngineError::io("No such file or directory (os error 2)"), R"x(IO("No such file or directory (os error 2)"))x"},
        {EngineError::invalid_window(), "InvalidWindow"},
        {EngineError::invalid_config("x"), R"(InvalidConfig("x"))"},
        {EngineError::configuration_watcher("x"), R"(ConfigurationWatcher("x"))"},
        {EngineError::not_found("x"), R"(NotFound("x"))"},
        {EngineError::permission_denied("x"), R"(PermissionDenied("x"))"},
        {EngineError::generic(""), R"(Generic(""))"},
        // Quotes, backslashes and control characters are escaped; other text,
        // apostrophes and non-ASCII included, stays as it is.
        {EngineError::invalid_input("say \"hi\"\\ it's caf\xc3\xa9"), R"(InvalidInput("say \"hi\"\\ it's café"))"},
        {EngineError::invalid_input("a\nb\tc\rd"), R"(InvalidInput("a\nb\tc\rd"))"},
        {EngineError::invalid_input(std::string("nul\0", 4) + "\x1b[0m\x7f"),
         R"(InvalidInput("nul\0\u{1b}[0m\u{7f}"))"},
        {EngineError::invalid_input("\xe2\x80\xa8 \xc2\x85"), R"(InvalidInput("\u{2028} \u{85}"))"},
        {EngineError::invalid_input("bad \xff byte"), "InvalidInput(\"bad \xef\xbf\xbd byte\")"},
    };
    for (const auto& c : cases) EXPECT_EQ(debug_form(c.error), c.form);

    std::ostringstream err;
    report_error(EngineError::invalid_input("Request failed"), err);
    EXPECT_EQ(err.str(), "Error: InvalidInput(\"Request failed\")\n");
}

}  // namespace
}  // namespace korvix_engine::main
