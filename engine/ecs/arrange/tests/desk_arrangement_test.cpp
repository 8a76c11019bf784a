// Desks: the request is read in full (every refusal before any change), then
// each display's strip gets the desk's columns first and its other columns
// after them, with grouping, tabs, widths and fixed layouts as asked.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ecs/model/components.h"
#include "engine/ecs/arrange/desk_arrangement.h"
#include "engine/ecs/tests/engine_schedule.h"
#include "engine/ecs/tests/model_fixture.h"
#include "base/json/reader.h"

namespace korvix_engine::arrange {
namespace {

using namespace model;
using testing::frame_of;
using testing::WindowFacts;

// Bad JSON fails the test without ending it: the caller gets a default value instead of a read
// through an empty result.
korvix::json::Value parse(const std::string& text) {
    auto value = korvix::json::parse_value(text);
    EXPECT_TRUE(value) << text;
    return value ? *value : korvix::json::Value();
}

// An accepted request gives an empty string, so one comparison covers both outcomes in the table
// below.
std::string refusal(const std::string& args) {
    auto parsed = parse_desk_request(parse(args));
    return parsed ? std::string() : parsed.error().message;
}

// Joins the copies with commas and no trailing one, so "1" three times gives "1,1,1". The limit
// cases use it to build lists of exactly the allowed length and one longer.
std::string repeated(const std::string& item, std::size_t count) {
    std::string list;
    for (std::size_t i = 0; i < count; ++i) list += (i ? "," : "") + item;
    return list;
}

// Runs the parser alone, with no world behind it, so each outcome depends on the text of the
// request and nothing else.
TEST(DeskRequest, EveryRefusalAndItsBoundary) {
    const std::string column = R"({"windows":[1]})";
    const std::string display = R"({"columns":[)" + column + "]}";
    struct Case {
        std::string args;
        std::string error;  // empty: accepted
    };
    // Limits are tried on both sides: 16 and 17 displays, 64 and 65 columns, 32 and 33 windows.
    // Display IDs must fit 32 unsigned bits, so 4294967295 passes and 4294967296 does not; window
    // IDs are signed, so -2147483648 passes and 2147483648 does not. A null display ID or size
    // ratio counts as absent. A ratio given as a string is refused, whereas a layout that is not a
    // string is let through.
    const std::vector<Case> cases = {
        {R"({"displays":{}})", "displays must be a list"},
        {R"({"displays":[]})", "A desk covers one to 16 displays"},
        {R"({"displays":[)" + repeated(display, 16) + "]}", ""},
        {R"({"displays":[)" + repeated(display, 17) + "]}", "A desk covers one to 16 displays"},
        {R"({"displays":[3]})", "Missing columns"},
        {"[1]", "Missing columns"},
        {R"({"displayId":1})", "Missing columns"},
        {R"({"displayId":-1,"columns":[]})", "Invalid display ID"},
        {R"({"displayId":4294967296,"columns":[]})", "Invalid display ID"},
        {R"({"displayId":"1","columns":[]})", "Invalid display ID"},
        {R"({"displayId":4294967295,"columns":[]})", ""},
        {R"({"displayId":null,"columns":[]})", ""},
        {R"({"columns":{}})", "A desk needs a list of columns"},
        {R"({"columns":[)" + repeated(column, 64) + "]}", ""},
        {R"({"columns":[)" + repeated(column, 65) + "]}", "A desk can have at most 64 columns"},
        {R"({"columns":[5]})", "A desk column needs a list of windows"},
        {R"({"columns":[{"windows":3}]})", "A desk column needs a list of windows"},
        {R"({"columns":[{"windows":[)" + repeated("1", 32) + "]}]}", ""},
        {R"({"columns":[{"windows":[)" + repeated("1", 33) + "]}]}", "A desk column can have at most 32 windows"},
        {R"({"columns":[{"windows":[2147483648]}]})", "Invalid window ID"},
        {R"({"columns":[{"windows":[1.5]}]})", "Invalid window ID"},
        {R"({"columns":[{"windows":[-2147483648]}]})", ""},
        {R"({"columns":[{"windows":[],"layout":"grid"}]})", "Column layout must be single, stack or tabs"},
        {R"({"columns":[{"windows":[],"layout":3}]})", ""},
        {R"({"columns":[{"windows":[],"sizeRatio":2.0}]})", ""},
        {R"({"columns":[{"windows":[],"sizeRatio":0.1}]})", ""},
        {R"({"columns":[{"windows":[],"sizeRatio":2.01}]})", "Size ratio must be between 0.1 and 2.0"},
        {R"({"columns":[{"windows":[],"sizeRatio":0.09}]})", "Size ratio must be between 0.1 and 2.0"},
        {R"({"columns":[{"windows":[],"sizeRatio":"0.5"}]})", "Size ratio must be between 0.1 and 2.0"},
        {R"({"columns":[{"windows":[],"sizeRatio":null}]})", ""},
        // The first fault in reading order wins.
        {R"({"displays":[{"columns":[{"windows":["x"]}]},{"displayId":-1}]})", "Invalid window ID"},
    };
    // The message is cut to 120 characters because the repeated lists run long.
    for (const Case& c : cases) EXPECT_EQ(refusal(c.args), c.error) << c.args.substr(0, 120);

    // A request without a displays list reads as one display with no ID. The numeric layout 3
    // falls back to Single, and a missing ratio stays nullopt instead of taking a default.
    auto read = parse_desk_request(parse(R"({"columns":[{"windows":[7,8],"layout":3,"sizeRatio":0.5},
                                                        {"windows":[9],"layout":"tabs"}]})"));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, (std::vector<DeskRequestDisplay>{
                         {std::nullopt,
                          {{{7, 8}, DeskColumnLayout::Single, 0.5}, {{9}, DeskColumnLayout::Tabs, std::nullopt}}}}));
}

