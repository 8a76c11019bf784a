/*
 * Builds small strips by hand and compares the JSON made from them with expected records, down to
 * the exact text where the format matters. The group tests go through one fixture, which turns
 * columns into a strip for Space 3 on display 1 and collects what groups_to_value writes. They
 * follow a group's id, selection, frame and ratios through tabbed, stacked, excluded and
 * windowless columns. The last test leaves the groups aside and checks the extents that
 * collect_column_windows gives each column along either axis.
 */
#include "engine/ecs/service/status_pieces.h"

#include <gtest/gtest.h>

#include "engine/ecs/tests/model_fixture.h"
#include "base/json/writer.h"

namespace korvix_engine::service {
namespace {

using ecs::Entity;
using layout::LayoutStrip;
using layout::StackEntry;
using layout::StripColumn;
using testing::Frame;
using testing::frame_of;
namespace macos = platform::macos;
using testing::ModelFixture;

// Written as two corners. Its 1600 and 1000 are the divisors behind the ratios expected below, for
// instance 800 / 1600 = 0.5.
constexpr layout::Rect kDisplay{{0, 0}, {1600, 1000}};

struct GroupFixture : ModelFixture {
    Entity app = application(501);

    Entity window_at(macos::WindowId id, Frame frame) { return window(app, id, frame).first; }
    // Kept as a member so that the placement handed to groups_to_value refers to a list that lives
    // as long as the fixture.
    std::vector<layout::Rect> displays{kDisplay};

    // Makes a strip from the columns, then the group records from the strip. Entities named in
    // tabbed have their stack shown as tabs; bounds may be empty to stand for a display whose
    // extent is not known.
    korvix::json::Array groups(std::vector<StripColumn> columns, std::vector<Entity> tabbed = {},
                       std::optional<layout::Rect> bounds = kDisplay) {
        LayoutStrip strip = LayoutStrip::for_space(3);
        const auto built = strip.replace_columns(std::move(columns), {tabbed.begin(), tabbed.end()});
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns nothing. A refused set of columns is reported here and the test goes on.
        EXPECT_TRUE(built.ok()) << built.error().message();
        korvix::json::Array out;
        groups_to_value(world, strip, StripPlacement{1, bounds, true, displays}, out);
        return out;
    }
    // The Space id of the strip, a colon, the smallest window id.
    static std::string id_of(std::int32_t smallest) { return "3:" + std::to_string(smallest); }
};

TEST(StatusPieces, FrameObject) {
    // Two corners go in, an origin and a size come out: 812 - 12 = 800 wide, 872 - 44 = 828 high.
    EXPECT_EQ(korvix::json::to_compact(frame_json({12, 44}, {812, 872})), R"({"height":828,"width":800,"x":12,"y":44})");
}

TEST(StatusPieces, TabbedGroupMatchesTheDocumentedRecord) {
    GroupFixture m;
    Entity front = m.window_at(41, frame_of(12, 72, 800, 800));
    Entity back = m.window_at(17, frame_of(12, 72, 800, 800));
    m.world.insert(front, model::FocusedMarker{});
    // The windows are at y 72 and 800 high, but the tabbed group starts 28 higher, at 44, and is
    // 828 high. The height ratio still comes from the window: 800 / 1000 = 0.8. The id takes the
    // smaller 17, while windowIds keeps the order of the stack.
    auto out = m.groups({StripColumn::stack({StackEntry::single(front), StackEntry::single(back)})}, {front, back});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(korvix::json::to_compact(out[0]),
              R"({"axis":"horizontal","displayId":1,"focused":true,"frame":{"height":828,"width":800,"x":12,"y":44},)"
              R"("heightRatio":0.8,"id":")" +
                  m.id_of(17) +
                  R"(","selectedWindowId":41,"spaceId":3,"tabbed":true,"visible":true,"widthRatio":0.5,)"
                  R"("windowIds":[41,17],"workspace":1})");
}

TEST(StatusPieces, TabbedGroupSelection) {
    // Focus wins over the front tab; with neither, the first member is selected.
    for (bool focus_second : {true, false}) {
        GroupFixture m;
        // Each member has its own x, so the x of the group's frame tells which member it was taken
        // from: 10 means B, 0 means A.
        Entity a = m.window_at(1, frame_of(0, 100, 400, 400));
        Entity b = m.window_at(2, frame_of(10, 100, 400, 400));
        Entity c = m.window_at(3, frame_of(20, 100, 400, 400));
        Entity d = m.window_at(4, frame_of(30, 100, 400, 400));
        if (focus_second) {
            m.world.insert(b, model::FocusedMarker{});
            // C is marked as the front tab to compete with the focused B. In the other round
            // neither marker is set and A, the first, is chosen.
            m.world.insert(c, model::FrontTab{});
        }
        auto out = m.groups({StripColumn::stack({StackEntry::tabs({a, b, c}), StackEntry::single(d)})}, {a, b, c, d});
        ASSERT_EQ(out.size(), 1u);
        const korvix::json::Value& group = out[0];
        EXPECT_EQ(*group.find("selectedWindowId"), korvix::json::Value(focus_second ? 2 : 1));
        EXPECT_EQ(group.find("focused")->as_bool(), focus_second);
        EXPECT_EQ(group.find("frame")->find("x")->as_double(), focus_second ? 10 : 0);
    }
}

