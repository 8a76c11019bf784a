// Focus, swap, size, view and stack commands on a hand-built strip.

#include <gtest/gtest.h>

#include "engine/commands/focus_commands.h"
#include "engine/commands/size_commands.h"
#include "engine/commands/stack_commands.h"
#include "engine/commands/view_commands.h"
#include "engine/commands/tests/command_fixture.h"

namespace korvix_engine::commands::testing {
namespace {

// North hands over when the other display lies above the active one, south when it lies below.
// With the active top at 0, a top of -1000 is above and 1000 is below. West and east stay within
// the strip wherever the other display stands.
TEST(FocusCommands, HandOverToTheDisplayAboveOrBelowOnlyVertically) {
    struct Case {
        Direction direction;
        std::int32_t other_top;  // the second display's top; the active one's is 0
        bool hands_over;
    };
    const Case cases[] = {
        {Direction::north(), -1000, true}, {Direction::north(), 1000, false}, {Direction::south(), 1000, true},
        {Direction::south(), -1000, false}, {Direction::west(), -1000, false}, {Direction::east(), 1000, false},
    };
    for (const Case& c : cases) {
        model::Display active{1, {{0, 0}, {1000, 1000}}, 25, std::nullopt, 0};
        model::Display other{2, {{0, c.other_top}, {1000, c.other_top + 1000}}, 25, std::nullopt, 0};
        EXPECT_EQ(hands_over_to_other_display(c.direction, active, other), c.hands_over)
            << types::to_debug_string(c.direction) << " " << c.other_top;
    }
}

// The two windows stand side by side in one row, so south finds nothing below in the strip. The
// handler then writes a mouse command into the queue instead of moving the focus itself.
TEST(FocusCommands, FocusSouthWithoutARowBelowMovesThePointerToTheDisplayBelow) {
    CommandFixture f(2);
    f.ModelBuilder::display(2, {{0, 1000}, {1000, 2000}}, false, 0);
    perform<FocusCommand>(f, Command::Window{Operation::Focus{Direction::south()}});
    std::vector<Command> written;
    // The queue is walked by id, so it shows everything still held. The perform helper empties it
    // before sending, so written[0] is the focus command just sent and written[1] is the one the
    // handler added.
    const auto& queue = *f.world().resource<ecs::Messages<platform::Event>>();
    for (auto id = queue.begin_id(); id < queue.end_id(); ++id)
        if (auto* c = queue.at(id).get_if<platform::events::Command>()) written.push_back(c->command);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[1], Command(Command::Mouse{types::MouseOperation::ToNextDisplay}));