// Display 1 (1512 × 982, menu bar 25) with the active strip holding windows
// 101 … 104 as single columns; window 201 in a second strip of another display.
struct DeskFixture : testing::ModelFixture {
    // The builder's functions are qualified because the members declared here share their names.
    // Rectangles are given as minimum and maximum corners, so display 2 covers x from 1512 to 3024
    // and touches display 1 on its right.
    layout::Entity display = ModelBuilder::display(1, {{0, 0}, {1512, 982}}, true, 25);
    layout::Entity other_display = ModelBuilder::display(2, {{1512, 0}, {3024, 982}}, false, 25);
    layout::Entity app = application(5);
    // Filled in step with facts, so one index serves both: 0 to 3 are windows 101 to 104, and 4 is
    // window 201.
    std::vector<layout::Entity> w;
    std::vector<std::shared_ptr<WindowFacts>> facts;
    layout::Entity strip;
    layout::Entity other_strip;
    // Counts the runs of the callback handed to arrange_desk, which shows whether a request got as
    // far as changing something.
    int snapshots = 0;

    DeskFixture() {
        for (std::int32_t id : {101, 102, 103, 104, 201}) {
            auto [entity, made] = window(app, id, frame_of(100, 100, 400, 400));
            w.push_back(entity);
            facts.push_back(made);
        }
        // Built after the windows, since the columns refer to their entities. The closing true
        // makes this strip the active one; the strip on the other display is left without it.
        strip = ModelBuilder::strip(display, 7, 0,
                                    {layout::StripColumn::single(w[0]), layout::StripColumn::single(w[1]), layout::StripColumn::single(w[2]),
                                     layout::StripColumn::single(w[3])},
                                    true);
        other_strip = ModelBuilder::strip(other_display, 8, 0, {layout::StripColumn::single(w[4])});
    }

