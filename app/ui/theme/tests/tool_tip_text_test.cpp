// Tooltips of outside text: markup shows as written, line breaks stay, and no
// text gives no tooltip at all (not an empty box).

#include <gtest/gtest.h>

#include "app/ui/theme/tool_tip_text.h"

namespace korvix_ui::theme {
namespace {

TEST(ToolTipText, ShowsOutsideTextAsWritten) {
    struct Case {
        std::string in;
        QString out;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"Apple", "<qt>Apple</qt>"},
        {"<b>bold</b> & \"q\"", "<qt>&lt;b&gt;bold&lt;/b&gt; &amp; &quot;q&quot;</qt>"},
        {"Title\nRelease tab", "<qt>Title<br>Release tab</qt>"},
        {"\n", "<qt><br></qt>"},
        {"caf\u00e9 \u05e9\u05dc\u05d5\u05dd", QString::fromUtf8("<qt>caf\u00e9 \u05e9\u05dc\u05d5\u05dd</qt>")},
    };
    for (const Case& c : cases) EXPECT_EQ(toolTipText(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace korvix_ui::theme