TEST(StatusPieces, UntabbedStackSpansItsMembers) {
    GroupFixture m;
    // The ids fall as the stack goes down, so the smallest, 10, belongs to the last member. That
    // separates \"smallest id\" from \"first member\" in the group's id.
    Entity a = m.window_at(30, frame_of(100, 25, 400, 300));
    Entity b = m.window_at(20, frame_of(100, 325, 500, 300));
    Entity c = m.window_at(10, frame_of(100, 625, 400, 300));
    auto out = m.groups({StripColumn::stack({StackEntry::single(a), StackEntry::single(b), StackEntry::single(c)})});
    ASSERT_EQ(out.size(), 1u);
    const korvix::json::Value& group = out[0];
    EXPECT_EQ(korvix::json::to_compact(*group.find("windowIds")), "[30,20,10]");
    EXPECT_TRUE(group.find("selectedWindowId")->is_null());
    EXPECT_FALSE(group.find("tabbed")->as_bool());
    // The frame is the union of the three: y from 25 to 625 + 300 = 925 makes 900, and the widest
    // member gives 500. 500 / 1600 = 0.3125 is the width ratio. Without tabs nothing is added
    // above the first window.
    EXPECT_EQ(korvix::json::to_compact(*group.find("frame")), R"({"height":900,"width":500,"x":100,"y":25})");
    EXPECT_EQ(group.find("id")->as_string(), m.id_of(10));
    EXPECT_EQ(group.find("widthRatio")->as_double(), 0.3125);
}

// Ids past 2^31 - 1 come out as the signed values requests take, and the
// group's id takes the smallest of those.
TEST(StatusPieces, WindowIdsAreWrittenSigned) {
    GroupFixture m;
    // 0x80000001 is 2147483649; read as a signed 32-bit number it is 2147483649 - 4294967296 =
    // -2147483647. Compared unsigned, 7 would be the smallest id, so the group's id shows that the
    // comparison is made after the conversion.
    Entity high = m.window_at(0x80000001u, frame_of(0, 100, 400, 400));
    Entity low = m.window_at(7, frame_of(0, 100, 400, 400));
    m.world.insert(high, model::FocusedMarker{});
    auto out = m.groups({StripColumn::stack({StackEntry::single(high), StackEntry::single(low)})}, {high, low});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(korvix::json::to_compact(*out[0].find("windowIds")), "[-2147483647,7]");
    EXPECT_EQ(*out[0].find("selectedWindowId"), korvix::json::Value(-2147483647));
    EXPECT_EQ(out[0].find("id")->as_string(), m.id_of(-2147483647));
}

TEST(StatusPieces, MembersAndFallbacks) {
    GroupFixture m;
    Entity fullscreen = m.window_at(5, frame_of(0, 0, 1600, 1000));
    m.world.insert(fullscreen, model::FullscreenExclusion{});
    // An entity with a position but no window. Its column still yields a group, with no window
    // ids, 0 in place of the smallest id and an empty frame, unlike the excluded window's column,
    // which vanishes.
    Entity handleless = m.world.spawn(model::Position{});
    Entity plain = m.window_at(6, frame_of(0, 0, 800, 1000));

    // No bounds are passed, so there is nothing to divide by and both ratios are told as 0.
    auto out = m.groups({StripColumn::single(fullscreen), StripColumn::single(handleless), StripColumn::single(plain)},
                        {}, std::nullopt);
    ASSERT_EQ(out.size(), 2u) << "the excluded window's column yields no group";
    EXPECT_EQ(korvix::json::to_compact(*out[0].find("windowIds")), "[]");
    EXPECT_EQ(out[0].find("id")->as_string(), m.id_of(0));
    EXPECT_EQ(korvix::json::to_compact(*out[0].find("frame")), R"({"height":0,"width":0,"x":0,"y":0})");
    EXPECT_EQ(*out[1].find("widthRatio"), korvix::json::Value(0.0)) << "no display bounds";
    EXPECT_EQ(*out[1].find("heightRatio"), korvix::json::Value(0.0));
}

