#include "app/core/strip/menu_bar_glyph.h"

#include <gtest/gtest.h>

#include "app/core/engine_link/tests/state_builder.h"

namespace korvix_app::strip {
namespace {

using engine_link::EngineState;
using engine_link::testing::column;
using engine_link::testing::running;
using engine_link::testing::window;

// Three columns a, b, c on display 1 and one column d on display 2; the
// focused column is named, or found by its focused window.
EngineState strip(std::string focusedColumn, std::int64_t focusedWindow = 0) {
    std::vector<EngineState::ManagedWindow> windows;
    for (std::int64_t id = 1; id <= 4; ++id) windows.push_back(window(id, "App", "com.app", id == focusedWindow));
    std::vector<EngineState::Group> groups{column("a", {1}, 0), column("b", {2}, 600), column("c", {3}, 1200),
                                           column("d", {4}, 0)};
    groups[3].displayId = 2;
    for (auto& group : groups) group.focused = group.id == focusedColumn;
    return running(std::move(windows), std::move(groups));
}

TEST(MenuBarGlyph, TheFocusedColumnsSideOfItsStrip) {
    struct Case {
        const char* name;
        EngineState state;
        int shift;
    };
    EngineState otherWorkspace = strip("a");
    (*otherWorkspace.groups)[1].workspace = 2;
    (*otherWorkspace.groups)[2].workspace = 2;
    const Case cases[] = {
        {"first", strip("a"), -1},
        {"middle", strip("b"), 0},
        {"last", strip("c"), 1},
        {"found by its focused window", strip("", 3), 1},
        {"alone on its display", strip("d"), 0},
        {"nothing focused", strip(""), 0},
        {"the others on another workspace", otherWorkspace, 0},
        {"no columns", running({}), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(MenuBarGlyph::shift(&c.state), c.shift) << c.name;
    EXPECT_EQ(MenuBarGlyph::shift(nullptr), 0);
}

}  // namespace
}  // namespace korvix_app::strip
