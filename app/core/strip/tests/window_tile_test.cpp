/*
 * Pins down the thresholds of WindowTileLayout::make with sizes at and just below them, then the
 * insets a segment causes, then the identifier and label of a window. Many rows of the size table
 * change a single field of one roomy tile, so a failing row points at one rule. Labels are checked
 * on a two-column strip, to show that positions run on from one column to the next.
 */
#include "app/core/strip/window_tile.h"

#include <gtest/gtest.h>

namespace korvix_app::strip {
namespace {

TEST(WindowTileLayout, SizeDecidesCornersNameDotsBadgeAndIcon) {
    using In = WindowTileLayout::Input;
    struct Case {
        const char* what;
        In in;
        bool compact, name, dots, badge;
        double icon;
    };
    // A horizontal tile 200 long and 120 across, with a name, chrome, a badge of 3 and a wanted
    // icon of 32, large enough for everything to show.
    const In wide{200, 120, false, std::nullopt, true, true, true, 3, 32};
    // Changes a copy of wide, so that one row cannot affect another.
    auto with = [&](auto change) {
        In in = wide;
        change(in);
        return in;
    };
    // The icon is the shorter side less 8, at least 10, but no more than the wanted size: 43 gives
    // 35 and is capped at 32, 20 gives 12, 6 gives 10, and a wanted 8 stays 8.
    const Case cases[] = {
        {"room for everything", wide, false, true, true, true, 32},
        {"43 high in a horizontal strip is compact whatever its width",
         with([](In& i) { i.height = 43; }), true, false, false, false, 32},
        {"43 wide is compact too", with([](In& i) { i.width = 43; }), true, false, false, false, 32},
        {"a badge of one is no badge", with([](In& i) { i.badge = 1; }), false, true, true, false, 32},
        {"no chrome, no dots", with([](In& i) { i.showsChrome = false; }), false, true, false, true, 32},
        {"a name needs 76 across a horizontal strip", with([](In& i) { i.height = 75; }), false, false, true, true,
         32},
        {"and 58 along it", with([](In& i) { i.width = 57; }), false, false, true, true, 32},
        {"a segment 43 long leaves no room for the name even on a wide tile",
         with([](In& i) { i.segment = Segment{10, 53}; }), false, false, true, true, 32},
        {"a segment 44 long does", with([](In& i) { i.segment = Segment{10, 54}; }), false, true, true, true, 32},
        {"an empty name is not shown", with([](In& i) { i.hasName = false; }), false, false, true, true, 32},
        {"the caller may leave names out", with([](In& i) { i.wantsName = false; }), false, false, true, true, 32},
        {"vertical: 76 along, 58 across", In{58, 76, true, std::nullopt, true, true, true, 2, 32}, false, true, true,
         true, 32},
        {"vertical: 75 along is too short", In{120, 75, true, std::nullopt, true, true, true, 2, 32}, false, false,
         true, true, 32},
        {"vertical segment needs 60", In{120, 300, true, Segment{0, 59}, true, true, true, 2, 32}, false, false, true,
         true, 32},
        {"the icon shrinks with the tile, not below 10", In{20, 30, false, std::nullopt, false, true, false, {}, 32},
         true, false, false, false, 12},
        {"a tiny tile still gets a 10-point icon", In{6, 6, false, std::nullopt, false, true, false, {}, 32}, true,
         false, false, false, 10},
        {"a small icon size is kept", In{6, 6, false, std::nullopt, false, true, false, {}, 8}, true, false, false,
         false, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto out = WindowTileLayout::make(c.in);
        EXPECT_EQ(out.compact, c.compact);
        // The radius has no field in the table because it follows from compact alone.
        EXPECT_EQ(out.radius, c.compact ? 4 : 7);
        EXPECT_EQ(out.showsName, c.name);
        EXPECT_EQ(out.showsDots, c.dots);
        EXPECT_EQ(out.showsBadge, c.badge);
        EXPECT_EQ(out.iconSide, c.icon);
    }
}

TEST(WindowTileLayout, TheSegmentInsetsTheContentAlongTheAxis) {
    // On a tile 200 long the segment runs from 54 to 150, which leaves 54 before it and 200 - 150
    // = 50 after it.
    auto out = WindowTileLayout::make({200, 100, false, Segment{54, 150}, true, true, true, {}, 32});
    EXPECT_EQ(out.leadingInset, 54);
    EXPECT_EQ(out.trailingInset, 50);
    // A segment running past the tile's end leaves no negative inset.
    out = WindowTileLayout::make({100, 300, true, Segment{8, 320}, true, true, true, {}, 32});
    // The tile is vertical, so its length is the height: 300 - 320 = -20 is raised to 0 for the
    // trailing inset.
    EXPECT_EQ(out.leadingInset, 8);
    EXPECT_EQ(out.trailingInset, 0);
    out = WindowTileLayout::make({200, 100, false, std::nullopt, true, true, true, {}, 32});
    EXPECT_EQ(out.leadingInset, 0);
    EXPECT_EQ(out.trailingInset, 0);
}

TEST(WindowTile, IdentifierAndLabelCountWindowsAcrossColumns) {
    StripModel model;
    StripModel::Column first, second;
    first.windows = {{11, "a", "macwindow", "Safari", false}, {12, "b", "macwindow", "Notes", true}};
    second.windows = {{13, "c", "macwindow", "Mail %d %@", false}};
    // Window 13 is the first of its column but the third of the strip.
    model.columns = {first, second};
    EXPECT_EQ(windowTileIdentifier(13), "strip.window.13");
    EXPECT_EQ(windowTileLabel(model, model.columns[0].windows[1]), "Notes, window 2 of 3");
    // Outside text with placeholders stays as written.
    EXPECT_EQ(windowTileLabel(model, model.columns[1].windows[0]), "Mail %d %@, window 3 of 3");
    // A window the strip does not hold reads as the first.
    EXPECT_EQ(windowTileLabel(model, {99, "", "", "Ghost", false}), "Ghost, window 1 of 3");
    // Bidirectional overrides in a name cannot reorder the sentence.
    const std::string spoof = "evil\u202Eabc";
    // Searching backwards from position 0 tests just the start of the label. U+2068 opens an
    // isolate, which confines the U+202E in the name to the name; the plain names above come out
    // without one.
    EXPECT_EQ(windowTileLabel(model, {99, "", "", spoof, false}).rfind("\u2068", 0), 0u);
}

}  // namespace
}  // namespace korvix_app::strip
