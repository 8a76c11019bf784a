/*
 * Checks how a new window gets its place: the pure decisions on grid cells, padding, widths and
 * insertion index first, then the same decisions carried out in a world. The world tests share one
 * pattern: build a PlacementFixture, mostly from a piece of TOML, add windows with their facts,
 * run a frame, and read back columns, components, focus requests and the frame the window was
 * given. Facts and components set before the frame are its input, so the order matters. Tests
 * about a later window first settle the ones already there.
 */
#include "engine/ecs/intake/window_placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/ecs/tests/placement_fixture.h"

namespace korvix_engine::intake {
namespace {

using namespace testing;
using layout::StripColumn;
using model::Bounds;
using model::EngineFloated;
using model::Entity;
using model::Unmanaged;

// ---- Pure decisions -----------------------------------------------------------------

TEST(GridCell, SixNumbersDescribingACellInsideTheGrid) {
    const layout::Rect area{{0, 25}, {1500, 925}};  // 1500 x 900
    struct Case {
        const char* text;
        std::optional<layout::Rect> frame;
    };
    // The numbers are columns, rows, x, y, width and height in cells. For 3:2:1:0:2:1 a cell is
    // 1500 / 3 = 500 by 900 / 2 = 450, so the frame runs from x 500 to 1500 and from y 25 to 475.
    const std::vector<Case> cases = {
        {"3:2:1:0:2:1", layout::Rect{{500, 25}, {1500, 475}}},
        {"3:x:2:1:0:2:1", layout::Rect{{500, 25}, {1500, 475}}},  // the piece that is no number is dropped
        {"1:1:0:0:1:1", area},
        {"3:2:1:0:2", std::nullopt},      // five numbers
        {"3:2:1:0:2:1:1", std::nullopt},  // seven
        {"0:2:1:0:2:1", std::nullopt},    // no columns
        {"3:-2:1:0:2:1", std::nullopt},   // negative rows
        {"2:1:1:0:0:1", std::nullopt},    // zero wide
        {"2:1:1:0:2:1", std::nullopt},    // sticks out of the grid on the right
        {"2:2:0:2:1:1", std::nullopt},    // below the grid
        {"2:1:-1:0:1:1", std::nullopt},   // left of it
        {"2:1:inf:0:1:1", std::nullopt},  // not a finite number: dropped, five remain
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto cell = grid_cell_of(c.text);
        // Stops before the frame check, because a mismatch here leaves one side without a value to
        // dereference.
        ASSERT_EQ(cell.has_value(), c.frame.has_value()) << c.text;
        if (cell) {
            EXPECT_EQ(grid_cell_frame(*cell, area), *c.frame) << c.text;
        }
    }
}

TEST(GridCell, TheFirstEntryWithAUsableGridCounts) {
    // The middle entry has no grid at all, so the search has to pass both an unusable text and a
    // missing one. The third then gives x = 1 of 2 columns, a fraction of 0.5.
    std::vector<config::WindowParams> entries(3);
    entries[0].grid = "3:2:1:0:2";  // unusable
    entries[2].grid = "2:1:1:0:1:1";
    const auto cell = first_usable_grid_cell(entries);
    ASSERT_TRUE(cell);
    EXPECT_DOUBLE_EQ(cell->x, 0.5);
    EXPECT_FALSE(first_usable_grid_cell(std::vector<config::WindowParams>(2)));
}

TEST(PlacementDecisions, PaddingComplementAndEntryWidth) {
    EXPECT_EQ(clamp_padding(-5), 0);
    EXPECT_EQ(clamp_padding(80), 50);
    EXPECT_EQ(clamp_padding(12), 12);
    EXPECT_EQ(clamp_padding(std::nullopt), 0);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The complement is 1 less the focused ratio, 1 - 0.4 = 0.6. The two ratios close to 1, a
    // missing one, NaN and those not above zero give the full width instead of a sliver or a
    // senseless size.
    const std::vector<std::pair<std::optional<double>, double>> complements = {
        {0.4, 0.6}, {0.96, 1.0}, {0.95, 1.0}, {std::nullopt, 1.0}, {0.0, 1.0}, {-0.2, 1.0}, {nan, 1.0}};
    for (auto [focused, expected] : complements)
        EXPECT_DOUBLE_EQ(focused_complement(focused), expected) << focused.value_or(-1);

    // A plain ratio ignores the complement, 0.5 * 1600 = 800; the complement setting uses it, 0.6
    // * 1600 = 960.
    EXPECT_EQ(entry_width(config::InitialWindowWidth::of_ratio(0.5), 0.6, 1600), 800);
    EXPECT_EQ(entry_width(config::InitialWindowWidth::complement_focused(), 0.6, 1600), 960);
}

TEST(PlacementDecisions, InsertionIndex) {
    struct Case {
        std::optional<std::uint64_t> entry;
        std::optional<std::size_t> focused;
        std::size_t columns;
        std::optional<std::size_t> expected;  // none: append
    };
    const std::vector<Case> cases = {
        {std::nullopt, 1, 5, 2},             // focused in column 2 of 5: the new one is column 3
        {std::nullopt, 4, 5, std::nullopt},  // focused in the last column: appended
        {std::nullopt, std::nullopt, 5, std::nullopt},
        {0, 3, 5, 0},  // the entry's index wins
        {9, std::nullopt, 3, 9},  // past the end: the strip appends
    };
    for (const auto& c : cases) EXPECT_EQ(insertion_index(c.entry, c.focused, c.columns), c.expected);
}

// ---- apply_window_positions ------------------------------------------------------------

std::string windows_entry(const std::string& body) { return "[windows.entry]\ntitle = \".*\"\n" + body; }

// Whether a window can be resized is asked only when no entry decides whether
// it floats: each answer is a round trip to its application.
TEST(WindowPositions, FloatingDecisionAndEngineFloated) {
    struct Case {
        const char* entry_floating;  // the entry's `floating`, or "" for none
        const char* subrole;
        bool resizable;
        bool floats;
        bool engine_floated;
        bool asks_resizable;
    };
    // EngineFloated marks a window that floats without an entry saying so, which is why the rows
    // with an entry expect it false even where the window floats. A floating subrole settles the
    // matter by itself, so the third row expects no question about resizing.
    const std::vector<Case> cases = {
        {"", "AXStandardWindow", true, false, false, true},
        {"", "AXStandardWindow", false, true, true, true},
        {"", "AXFloatingWindow", true, true, true, false},
        {"floating = true\n", "AXStandardWindow", true, true, false, false},
        {"floating = true\n", "AXFloatingWindow", true, true, false, false},
        {"floating = false\n", "AXFloatingWindow", true, false, false, false},
        {"floating = false\n", "AXStandardWindow", false, false, false, false},
    };
    for (const auto& c : cases) {
        PlacementFixture f(windows_entry(c.entry_floating));
        auto [window, facts] = f.window(10, frame_of(100, 100, 600, 500));
        facts->subrole = c.subrole;
        facts->resizable = c.resizable;
        f.frame();
        const std::string label =
            std::string(c.entry_floating) + c.subrole + (c.resizable ? " resizable" : " fixed size");
        EXPECT_EQ(f.world().has<Unmanaged>(window), c.floats) << label;
        if (c.floats) {
            EXPECT_EQ(f.world().get<Unmanaged>(window)->reason, Unmanaged::Floating);
        }
        EXPECT_EQ(f.world().has<EngineFloated>(window), c.engine_floated) << label;
        EXPECT_EQ(f.world().get<model::LayoutStrip>(f.strip)->contains(window), !c.floats) << label;
        EXPECT_EQ(f.focused_ids().size(), c.floats ? 0u : 1u) << "a floating window is not focused here: " << label;
        EXPECT_EQ(facts->resizable_asks > 0, c.asks_resizable) << label;
    }
}

TEST(WindowPositions, AFloatingWindowLeavesTheStripItWasIn) {
    PlacementFixture f(windows_entry("floating = true\n"));
    auto [window, facts] = f.window(10, frame_of(100, 100, 600, 500));
    // Put in by hand before the frame, so that the empty strip at the end shows a removal and not
    // merely a window that was never added.
    f.world().get_mut<model::LayoutStrip>(f.strip)->append_window(window);
    f.frame();
    EXPECT_TRUE(f.columns().empty());
    EXPECT_TRUE(f.world().has<Unmanaged>(window));
}

// Runs one frame over the windows already there and forgets what it recorded.
void settle_placement(PlacementFixture& f) {
    f.frame();
    f.requeued.clear();
    f.focus_requests.clear();
}

TEST(WindowPositions, NewWindowsGoAfterTheFocusedColumnAtTheEntrysIndexOrAtTheEnd) {
    struct Case {
        const char* toml;
        std::size_t columns;
        std::optional<std::size_t> focused;
        std::size_t expected;
    };
    // With five columns and the focus in column 1 the new window lands at 2; focused in the last,
    // 4, it is appended at 5. An index of 9 on three columns also means the end, 3. The entries
    // match the title New, which the test gives to the fresh window.
    const std::vector<Case> cases = {
        {"[options]\n", 5, 1, 2},
        {"[options]\n", 5, 4, 5},
        {"[options]\n", 3, std::nullopt, 3},
        {"[windows.entry]\ntitle = \"New\"\nindex = 0\n", 3, 1, 0},
        {"[windows.entry]\ntitle = \"New\"\nindex = 9\n", 3, 1, 3},
    };
    for (const auto& c : cases) {
        PlacementFixture f(c.toml);
        std::vector<Entity> existing;
        for (std::size_t i = 0; i < c.columns; ++i) {
            existing.push_back(f.window(macos::WindowId(i + 1), frame_of(0, 25, 400, 900)).first);
            f.world().get_mut<model::LayoutStrip>(f.strip)->append_window(existing.back());
        }
        if (c.focused) f.world().insert(existing[*c.focused], model::FocusedMarker{});
        // The existing windows are new to the systems too; their frame has to pass first, or their
        // focus requests would be counted with the fresh window's.
        settle_placement(f);
        auto [fresh, facts] = f.window(50, frame_of(0, 25, 400, 900));
        facts->title = "New";
        f.frame();
        const auto heads = f.columns();
        ASSERT_EQ(heads.size(), c.columns + 1);
        // find gives the end when the window is missing, which is columns + 1 here and equals no
        // expected index.
        EXPECT_EQ(std::find(heads.begin(), heads.end(), fresh) - heads.begin(), std::ptrdiff_t(c.expected))
            << c.toml << " focused " << c.focused.value_or(99);
        EXPECT_EQ(f.focused_ids(), std::vector<macos::WindowId>{50}) << "the new window takes the focus";
    }
}

TEST(WindowPositions, DontFocusKeepsTheFocusWhereItWas) {
    PlacementFixture f(windows_entry("dont_focus = true\n"));
    auto [old, old_facts] = f.window(1, frame_of(0, 25, 400, 900));
    f.world().get_mut<model::LayoutStrip>(f.strip)->append_window(old);
    f.world().insert(old, model::FocusedMarker{});
    settle_placement(f);
    auto [fresh, facts] = f.window(2, frame_of(0, 25, 400, 900));
    f.frame();
    // The new window is not queued for focus; instead one request puts the old window back in
    // front, raised.
    EXPECT_TRUE(f.requeued.empty());
    ASSERT_EQ(f.focus_requests.size(), 1u);
    EXPECT_EQ(f.focus_requests[0].window, old);
    EXPECT_TRUE(f.focus_requests[0].raise);
    EXPECT_TRUE(f.world().get<model::LayoutStrip>(f.strip)->contains(fresh));

    // With no window focused there is nothing to return to, so no request of either kind is made.
    PlacementFixture nobody(windows_entry("dont_focus = true\n"));
    nobody.window(2, frame_of(0, 25, 400, 900));
    nobody.frame();
    EXPECT_TRUE(nobody.requeued.empty());
    EXPECT_TRUE(nobody.focus_requests.empty());
}

TEST(WindowPositions, StartUpAndMissingStripsLeaveWindowsOutsideTheStrips) {
    PlacementFixture starting;
    // While this resource is present, placement adds no columns and asks for no focus; the loose
    // window shows the first, the empty list the second.
    starting.world().insert_resource(model::Initializing{});
    auto [placed, placed_facts] = starting.window(1, frame_of(0, 25, 400, 900));
    starting.world().get_mut<model::LayoutStrip>(starting.strip)->append_window(placed);
    auto [loose, loose_facts] = starting.window(2, frame_of(0, 25, 400, 900));
    starting.frame();
    EXPECT_EQ(starting.columns(), std::vector<Entity>{placed}) << "start-up intake places windows itself";
    EXPECT_TRUE(starting.requeued.empty()) << "and nothing is focused while it runs";

    PlacementFixture inactive;
    // Placement looks for its strip by this marker. Without one the window gets no column, yet it
    // stays managed and still takes the focus.
    inactive.world().remove<model::ActiveWorkspaceMarker>(inactive.strip);
    auto [window, facts] = inactive.window(3, frame_of(0, 25, 400, 900));
    inactive.frame();
    EXPECT_TRUE(inactive.columns().empty());
    EXPECT_FALSE(inactive.world().has<Unmanaged>(window)) << "no strip is not a reason to float";
    EXPECT_EQ(inactive.focused_ids(), std::vector<macos::WindowId>{3});
}

TEST(WindowPositions, ATabbedWindowIsLeftToItsGroup) {
    PlacementFixture f(windows_entry("floating = true\n"));
    auto [a, a_facts] = f.window(1, frame_of(0, 25, 400, 900));
    auto [b, b_facts] = f.window(2, frame_of(0, 25, 400, 900));
    // Both windows share one column as tabs. The entry would float each of them on its own and
    // tear the group apart, so the unchanged column shows that group members are skipped.
    ASSERT_TRUE(f.world().get_mut<model::LayoutStrip>(f.strip)->replace_columns({StripColumn::tabs({a, b})}).ok());
    f.frame();
    EXPECT_EQ(f.world().get<model::LayoutStrip>(f.strip)->columns().size(), 1u);
    EXPECT_FALSE(f.world().has<Unmanaged>(a));
    EXPECT_FALSE(f.world().has<Unmanaged>(b));
    EXPECT_TRUE(f.requeued.empty());
}

// A window that opened while window management was paused is placed on the
// resume; minimised or hidden meanwhile, it waits until it shows again: no
// column, no focus, no new size for a window that is away.
TEST(WindowPositions, AWindowAwayByTheTimeItIsPlacedWaitsUntilItShows) {
    struct Case {
        const char* what;
        std::optional<std::uint8_t> reason;
        bool placed;
    };
    const std::vector<Case> cases = {
        {"showing", std::nullopt, true},
        {"minimised", Unmanaged::Minimized, false},
        {"its application hidden", Unmanaged::Hidden, false},
    };
    for (const auto& c : cases) {
        PlacementFixture f("[options]\nnew_window_width_ratio = 0.5\n");
        auto [window, facts] = f.window(1, frame_of(0, 25, 1500, 800));
        if (c.reason) f.world().insert(window, Unmanaged{*c.reason});
        f.frame();
        EXPECT_EQ(f.columns().size(), c.placed ? 1u : 0u) << c.what;
        EXPECT_EQ(f.focused_ids().size(), c.placed ? 1u : 0u) << c.what;
        // The width tells whether the defaults ran: 1500 is at least 90 % of 1600, so a shown
        // window is narrowed to 0.5 * 1600 = 800, and one that is away keeps 1500.
        EXPECT_EQ(layout::width_of(facts->frame), c.placed ? 800 : 1500) << c.what;
    }
}

// Wraps one saved window in the smallest session that can hold it: one workspace with one strip
// and a single-window column. Fields not set here keep their defaults.
formats::OndrikState saved_session_with(std::int32_t window_id, std::int32_t pid, std::string bundle) {
    formats::SavedWindow saved;
    saved.window_id = window_id;
    saved.pid = pid;
    saved.bundle_id = std::move(bundle);
    formats::SavedStrip strip;
    strip.columns.push_back(formats::SavedSingle{saved});
    formats::SavedWorkspace workspace;
    workspace.strips.push_back(strip);
    formats::OndrikState state;
    state.workspaces.push_back(workspace);
    return state;
}

TEST(WindowPositions, AWindowOfTheSavedSessionIsLeftToSessionRestore) {
    struct Case {
        const char* toml;
        std::int32_t saved_pid;
        const char* saved_bundle;
        bool left_alone;
    };
    // The window id matches in each row, so it does not suffice: process and bundle must agree as
    // well, and restoring must be enabled. Only then is the window left without a column or focus,
    // for the restore to place.
    const std::vector<Case> cases = {
        {"[options]\n", 100, "com.example.app", true},
        {"[options]\n", 101, "com.example.app", false},  // another process
        {"[options]\n", 100, "com.example.other", false},
        {"[restore]\nenabled = false\n", 100, "com.example.app", false},
    };
    for (const auto& c : cases) {
        PlacementFixture f(c.toml);
        f.world().insert_resource(saved_session_with(77, c.saved_pid, c.saved_bundle));
        auto [window, facts] = f.window(77, frame_of(0, 25, 400, 900));
        f.frame();
        EXPECT_EQ(f.columns().empty(), c.left_alone) << c.toml << c.saved_pid << c.saved_bundle;
        EXPECT_EQ(f.requeued.empty(), c.left_alone);
    }
}

// ---- apply_window_defaults ------------------------------------------------------------------

TEST(WindowDefaults, NewWindowWidthRatioNarrowsOnlyWideOrOversizedWindows) {
    struct Case {
        std::int32_t width, height, expected;
    };
    // Usable area 1600 x 975; 0.5 of it is 800.
    const std::vector<Case> cases = {
        {1500, 800, 800},  // at least 90 % of the usable width
        {1000, 800, 1000},
        {1000, 990, 800},  // taller than the usable area
        {700, 990, 700},   // never widened
    };
    // 1500 passes 0.9 * 1600 = 1440 and 990 is more than 975, so those two shrink to 800. 1000 by
    // 800 does neither and keeps its size; 700 is already below the target.
    for (const auto& c : cases) {
        PlacementFixture f("[options]\nnew_window_width_ratio = 0.5\n");
        auto [window, facts] = f.window(1, frame_of(0, 25, c.width, c.height));
        f.frame();
        EXPECT_EQ(layout::width_of(facts->frame), c.expected) << c.width << "x" << c.height;
        EXPECT_EQ(f.world().get<Bounds>(window)->width, c.expected);
        // For 1000 the ratio is 1000 / 1600 = 0.625: it is recorded even when the width was left
        // alone.
        EXPECT_DOUBLE_EQ(f.world().get<model::WidthRatio>(window)->ratio, c.expected / 1600.0)
            << "a ratio of the display's full width";
    }
}

TEST(WindowDefaults, EntryWidthsAndTheFocusedComplement) {
    struct Case {
        const char* width;
        std::optional<double> focused_ratio;
        std::int32_t expected;
    };
    // 0.25 * 1600 = 400, and beside a focused ratio of 0.4 there remains 0.6 * 1600 = 960. With
    // 0.96 or no focused window the complement is 1.0, the full 1600.
    const std::vector<Case> cases = {
        {"0.25", std::nullopt, 400},
        {"\"complement_focused\"", 0.4, 960},
        {"\"complement_focused\"", 0.96, 1600},
        {"\"complement_focused\"", std::nullopt, 1600},
    };
    for (const auto& c : cases) {
        PlacementFixture f(windows_entry(std::string("width = ") + c.width + "\n"));
        if (c.focused_ratio) {
            auto [focused, focused_facts] = f.window(9, frame_of(0, 25, 640, 900));
            f.world().insert(focused, model::FocusedMarker{}, model::WidthRatio{*c.focused_ratio});
            // The entry's title pattern also matches the focused window, whose own width would
            // otherwise be set by it.
            f.world().insert(focused, model::DisabledWindow{});  // keeps its ratio through the first frame
            settle_placement(f);
        }
        auto [window, facts] = f.window(1, frame_of(0, 25, 300, 500));
        f.frame();
        EXPECT_EQ(layout::width_of(facts->frame), c.expected) << c.width << " " << c.focused_ratio.value_or(-1);
        EXPECT_EQ(layout::height_of(facts->frame), 500) << "the height is kept";
        EXPECT_EQ(f.world().get<Bounds>(window)->width, c.expected);
    }
}

TEST(WindowDefaults, AFloatingWindowGoesToItsGridCellOnceStartUpIsOver) {
    for (bool starting : {false, true}) {
        PlacementFixture f(windows_entry("floating = true\ngrid = \"3:2:1:0:2:1\"\n"));
        // A display 925 high less 25 for the menu bar leaves 900; the cell, two of three columns
        // wide and half as high, is 1000 by 450 at x 500.
        f.world().get_mut<model::Display>(f.display)->bounds = frame_of(0, 0, 1500, 925);  // usable 1500 x 900
        // During start-up the entry's cell is ignored and the window keeps the frame it was
        // spawned with.
        if (starting) f.world().insert_resource(model::Initializing{});
        auto [window, facts] = f.window(1, frame_of(40, 60, 300, 200));
        f.frame();
        EXPECT_EQ(facts->frame, starting ? frame_of(40, 60, 300, 200) : frame_of(500, 25, 1000, 450)) << starting;
    }
}

TEST(WindowDefaults, WindowsOfDisabledDisplaysAreLeftAloneAndTheSpawnedFrameIsNotReadAgain) {
    PlacementFixture f("[options]\nnew_window_width_ratio = 0.5\n");
    auto [disabled, disabled_facts] = f.window(1, frame_of(0, 25, 1500, 800));
    // At 1500 this window would be narrowed to 800 like the other, so its kept width comes from
    // the marker alone.
    f.world().insert(disabled, model::DisabledWindow{});
    // A window that no longer answers: the frame it was spawned with, read a
    // moment ago, is what its width is worked out from.
    auto [unreadable, unreadable_facts] = f.window(2, frame_of(0, 25, 1500, 800));
    unreadable_facts->actual.reset();
    f.frame();
    EXPECT_EQ(layout::width_of(disabled_facts->frame), 1500);
    EXPECT_EQ(unreadable_facts->frame_reads, 0) << "the frame read at spawn is not read again";
    EXPECT_EQ(f.world().get<Bounds>(unreadable)->width, 800);
}

}  // namespace
}  // namespace korvix_engine::intake
