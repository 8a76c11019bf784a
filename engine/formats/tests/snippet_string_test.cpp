// Every escaped snippet string reads back through the TOML reader as the text
// it came from, whatever control characters a window title holds.

#include <gtest/gtest.h>

#include <string>

#include "engine/formats/toml_document.h"
#include "engine/types/text_escape.h"

namespace korvix_engine::formats {
namespace {

TEST(SnippetString, EveryControlCharacterReadsBack) {
    std::string title = "quote \" backslash \\ ";
    for (int c = 0; c < 0x20; ++c) title += static_cast<char>(c);
    title += "\x7f \xc2\x85 \xe2\x80\xa8 end";
    auto document = parse_toml_document("title = \"" + types::escape_snippet_string(title) + "\"\n");
    ASSERT_TRUE(document) << document.error().message;
    const TomlValue* value = document->find("title");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->text, title);
}

}  // namespace
}  // namespace korvix_engine::formats