    // The second half covers the end of the strip: the first east moves to windows[1], the second
    // finds no further column, and the focus stays there.
    CommandFixture g(2);
    perform<FocusCommand>(g, Command::Window{Operation::Focus{Direction::east()}});
    perform<FocusCommand>(g, Command::Window{Operation::Focus{Direction::east()}});
    EXPECT_TRUE(g.world().has<model::FocusedMarker>(g.windows[1]));
}

// Neither floating window is in a strip, so west has to be judged by frames: the window at x 300
// lies left of the one at x 600, at the same height. A column number makes no sense among floating
// windows and is therefore looked up in the strip.
TEST(FocusCommands, AFloatingWindowMovesSpatiallyExceptForAColumnNumber) {
    CommandFixture f(3);
    auto [floating, facts] = f.window(f.app, 99, {{600, 400}, {700, 500}});
    f.world().insert(floating, model::Unmanaged{model::Unmanaged::Floating});
    auto [left, left_facts] = f.window(f.app, 98, {{300, 400}, {400, 500}});
    f.world().insert(left, model::Unmanaged{model::Unmanaged::Floating});
    // Both ids are listed in Space 7, the Space of the fixture's strip.
    f.window_manager->spaces[7] = {99, 98};
    f.focus(floating);
    perform<FocusCommand>(f, Command::Window{Operation::Focus{Direction::west()}});
    EXPECT_TRUE(f.world().has<model::VerifyFocus>(left));
    EXPECT_FALSE(f.world().has<model::ReshuffleAroundMarker>(left)) << "no strip scrolls";

    // The focus goes back to the floating window, so the numbered move also starts outside the
    // strip. The number counts from zero: nth(2) is the third column.
    f.focus(floating);
    perform<FocusCommand>(f, Command::Window{Operation::Focus{Direction::nth(2)}});
    EXPECT_TRUE(f.world().has<model::ReshuffleAroundMarker>(f.windows[2]));
}

// From a full-screen Space, focus west returns to the last column of the strip
// the window came from; when that strip entity is gone (its display came back
// with new strips), to the first strip of the Space it was on.
TEST(FocusCommands, WestFromAFullScreenSpaceReturnsToTheStripOfItsSpace) {
    for (const bool origin_alive : {true, false}) {
        SCOPED_TRACE(origin_alive ? "the strip it came from" : "a new strip of its Space");
        CommandFixture f(3);
        const Entity full_screen = f.window(f.app, 50, {{0, 0}, {1000, 1000}}).first;
        Entity origin = f.strip;
        // Spawning and despawning a strip yields an entity that no longer exists. The real strip
        // of Space 7 is still there, so the Space id in the marker below is the only way back to
        // it.
        if (!origin_alive) {
            origin = f.world().spawn(layout::LayoutStrip::for_space(9, 0));
            f.world().despawn(origin);
        }
        // Handlers wait until exactly one strip is active, so the old strip gives up the marker
        // before the full-screen strip is made active.
        f.world().remove<model::ActiveWorkspaceMarker>(f.strip);
        const Entity fs_strip = f.ModelBuilder::strip(f.display, 8, 0, {StripColumn::single(full_screen)}, true);
        f.world().insert(fs_strip, model::NativeFullscreenMarker{origin, 7, 1});
        f.focus(full_screen);
        perform<FocusCommand>(f, Command::Window{Operation::Focus{Direction::west()}});
        EXPECT_TRUE(f.world().has<model::VerifyFocus>(f.windows[2]));
    }
}

// Each block builds its own fixture, since a swap rearranges the strip. They cover a column, a row
// within a stack, a swap with no row left in its direction, and a slot of a fixed layout.
TEST(SwapCommands, CarryTheColumnOrTheStackRowOrTheSlot) {
    {
        CommandFixture f(5);
        f.focus(f.windows[3]);
        // The column is taken out and put in at the front, not exchanged with the first one.
        // Windows 0 1 2 3 4 become 3 0 1 2 4; an exchange would give 3 1 2 0 4.
        perform<SwapCommand>(f, Command::Window{Operation::Swap{Direction::first()}});
        const auto& w = f.windows;
        EXPECT_EQ(f.column_windows(), (std::vector<std::vector<Entity>>{{w[3]}, {w[0]}, {w[1]}, {w[2]}, {w[4]}}));
        EXPECT_TRUE(f.world().has<model::EnsureVisibleMarker>(w[3]));
    }
    {
        CommandFixture f(3);
        const auto& w = f.windows;
        // One column with two rows: w[0] above, and a tab group of w[1] and w[2] below. Since
        // column_windows lists a column's windows from top to bottom, moving the group up gives
        // w[1], w[2], w[0].
        ASSERT_TRUE(f.world()
                        .get_mut<layout::LayoutStrip>(f.strip)
                        ->replace_columns({StripColumn::stack({StackEntry::single(w[0]), StackEntry::tabs({w[1], w[2]})})})
                        .ok());
        f.focus(w[1]);
        perform<SwapCommand>(f, Command::Window{Operation::Swap{Direction::north()}});
        EXPECT_EQ(f.column_windows(), (std::vector<std::vector<Entity>>{{w[1], w[2], w[0]}})) << "the tab group moves whole";
    }
    {
        CommandFixture f(1);
        // The second display ends where the active one begins, at y 0. A lone window has no row
        // above it, so swapping north turns into sending the window to that display.
        f.ModelBuilder::display(2, {{0, -1000}, {1000, 0}}, false, 0);
        perform<SwapCommand>(f, Command::Window{Operation::Swap{Direction::north()}});
        const auto& queue = *f.world().resource<ecs::Messages<platform::Event>>();
        // The handler writes after the command that perform sent, so its own command is the last
        // one in the queue.
        const auto* sent = queue.at(queue.end_id() - 1).get_if<platform::events::Command>();
        ASSERT_NE(sent, nullptr);
        EXPECT_EQ(sent->command, Command(Command::Window{Operation::ToNextDisplay{types::FollowMode::Follow}}));
    }
    {
        CommandFixture f(3);
        const auto& w = f.windows;
        auto strip = f.world().get_mut<layout::LayoutStrip>(f.strip);
        strip->layout_mode = core::LayoutMode::Grid;
        layout::FixedState fixed;
        // The second slot shows w[2], which is not its first window. The swap has to carry the
        // selection along with the slot's windows; otherwise selected[i] could name a window that
        // slots[i] does not hold.
        fixed.slots = {{w[0]}, {w[1], w[2]}};
        fixed.selected = {w[0], w[2]};
        fixed.rects = {{{0, 0}, {500, 1000}}, {{500, 0}, {1000, 1000}}};
        strip->fixed = fixed;
        perform<SwapCommand>(f, Command::Window{Operation::Swap{Direction::east()}});
        const auto& after = *f.layout_strip().fixed;
        EXPECT_EQ(after.slots, (std::vector<std::vector<Entity>>{{w[1], w[2]}, {w[0]}}));
        EXPECT_EQ(after.selected, (std::vector<Entity>{w[2], w[0]}));
    }
}

// These functions need no world, so their limits are checked directly with numbers. The handler
// tests that follow rely on the same rules.
TEST(SizeCommands, PureRulesAsTables) {
    // Centred and clamped origins: (centre, extent, low, high) -> origin.
    EXPECT_EQ(centred_origin(500, 200, 0, 1000), 400);
    // Half of 200 to the left of 50 is -50, which is raised to the low edge, 0. For the centre 950
    // the origin would be 850, which is lowered to 1000 - 200 = 800 so that the far edge stays
    // inside.
    EXPECT_EQ(centred_origin(50, 200, 0, 1000), 0);
    EXPECT_EQ(centred_origin(950, 200, 0, 1000), 800);
    // With an extent of 1400 the last origin that fits, 1000 - 1400 = -400, lies below the low
    // edge, so the allowed range becomes -400 to 0. The wish 500 - 700 = -200 falls inside it and
    // stands; the next two, 200 and -600, are cut to 0 and -400.
    EXPECT_EQ(centred_origin(500, 1400, 0, 1000), -200) << "wider than the area: the bounds trade places";
    EXPECT_EQ(centred_origin(900, 1400, 0, 1000), 0);
    EXPECT_EQ(centred_origin(100, 1400, 0, 1000), -400);
    // Wider than the area with a display beyond an end: it hangs over the other end only.
    EXPECT_EQ(centred_origin(500, 1400, 0, 1000, {true, false}), 0);
    // A display beyond the high end pins the far edge at 1000, which gives 1000 - 1400 = -400.
    // With a display at both ends no choice avoids hanging over one, and the low edge is the one
    // kept.
    EXPECT_EQ(centred_origin(500, 1400, 0, 1000, {false, true}), -400);
    EXPECT_EQ(centred_origin(500, 1400, 0, 1000, {true, true}), 0);
    EXPECT_EQ(centred_origin(500, 200, 0, 1000, {true, true}), 400) << "inside the area: centred as ever";

    // Displays beside one of 1728 x 1117 at the origin, by where they stand.
    const layout::Rect main{{0, 0}, {1728, 1117}};
    // Another display counts as beside this one on an axis when the two also share a stretch of
    // the other axis. The one that is left and wholly above touches only at the corner, so it
    // counts on neither axis, and the display itself must not count either.
    const struct {
        const char* where;
        layout::Rect other;
        DisplaysBeside x, y;
    } beside[] = {
        {"left", {{-1440, 0}, {0, 900}}, {true, false}, {false, false}},
        {"right", {{1728, 200}, {3648, 1280}}, {false, true}, {false, false}},
        {"above", {{0, -1080}, {1920, 0}}, {false, false}, {true, false}},
        {"below", {{200, 1117}, {1480, 1917}}, {false, false}, {false, true}},
        {"left, wholly above", {{-1440, -900}, {0, 0}}, {false, false}, {false, false}},
        {"itself", main, {false, false}, {false, false}},
    };
    for (const auto& c : beside) {
        const layout::Rect displays[] = {main, c.other};
        const auto [x, y] = displays_beside(main, displays);
        EXPECT_TRUE(x.low == c.x.low && x.high == c.x.high && y.low == c.y.low && y.high == c.y.high) << c.where;
    }

    // The first number is the height wanted for one row, the second the total for both. Each row
    // keeps at least 200: 500 of 400 is cut to 200, and 100 of 600 is raised to 200, leaving 400
    // for the other. A total of 399 cannot hold two rows, so there is no answer.
    EXPECT_EQ(shared_row_heights(500, 400), (RowHeights{200, 200}));
    EXPECT_EQ(shared_row_heights(100, 600), (RowHeights{200, 400}));
    EXPECT_EQ(shared_row_heights(500, 399), std::nullopt);

    // A window half the display wide goes back to half; one at 0.96 to the configured ratio or 0.667.
    EXPECT_DOUBLE_EQ(full_width_restore_ratio(0.5, 1000, 1000, std::nullopt), 0.5);
    // The stored ratio belongs to the display's width but the result to the usable width: 0.5 of
    // 1000 is 500, and 500 of 800 is 0.625.
    EXPECT_DOUBLE_EQ(full_width_restore_ratio(0.5, 1000, 800, std::nullopt), 0.625);
    EXPECT_DOUBLE_EQ(full_width_restore_ratio(0.96, 1000, 1000, std::nullopt), 0.667);
    EXPECT_DOUBLE_EQ(full_width_restore_ratio(0.96, 1000, 1000, 0.4), 0.4);
    // 300 over 1 is far beyond full width, so the result falls back to 0.667, as it does for 0.96.
    EXPECT_DOUBLE_EQ(full_width_restore_ratio(0.3, 1000, 1, std::nullopt), 0.667) << "a tiny usable width divides by 1";
}

// The stack checks two things at once: the new width applies to both of its rows, while each row
// keeps its own height. The single column beside it must stay untouched.
TEST(SizeCommands, ResizeKeepsTheCentreAndWidensTheWholeStack) {
    CommandFixture f(3);
    const auto& w = f.windows;
    ASSERT_TRUE(f.world()
                    .get_mut<layout::LayoutStrip>(f.strip)
                    ->replace_columns({StripColumn::single(w[0]),
                                       StripColumn::stack({StackEntry::single(w[1]), StackEntry::single(w[2])})})
                    .ok());
    // The focused row spans x 450 to 950, so its centre is at 700. Centring a width of 667 there
    // would put its right edge past 1000, which is what forces the clamp.
    f.world().insert(w[1], model::Position{450, 0}, model::Bounds{500, 500});
    f.world().insert(w[2], model::Position{450, 500}, model::Bounds{500, 500});
    f.focus(w[1]);
    perform<ResizeCommand>(f, Command::Window{Operation::Resize{types::ResizeDirection::Grow}});
    // 0.5 grows to 0.66667 of 1000: 667 wide, centred on 700, clamped to the right edge.
    EXPECT_EQ(*f.get<model::ResizeMarker>(w[1]), (model::ResizeMarker{667, 500}));
    // The y value is the row's vertical centre, 250, less half its height of 500, so the row does
    // not move vertically.
    EXPECT_EQ(*f.get<model::RepositionMarker>(w[1]), (model::RepositionMarker{333, 250 - 250}));
    EXPECT_EQ(*f.get<model::ResizeMarker>(w[2]), (model::ResizeMarker{667, 500}));
    EXPECT_FALSE(f.world().has<model::ResizeMarker>(w[0]));
}

TEST(SizeCommands, AnUnusableRatioChangesNothingNotEvenTheFullWidthState) {
    for (double ratio : {0.0, -0.5, std::nan(""), 0.5}) {
        CommandFixture f(1);
        f.world().insert(f.windows[0], model::FullWidthMarker{0.5});
        perform<ResizeCommand>(f, Command::Window{Operation::SetWidth{ratio}});
        const bool usable = ratio == 0.5;
        EXPECT_EQ(f.world().has<model::FullWidthMarker>(f.windows[0]), !usable) << ratio;
        EXPECT_EQ(f.world().has<model::ResizeMarker>(f.windows[0]), usable) << ratio;
    }
}

// A Mac keeps a window no taller than its display: a height above the usable
// one would only be cut short, after the strip had scrolled the window's top
// out of view to show a bottom edge it never got.
TEST(SizeCommands, AVerticalStripKeepsOnlyAPreferredHeightNoTallerThanTheDisplay) {
    // On a vertical strip the width commands act on the height, as a share of 1000. A quarter
    // gives 250, one and a half is cut from 1500 to 1000, and growing a window that is already
    // 1000 tall leaves it there.
    struct Case {
        const char* name;
        Command command;
        std::int32_t height;
    };
    const Case cases[] = {
        {"a quarter", Command::Window{Operation::SetWidth{0.25}}, 250},
        {"one and a half", Command::Window{Operation::SetWidth{1.5}}, 1000},
        {"grown from the full height", Command::Window{Operation::Resize{types::ResizeDirection::Grow}}, 1000},
    };
    for (const Case& c : cases) {
        CommandFixture f(1);
        f.world().get_mut<layout::LayoutStrip>(f.strip)->axis = core::LayoutAxis::Vertical;
        // The preferred width of 300 and the flag must come through unchanged, so the handler may
        // replace only the height.
        f.world().insert(f.windows[0], model::PreferredDimensions{300, 0, true});
        perform<ResizeCommand>(f, c.command);
        EXPECT_EQ(*f.get<model::PreferredDimensions>(f.windows[0]), (model::PreferredDimensions{300, c.height, true}))
            << c.name;
        // The new height is recorded as a preference; the handler itself asks for no resize.
        EXPECT_FALSE(f.world().has<model::ResizeMarker>(f.windows[0])) << c.name;
    }
}

// Both rows are set in one go so that their sum stays the column's height. In the first case the
// top row has 300 of 400 and is told to grow, yet it ends at 200, because the lower row needs at
// least 200. In the second case 250 + 149 = 399 is too little for two rows and nothing changes.
TEST(SizeCommands, VerticalResizeSharesTheRowsOfAStack) {
    struct Case {
        std::int32_t top, bottom;
        std::optional<std::pair<std::int32_t, std::int32_t>> heights;
    };
    const Case cases[] = {{300, 100, std::pair{200, 200}}, {250, 149, std::nullopt}};
    for (const Case& c : cases) {
        CommandFixture f(2);
        const auto& w = f.windows;
        ASSERT_TRUE(f.world()
                        .get_mut<layout::LayoutStrip>(f.strip)
                        ->replace_columns({StripColumn::stack({StackEntry::single(w[0]), StackEntry::single(w[1])})})
                        .ok());
        f.world().insert(w[0], model::Bounds{100, c.top});
        f.world().insert(w[1], model::Bounds{100, c.bottom});
        perform<ResizeVerticalCommand>(f, Command::Window{Operation::ResizeVertical{types::ResizeDirection::Grow}});
        // When the heights cannot be shared, the row keeps its old height and gets no resize
        // request.
        if (!c.heights) {
            EXPECT_FALSE(f.world().has<model::ResizeMarker>(w[0]));
            continue;
        }
        EXPECT_EQ(f.get<model::ResizeMarker>(w[0])->height, c.heights->first);
        EXPECT_EQ(f.get<model::ResizeMarker>(w[1])->height, c.heights->second);
    }
}

// The marker does two jobs: it says that the window is full width, and it holds the ratio to go
// back to. Toggling twice must therefore end at the stored width, not at one measured while the
// window was wide.
TEST(SizeCommands, FullWidthTogglesAndRestoresAndBalanceForgetsIt) {
    CommandFixture f(2);
    const Entity w = f.windows[0];
    // The window's real width is 100, a ratio of 0.1. Setting 0.3 shows that the toggle saves the
    // window's WidthRatio and not its measured width; 0.3 of 1000 later gives back 300.
    f.world().insert(w, model::WidthRatio{0.3});
    perform<FullWidthCommand>(f, Command::Window{Operation::FullWidth{}});
    EXPECT_EQ(*f.get<model::FullWidthMarker>(w), (model::FullWidthMarker{0.3}));
    EXPECT_EQ(*f.get<model::ResizeMarker>(w), (model::ResizeMarker{1000, 1000}));
    perform<FullWidthCommand>(f, Command::Window{Operation::FullWidth{}});
    EXPECT_FALSE(f.world().has<model::FullWidthMarker>(w));
    EXPECT_EQ(*f.get<model::ResizeMarker>(w), (model::ResizeMarker{300, 1000}));

    // The window is made full width again so that balancing starts from that state. The other
    // column gets the same 1000, and the marker goes, since full width is no longer a temporary
    // state of one window.
    perform<FullWidthCommand>(f, Command::Window{Operation::FullWidth{}});
    perform<BalanceCommand>(f, Command::Window{Operation::Balance{}});
    EXPECT_FALSE(f.world().has<model::FullWidthMarker>(w)) << "the next toggle makes it full width again";
    EXPECT_EQ(f.get<model::ResizeMarker>(f.windows[1])->width, 1000);
}

// A tiled window is centred by moving its strip, which keeps the columns in their places next to
// each other. A window that no strip holds is moved by itself.
TEST(ViewCommands, CentreScrollsATiledWindowAndMovesAFloatingOne) {
    CommandFixture f(3);
    perform<CenterCommand>(f, Command::Window{Operation::Center{}});
    // The window at x 0, 100 wide, goes to 450: the strip moves 450.
    EXPECT_EQ(*f.get<model::RepositionMarker>(f.strip), (model::RepositionMarker{450, 0}));
    EXPECT_FALSE(f.world().has<model::RepositionMarker>(f.windows[0]));
    // The pointer goes to where the window's centre will be after the scroll, 450 + 50 = 500, not
    // to where the window is now.
    EXPECT_EQ(f.window_manager->warps.back(), std::pair(500, 500));

    auto [floating, facts] = f.window(f.app, 99, {{0, 100}, {200, 300}});
    // The command target picks the new window although windows[0] still has the focus. It is 200
    // wide, so its origin becomes 500 - 100 = 400, and its y of 100 is kept.
    f.world().resource_mut<model::CommandTarget>()->window = floating;
    perform<CenterCommand>(f, Command::Window{Operation::Center{}});
    EXPECT_EQ(*f.get<model::RepositionMarker>(floating), (model::RepositionMarker{400, 100}));
    EXPECT_EQ(f.window_manager->warps.size(), 2u);
}

// Snapping moves a window just far enough to be whole inside the area, so one that already fits
// stays put. An origin of 900 with a width of 200 would end at 1100 and goes back to 800.
TEST(ViewCommands, SnapScrollsTheLeastAndEqualizeSharesTheHeight) {
    EXPECT_EQ(snapped_origin(100, 200, 0, 1000), 100);
    EXPECT_EQ(snapped_origin(-50, 200, 0, 1000), 0);
    EXPECT_EQ(snapped_origin(900, 200, 0, 1000), 800);
    // A width of 2000 cannot fit. Its low edge is brought to 0, where centring would have accepted
    // an origin of -50.
    EXPECT_EQ(snapped_origin(-50, 2000, 0, 1000), 0);

    CommandFixture f(3);
    perform<SnapCommand>(f, Command::Window{Operation::Snap{}});
    EXPECT_FALSE(f.world().has<model::RepositionMarker>(f.strip)) << "already whole on screen";
    // With 60 points beyond the left edge, the strip has to move 60 to the right. Only the
    // position changes; the width is still 100.
    f.world().insert(f.windows[0], model::Position{-60, 0});
    perform<SnapCommand>(f, Command::Window{Operation::Snap{}});
    EXPECT_EQ(*f.get<model::RepositionMarker>(f.strip), (model::RepositionMarker{60, 0}));

    const auto& w = f.windows;
    ASSERT_TRUE(f.world()
                    .get_mut<layout::LayoutStrip>(f.strip)
                    ->replace_columns({StripColumn::stack(
                        {StackEntry::single(w[0]), StackEntry::single(w[1]), StackEntry::single(w[2])})})
                    .ok());
    // Three rows share 1000 in whole points, 333 each, and the last point goes to no row. The
    // width of 100 stays as it was.
    perform<EqualizeCommand>(f, Command::Window{Operation::Equalize{}});
    for (Entity window : w) EXPECT_EQ(*f.get<model::ResizeMarker>(window), (model::ResizeMarker{100, 333}));
}

// A window joins the column on its left, or the one on its right when it is in the first column,
// and becomes the last row there. When stacking is impossible, the columns stay as they were and a
// notice gives the reason.
TEST(StackCommands, StackOrPostWhyNot) {
    struct Case {
        const char* what;
        int windows;
        int focused;
        bool full_screen;
        std::int32_t display_height;
        std::optional<std::string_view> notice;
        std::vector<std::vector<int>> columns;  // indexes into the windows, after
    };
    const Case cases[] = {
        {"first column into its right neighbour", 2, 0, false, 1000, std::nullopt, {{1, 0}}},
        {"into the left neighbour", 3, 2, false, 1000, std::nullopt, {{0}, {1, 2}}},
        {"a lone window", 1, 0, false, 1000, "nothing-to-stack", {{0}}},
        {"a full-screen window", 1, 0, true, 1000, "nothing-to-stack", {{0}}},
        {"a column of 399 points holds one row", 2, 1, false, 399, "column-full", {{0}, {1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommandFixture f(c.windows);
        // The height is changed on the display because it limits the rows of a column. Two rows
        // need 200 each, so 399 leaves room for only one, and the neighbour counts as full.
        f.world().get_mut<model::Display>(f.display)->bounds.max.y = c.display_height;
        if (c.full_screen) {
            // The lone column is replaced by a full-screen one, which refuses to be stacked with
            // the same notice as a lone window.
            ASSERT_TRUE(f.world()
                            .get_mut<layout::LayoutStrip>(f.strip)
                            ->replace_columns({StripColumn::fullscren(f.windows[0])})
                            .ok());
        }
        f.focus(f.windows[c.focused]);
        perform<StackCommand>(f, Command::Window{Operation::Stack{true}});
        EXPECT_EQ(f.notice(), c.notice);
        // The table names windows by index because their entities exist only once the fixture is
        // built; here the indexes are turned into entities.
        std::vector<std::vector<Entity>> expected;
        for (const auto& column : c.columns) {
            expected.emplace_back();
            for (int i : column) expected.back().push_back(f.windows[i]);
        }
        EXPECT_EQ(f.column_windows(), expected);
    }
}

// Tabs need a column with more than one row, so the first press posts a notice and flashes
// nothing. Once the windows are stacked, each press turns the tabs over and flashes the new state.
TEST(StackCommands, TabsNeedAStackAndFlashTheirState) {
    CommandFixture f(2);
    // The same handler is used for every press in this test, and it has already consumed the
    // refused one, so that press is not performed again after the stacking.
    CommandHandler<ToggleTabsCommand> tabs;
    f.send(Operation::ToggleTabbedDisplay{});
    tabs(f.world());
    EXPECT_EQ(f.notice(), "stack-first");
    EXPECT_TRUE(ecs::Query<model::FlashMessage>(f.world()).is_empty());

    perform<StackCommand>(f, Command::Window{Operation::Stack{true}});
    std::vector<std::string> flashes;
    for (int i = 0; i < 2; ++i) {
        f.send(Operation::ToggleTabbedDisplay{});
        tabs(f.world());
    }
    for (const auto& message : ecs::Query<model::FlashMessage>(f.world())) flashes.push_back(message.text);
    EXPECT_EQ(flashes, (std::vector<std::string>{"Tabs on", "Tabs off"}));
    // The count still stands at one, from the refused press: neither stacking nor toggling posted
    // a notice.
    EXPECT_EQ(f.world().resource<model::Notices>()->count, 1u);

    // A floating window belongs to no column, so there is nothing to explain to the user and the
    // count must not rise.
    auto [floating, facts] = f.window(f.app, 99, {{0, 0}, {10, 10}});
    f.world().insert(floating, model::Unmanaged{model::Unmanaged::Floating});
    f.focus(floating);
    perform<StackCommand>(f, Command::Window{Operation::Stack{true}});
    EXPECT_EQ(f.world().resource<model::Notices>()->count, 1u) << "a floating window is left alone silently";
}

}  // namespace
}  // namespace korvix_engine::commands::testing