    korvix::Status arrange(const std::string& args) {
        return arrange_desk(world, parse(args), [this](ecs::World&) { ++snapshots; });
    }
    // Returns a reference to the live component, so a comparison of before and after has to copy
    // it first.
    const layout::LayoutStrip& layout(layout::Entity e) { return *world.get<layout::LayoutStrip>(e); }
};

TEST(DeskArrangement, DeskColumnsComeFirstAndTheRestKeepsItsOrder) {
    DeskFixture f;
    // Window 103 is named before 101 and therefore leads the stack, although it comes later in the
    // strip.
    ASSERT_TRUE(f.arrange(R"({"columns":[{"windows":[103,101]},{"windows":[103,999]}]})"));
    const auto& columns = f.layout(f.strip).columns();
    ASSERT_EQ(columns.size(), 3u);
    // Two windows make a stack whatever the layout; the repeated 103 and the
    // unknown 999 leave the second column empty, so it goes.
    EXPECT_EQ(columns[0], layout::StripColumn::stack({layout::StackEntry::single(f.w[2]), layout::StackEntry::single(f.w[0])}));
    EXPECT_EQ(columns[1], layout::StripColumn::single(f.w[1]));
    EXPECT_EQ(columns[2], layout::StripColumn::single(f.w[3]));
    // The first window of the desk's first column carries the marker on which
    // reshuffle_layout_strip later scrolls the strip.
    EXPECT_TRUE(f.world.has<ReshuffleAroundMarker>(f.w[2]));
    EXPECT_EQ(f.snapshots, 1);
    // Windows already in the strip keep their frames until the layout moves them.
    EXPECT_TRUE(f.facts[2]->repositions.empty());
}

TEST(DeskArrangement, TabsColumnsShowAsTabsAndOneWindowIsASingleColumn) {
    DeskFixture f;
    // Both columns ask for tabs, but a tabbed stack takes more than one window, so 104 ends up as
    // a plain single column.
    ASSERT_TRUE(f.arrange(R"({"columns":[{"windows":[101,102,103],"layout":"tabs"},{"windows":[104],"layout":"tabs"}]})"));
    const layout::LayoutStrip& strip = f.layout(f.strip);
    ASSERT_EQ(strip.columns().size(), 2u);
    EXPECT_TRUE(strip.columns()[0].is_stack());
    EXPECT_TRUE(strip.is_tabbed_stack(strip.columns()[0]));
    EXPECT_EQ(strip.columns()[1], layout::StripColumn::single(f.w[3]));
}

TEST(DeskArrangement, AWindowFromAnotherDisplayMovesToTheUsableCornerAndTakesItsWidth) {
    DeskFixture f;
    // Mixes a window from display 2 with one already in the target strip: 201 has to be moved, 104
    // only resized.
    ASSERT_TRUE(f.arrange(R"({"columns":[{"windows":[201,104],"sizeRatio":0.5}]})"));
    EXPECT_TRUE(f.layout(f.other_strip).columns().empty());
    EXPECT_EQ(f.facts[4]->repositions.size(), 1u);
    // The usable area of display 1 starts below its 25-high menu bar, hence (0, 25). The window is
    // told once, and its Position agrees with what it was told.
    EXPECT_EQ(f.facts[4]->repositions.back().min, (layout::Point{0, 25}));
    EXPECT_EQ(*f.world.get<Position>(f.w[4]), (Position{0, 25}));
    EXPECT_TRUE(f.facts[3]->repositions.empty());
    for (layout::Entity window : {f.w[4], f.w[3]}) {
        // Half of the display's 1512 is 756. Both windows get it, along with the ratio and the
        // preferred width, whether or not they changed display.
        EXPECT_EQ(f.world.get<Bounds>(window)->width, 756);
        EXPECT_EQ(f.world.get<WidthRatio>(window)->ratio, 0.5);
        EXPECT_EQ(f.world.get<model::PreferredDimensions>(window)->width, 756);
    }
}

