// The print-state line of a window.

#include <gtest/gtest.h>

#include "engine/commands/window_description.h"
#include "engine/ecs/tests/model_fixture.h"

namespace korvix_engine::commands {
namespace {

using korvix_engine::testing::frame_of;
using korvix_engine::testing::ModelFixture;

// Two windows of one application cover both forms of the line: the first with focus and a reason,
// the second with neither.
TEST(WindowDescription, OneLinePerWindow) {
    ModelFixture m;
    const ecs::Entity app = m.application(100, "com.apple.mail");
    auto [floating, facts] = m.window(app, 41, frame_of(12, 37, 800, 700));
    // The accented letter takes two bytes but counts as one character, the 70th, so the cut falls
    // right after it and "cut here" is dropped.
    facts->title = std::string(69, 't') + "\xc3\xa9" + "cut here";
    auto [tiled, tiled_facts] = m.window(app, 42, frame_of(0, 0, 10, 20));
    // With no role to read, the line still carries its "role: " label, followed by nothing.
    tiled_facts->role.reset();

    EXPECT_EQ(describe_window(m.world, *m.world.get<model::Window>(floating)->window, floating, app, floating,
                              model::Unmanaged::Floating),
              "\tid: 41, " + floating.to_string() +
                  ", 12:37, 800x700, focused, Floating, bundle: com.apple.mail, role: AXWindow, subrole: "
                  "AXStandardWindow, title: '" + std::string(69, 't') + "\xc3\xa9'");

    // Passing the first window as already described leaves just the second to be listed.
    const std::vector<std::string> others = describe_other_windows(m.world, {floating}, std::nullopt);
    ASSERT_EQ(others.size(), 1u);
    EXPECT_EQ(others[0], "\tid: 42, " + tiled.to_string() +
                             ", 0:0, 10x20, bundle: com.apple.mail, role: , subrole: AXStandardWindow, title: 'Untitled'");
}

}  // namespace
}  // namespace korvix_engine::commands