// A column parked at the display's edge, where the desktop held its window's
// size short, is told as wide and tall as its column: a desk captured from the
// document gets the column's width, not the sliver's. A window in view that
// is narrower than its model (it refused the size) is told as it is.
TEST(StatusPieces, AColumnHeldShortAtTheDisplaysEdgeIsToldAtItsOwnSize) {
    GroupFixture m;
    // Runs from x 1590 to 1690, past the display's edge at 1600. Its real width is 100 but its
    // Bounds say 640, so the record gives 640 and 640 / 1600 = 0.4.
    Entity parked = m.window_at(6, frame_of(1590, 0, 100, 1000));
    m.world.insert(parked, model::Bounds{640, 1000});
    // Lies wholly inside the display, from x 100 to 400, with the same Bounds. Here the real 300
    // counts: 300 / 1600 = 0.1875.
    Entity refused = m.window_at(7, frame_of(100, 0, 300, 1000));
    m.world.insert(refused, model::Bounds{640, 1000});
    auto out = m.groups({StripColumn::single(parked), StripColumn::single(refused)});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(korvix::json::to_compact(*out[0].find("frame")), R"({"height":1000,"width":640,"x":1590,"y":0})");
    EXPECT_EQ(*out[0].find("widthRatio"), korvix::json::Value(0.4));
    EXPECT_EQ(*out[1].find("widthRatio"), korvix::json::Value(0.1875)) << "in view, the real width";
}

TEST(StatusPieces, ZeroWidthDisplayDividesByOne) {
    GroupFixture m;
    Entity w = m.window_at(6, frame_of(0, 0, 3, 2));
    // The width of 0 is taken as 1, so the ratio is 3 / 1 and not a division by zero. The height
    // really is 1, which gives 2 / 1.
    auto out = m.groups({StripColumn::single(w)}, {}, layout::Rect{{0, 0}, {0, 1}});
    EXPECT_EQ(*out[0].find("widthRatio"), korvix::json::Value(3.0));
    EXPECT_EQ(*out[0].find("heightRatio"), korvix::json::Value(2.0));
}

TEST(StatusPieces, ColumnExtents) {
    ModelFixture m;
    Entity app = m.application(501);
    // The four entities cover the sources of a size: a window's own frame, the caller's table, and
    // nothing at all.
    Entity sized = m.window(app, 1, frame_of(0, 0, 640, 480)).first;
    Entity table = m.window(app, 2, frame_of(0, 0, 640, 480)).first;
    Entity bare = m.world.spawn(model::Position{});
    Entity below = m.world.spawn(model::Position{});
    LayoutStrip strip = LayoutStrip::for_space(1);
    ASSERT_TRUE(strip
                    .replace_columns({StripColumn::single(sized),
                                      StripColumn::stack({StackEntry::single(table), StackEntry::single(below)}),
                                      StripColumn::single(bare)},
                                     {table, below})
                    .ok());
    // The table's entry differs from the window's own 640 by 480, and its width is negative on
    // purpose.
    const std::unordered_map<Entity, layout::Size> sizes{{table, {-300, 200}}};

    std::vector<ColumnWindows> horizontal;
    collect_column_windows(m.world, strip, kDisplay, sizes, horizontal);
    ASSERT_EQ(horizontal.size(), 3u);
    EXPECT_EQ(horizontal[0].size, (layout::Rect{{0, 0}, {640, 1000}}));
    // A width of -300 is laid out from -300 to 0 and not from 0 to -300, so the rectangle keeps
    // its smaller corner first.
    EXPECT_EQ(horizontal[1].size, (layout::Rect{{-300, 0}, {0, 1000}})) << "the caller's table wins";
    EXPECT_TRUE(horizontal[1].tabbed);
    EXPECT_EQ(horizontal[2].size, (layout::Rect{{0, 0}, {1600, 1000}})) << "no size of its own";
    EXPECT_EQ(horizontal[0].windows, (std::vector<Entity>{sized}));

    // Along the strip's axis a column has its own extent, across it the display's. Horizontal
    // columns are therefore all 1000 high; after this switch they are all 1600 wide and keep their
    // heights of 480 and 200.
    strip.axis = core::LayoutAxis::Vertical;
    std::vector<ColumnWindows> vertical;
    collect_column_windows(m.world, strip, kDisplay, sizes, vertical);
    EXPECT_EQ(vertical[0].size, (layout::Rect{{0, 0}, {1600, 480}}));
    EXPECT_EQ(vertical[1].size, (layout::Rect{{0, 0}, {1600, 200}}));
}

}  // namespace
}  // namespace korvix_engine::service