TEST(DeskArrangement, AWindowOnAnotherSpaceOfTheDisplayStaysOnIt) {
    DeskFixture f;
    // Takes 104 out of the active strip so that the second strip on the same display is the only
    // one that holds it.
    f.world.get_mut<layout::LayoutStrip>(f.strip)->remove_window(f.w[3]);
    const layout::Entity other_space = f.ModelBuilder::strip(f.display, 9, 0, {layout::StripColumn::single(f.w[3])});
    // Both windows come from outside the active strip, but only 201, from the other display, is
    // brought in. 104 is passed over without an error, so the first column holds 201 alone.
    ASSERT_TRUE(f.arrange(R"({"columns":[{"windows":[104,201]}]})"));
    ASSERT_EQ(f.layout(other_space).columns().size(), 1u);
    EXPECT_EQ(f.layout(other_space).columns()[0], layout::StripColumn::single(f.w[3]));
    EXPECT_FALSE(f.layout(f.strip).contains(f.w[3]));
    EXPECT_TRUE(f.facts[3]->repositions.empty());
    EXPECT_EQ(f.layout(f.strip).columns().front(), layout::StripColumn::single(f.w[4]));
}

TEST(DeskArrangement, UnresolvedDisplaysAndFloatingWindowsChangeNothing) {
    DeskFixture f;
    f.world.insert(f.w[0], Unmanaged{Unmanaged::Floating});
    // A copy, since the strip itself may be changed by the request.
    const layout::LayoutStrip before = f.layout(f.strip);
    // No window manager answers for display 9; window 101 floats.
    ASSERT_TRUE(f.arrange(R"({"displays":[{"displayId":9,"columns":[{"windows":[102]}]},
                                          {"columns":[{"windows":[101]}]}]})"));
    // The request succeeds even though neither part can be carried out: such entries are skipped,
    // not refused. With no change to make, the snapshot callback does not run.
    EXPECT_EQ(f.layout(f.strip), before);
    EXPECT_EQ(f.snapshots, 0);
}

TEST(DeskArrangement, AFullScreenTargetRefusesTheWholeRequest) {
    DeskFixture f;
    // Puts window 101 in full screen on the target display. The request names 102, so the refusal
    // comes from the state of the display and not from the window asked for.
    f.world.get_mut<layout::LayoutStrip>(f.strip).set_if_neq(LayoutStrip::fullscreen(7, f.w[0]));
    auto result = f.arrange(R"({"columns":[{"windows":[102]}]})");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "A window is in full screen on that display");
    // The refusal comes before the snapshot, so a caller that gets this error has nothing to undo.
    EXPECT_EQ(f.snapshots, 0);
}

TEST(DeskArrangement, AFixedLayoutWorkspaceGetsItsSlotsFromTheColumns) {
    DeskFixture f;
    auto state = testing::quiet_service_state();
    state.configuration.layout_mode = core::LayoutMode::Grid;
    state.configuration.layout_slots = 2;
    // Replaces the whole service state, so the two-slot grid must be in force before the desk is
    // arranged.
    f.world.insert_resource(std::move(state));
    ASSERT_TRUE(f.arrange(R"({"columns":[{"windows":[104]},{"windows":[101]}]})"));
    const layout::LayoutStrip& strip = f.layout(f.strip);
    EXPECT_EQ(strip.layout_mode, core::LayoutMode::Grid);
    // Has to stop the test on failure, because the lines below read through the optional.
    ASSERT_TRUE(strip.fixed);
    // Columns 104, 101, 102, 103: the two past the last slot join it.
    EXPECT_EQ(strip.fixed->slots, (std::vector<std::vector<layout::Entity>>{{f.w[3]}, {f.w[0], f.w[1], f.w[2]}}));
    // One selected window for each slot, here the first of its list: 104 in the first slot and 101
    // in the second.
    EXPECT_EQ(strip.fixed->selected, (std::vector<layout::Entity>{f.w[3], f.w[0]}));
    EXPECT_EQ(strip.fixed->capacity, 2u);
}

}  // namespace
}  // namespace korvix_engine::arrange
