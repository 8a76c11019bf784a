#include "app/core/strip/menu_bar_glyph.h"

#include <gtest/gtest.h>

#include "app/core/engine_link/tests/state_builder.h"

namespace korvix_app::strip {
namespace {

using engine_link::EngineState;
namespace built = engine_link::testing;

// Three columns a, b, c on display 1 and one column d on display 2; the
// focused column is named, or found by its focused window.
EngineState glyphStrip(std::string focusedColumn, std::int64_t focusedWindow = 0) {
    std::vector<EngineState::ManagedWindow> windows;
    for (std::int64_t id = 1; id <= 4; ++id) windows.push_back(built::window(id, "App", "com.app", id == focusedWindow));
    std::vector<EngineState::Group> groups{built::column("a", {1}, 0), built::column("b", {2}, 600), built::column("c", {3}, 1200),
                                           built::column("d", {4}, 0)};
    groups[3].displayId = 2;
    for (auto& group : groups) group.focused = group.id == focusedColumn;
    return built::running(std::move(windows), std::move(groups));
}

TEST(MenuBarGlyph, TheFocusedColumnsSideOfItsStrip) {
    struct Case {
        const char* name;
        EngineState state;
        int shift;
    };
    EngineState otherWorkspace = glyphStrip("a");
    (*otherWorkspace.groups)[1].workspace = 2;
    (*otherWorkspace.groups)[2].workspace = 2;
    // Listed out of strip order: the frames decide.
    EngineState shuffled = glyphStrip("a");
    std::swap((*shuffled.groups)[0], (*shuffled.groups)[2]);
    // A vertical strip: y carries the order.
    EngineState vertical = glyphStrip("c");
    for (std::size_t i = 0; i < 3; ++i) (*vertical.groups)[i].frame = {0, 900.0 * double(2 - i), 800, 900};
    // Equal sums keep the state's order.
    EngineState tied = glyphStrip("b");
    (*tied.groups)[1].frame = (*tied.groups)[0].frame;
    std::swap((*tied.groups)[0], (*tied.groups)[1]);
    // Another display's column further left never counts.
    EngineState leftOfIt = glyphStrip("a");
    (*leftOfIt.groups)[3].frame.x = -5000;
    const Case cases[] = {
        {"first", glyphStrip("a"), -1},
        {"middle", glyphStrip("b"), 0},
        {"last", glyphStrip("c"), 1},
        {"a focused window but no focused column", glyphStrip("", 3), 0},
        {"listed out of order", shuffled, -1},
        {"vertical, first by y", vertical, -1},
        {"equal sums keep the state's order", tied, -1},
        {"another display further left", leftOfIt, -1},
        {"alone on its display", glyphStrip("d"), 0},
        {"nothing focused", glyphStrip(""), 0},
        {"the others on another workspace", otherWorkspace, 0},
        {"no columns", built::running({}), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(MenuBarGlyph::shift(&c.state), c.shift) << c.name;
    EXPECT_EQ(MenuBarGlyph::shift(nullptr), 0);
}

}  // namespace
}  // namespace korvix_app::strip
