// The panel's header, Layout section, blocked state, banner area, row look,
// height and placement.

#include "app/core/menu_panel/panel_sections.h"
#include "app/core/menu_panel/tests/panel_fixture.h"

namespace korvix_app::menu_panel::testing {
namespace {

using engine_link::testing::display;
using engine_link::testing::running;
using engine_link::testing::window;
using Header = PanelFixture;
using Layout = PanelFixture;
using Blocked = PanelFixture;
using Banner = PanelFixture;
using settings::LayoutAxis;

// Finds no screen for whatever id it is given, which forces the section to fall back on the name
// the engine gave the display.
std::optional<std::string> noScreen(std::int64_t) { return std::nullopt; }

// A running state with two windows whose display list is replaced by the one given; the list is
// moved in, so callers pass a temporary or a copy.
engine_link::EngineState onDisplays(std::vector<engine_link::EngineState::Display> displays) {
    auto state = running({window(1, "Mail", "com.mail", true), window(2)});
    state.displays = std::move(displays);
    return state;
}

// The situations are permission missing, permission given but management off, and management
// running. A header is a value computed from the store at one moment, so it has to be made again
// after each change.
TEST_F(Header, SwitchAndMarkFollowTheThreeSituations) {
    trusted = false;
    makeStore();
    auto header = PanelHeader::make(*store);
    EXPECT_FALSE(header.showsSwitch) << "blocked: no switch";
    EXPECT_EQ(header.markOpacity, 1) << "and the mark at full strength";
    EXPECT_EQ(header.statusLine, "Allow Korvix to arrange your windows");

    trusted = true;
    makeStore();
    header = PanelHeader::make(*store);
    EXPECT_TRUE(header.showsSwitch);
    EXPECT_FALSE(header.switchOn);
    // The mark is dimmed only when the switch is shown and off; the blocked state above keeps it
    // at 1 although nothing runs there either.
    EXPECT_EQ(header.markOpacity, 0.55);
    EXPECT_EQ(header.switchLabel, "Turn On");
    EXPECT_EQ(header.switchHelp, "Turn On");

    launchRunning();
    header = PanelHeader::make(*store);
    EXPECT_TRUE(header.switchOn);
    EXPECT_EQ(header.markOpacity, 1);
    EXPECT_EQ(header.switchLabel, "Pause");
    EXPECT_EQ(header.switchHelp, "Stop arranging and put your windows back where they were.");
    EXPECT_TRUE(header.switchEnabled);
    EXPECT_EQ(header.statusLine, store->statusLine());
}

// The active display is the one flagged by the engine, and the pickers edit that display and its
// current Space. The last argument of display() is that Space's id, so flagging display 2 yields 2
// and 7, not the 5 of display 1.
TEST_F(Layout, NamesTheActiveDisplayAndEditsItsScope) {
    launchRunning(onDisplays({display(1, std::nullopt, 5), display(2, true, 7)}));
    auto section = LayoutSection::make(*store, false, [](std::int64_t id) -> std::optional<std::string> {
        if (id == 2) return "Studio Display";
        return std::nullopt;
    });
    ASSERT_TRUE(section.activeDisplay);
    EXPECT_EQ(section.activeDisplay->id, 2);
    EXPECT_EQ(section.displayName, "Studio Display");
    EXPECT_EQ(section.pickerDisplay, 2);
    EXPECT_EQ(section.pickerSpace, 7);

    // No display flagged: the first; no screen for it: its engine name.
    store->apply(onDisplays({display(1, std::nullopt, 5), display(2)}));
    section = LayoutSection::make(*store, false, noScreen);
    EXPECT_EQ(section.activeDisplay->id, 1);
    EXPECT_EQ(section.displayName, "Display");

    // A display given without a Space still becomes the active one, but there is then no Space for
    // the picker to edit.
    store->apply(onDisplays({display(1, true)}));
    section = LayoutSection::make(*store, false, noScreen);
    EXPECT_EQ(section.displayName, std::nullopt) << "one display: the heading says only Layout";
    EXPECT_EQ(section.pickerSpace, std::nullopt);

    // The store was last handed a display, yet once management is paused the section drops
    // everything tied to one, so leftover engine state cannot steer the pickers.
    run(store->pauseAndRestore());
    section = LayoutSection::make(*store, false, noScreen);
    EXPECT_FALSE(section.activeDisplay) << "not running: the default layout";
    EXPECT_FALSE(section.pickerDisplay);
    EXPECT_FALSE(section.workspaces);
    EXPECT_FALSE(section.tipKeys);
}

// The axis comes from the narrowest entry that matches: the Space's, then the display's, then the
// global one. Display entries are keyed by display id, as in "2", and Space entries by display and
// Space id, as in "2:7".
TEST_F(Layout, TheOrientationRowShowsAndEditsTheAxisInForceWhereItActs) {
    launchRunning(onDisplays({display(2, true, 7)}));
    auto configuration = store->settings().configuration;
    struct Case {
        std::map<std::string, LayoutAxis> displayAxes;
        std::map<std::string, LayoutAxis> workspaceAxes;
        OrientationScope expected;
    };
    // In the last case both maps hold entries, but for display 3 and Space 2:8, so neither matches
    // display 2 on Space 7 and the global axis stays in force.
    for (const Case& c : std::vector<Case>{
             {{}, {}, {OrientationScope::Source::global, "", LayoutAxis::horizontal}},
             {{{"2", LayoutAxis::vertical}}, {}, {OrientationScope::Source::display, "2", LayoutAxis::vertical}},
             {{{"2", LayoutAxis::vertical}},
              {{"2:7", LayoutAxis::horizontal}},
              {OrientationScope::Source::space, "2:7", LayoutAxis::horizontal}},
             {{{"3", LayoutAxis::vertical}}, {{"2:8", LayoutAxis::vertical}},
              {OrientationScope::Source::global, "", LayoutAxis::horizontal}},
         }) {
        // Both maps are replaced whole, so no entry from an earlier case can leak into the next
        // one.
        configuration.displayAxes = c.displayAxes;
        configuration.workspaceAxes = c.workspaceAxes;
        store->updateConfiguration(configuration);
        const auto section = LayoutSection::make(*store, true, noScreen);
        ASSERT_TRUE(section.orientation);
        EXPECT_EQ(*section.orientation, c.expected);

        // Writing changes that entry alone.
        const auto written = section.orientation->writing(configuration, LayoutAxis::vertical);
        auto expected = configuration;
        // The expected copy changes just the entry the axis was read from. Comparing whole
        // configurations then also catches a write that lands in a second place, such as the
        // global axis changing along with "2:7".
        switch (c.expected.source) {
            case OrientationScope::Source::global: expected.axis = LayoutAxis::vertical; break;
            case OrientationScope::Source::display: expected.displayAxes["2"] = LayoutAxis::vertical; break;
            case OrientationScope::Source::space: expected.workspaceAxes["2:7"] = LayoutAxis::vertical; break;
        }
        EXPECT_EQ(written, expected);
        EXPECT_EQ(OrientationScope::inForce(written, &*section.activeDisplay).axis, LayoutAxis::vertical)
            << "the row then shows what it wrote";
    }

    // Layout modes follow the same precedence as axes: the grid set on display 2 hides the
    // orientation row, and a strip set on Space 2:7 outranks that grid and brings the row back.
    configuration.displayLayouts["2"] = {settings::LayoutMode::grid, 2};
    store->updateConfiguration(configuration);
    auto section = LayoutSection::make(*store, true, noScreen);
    EXPECT_FALSE(section.layoutIsStrip);
    EXPECT_FALSE(section.orientation) << "no orientation outside the strip";
    configuration.workspaceLayouts["2:7"] = {settings::LayoutMode::strip, 2};
    store->updateConfiguration(configuration);
    EXPECT_TRUE(LayoutSection::make(*store, true, noScreen).orientation) << "the Space's own strip";
}

// The second argument of make says whether the tip has been closed; passing true leaves no keys to
// show, whatever the bindings are.
TEST_F(Layout, TheTipNamesTheNextWindowChordUntilClosed) {
    launchRunning(onDisplays({display(1, true)}));
    EXPECT_EQ(LayoutSection::make(*store, false, noScreen).tipKeys, "\u2303\u2325L");
    EXPECT_EQ(LayoutSection::make(*store, true, noScreen).tipKeys, std::nullopt);
    EXPECT_EQ(tipSentence("\u2303\u2325L"), "Press \u2303\u2325L to move to the next window.");

    // A vertical strip on this display alone: the row and the tip tell of the same axis.
    auto vertical = store->settings().configuration;
    // The global axis stays horizontal here, so a tip that read it instead of the display's own
    // axis would still name the L chord.
    vertical.displayAxes["1"] = LayoutAxis::vertical;
    store->updateConfiguration(vertical);
    const auto section = LayoutSection::make(*store, false, noScreen);
    ASSERT_TRUE(section.orientation);
    EXPECT_EQ(section.orientation->axis, LayoutAxis::vertical);
    EXPECT_EQ(section.tipKeys, "\u2303\u2325J") << "focus-down's chord";

    struct Case {
        LayoutAxis axis;
        std::vector<settings::ShortcutBinding> bindings;
        std::optional<std::string> keys;
    };
    // Of several chords separated by a semicolon the first is shown, and one that cannot be parsed
    // is shown as written. A missing or empty binding for the direction gives no tip, and a
    // binding for the other direction does not stand in for it.
    for (const Case& c : std::vector<Case>{
             {LayoutAxis::vertical, {{"focus-right", "ctrl+l"}, {"focus-down", "ctrl+alt+j; ctrl+j"}}, "\u2303\u2325J"},
             {LayoutAxis::horizontal, {{"focus-right", "hyper+what"}}, "hyper+what"},
             {LayoutAxis::horizontal, {{"focus-down", "ctrl+j"}}, std::nullopt},
             {LayoutAxis::horizontal, {{"focus-right", ""}}, std::nullopt},
         }) {
        settings::AppConfiguration configuration;
        configuration.axis = c.axis;
        configuration.shortcuts = c.bindings;
        // The axis is passed beside the configuration because the one in force can come from a
        // display or Space entry rather than from configuration.axis.
        EXPECT_EQ(LayoutSection::nextWindowKeys(configuration, c.axis), c.keys);
    }
}

// A single workspace offers nothing to switch between, so the chips appear from two on. The
// numbers need not be consecutive: 1 and 4 give two chips, not four.
TEST_F(Layout, WorkspaceChipsShowWhenTwoOrMoreAreInUse) {
    auto first = display(1, true);
    first.workspace = 1;
    first.workspaces = std::vector<std::int64_t>{1};
    launchRunning(onDisplays({first}));
    EXPECT_FALSE(LayoutSection::make(*store, true, noScreen).workspaces);
    first.workspaces = std::vector<std::int64_t>{1, 4};
    store->apply(onDisplays({first}));
    auto section = LayoutSection::make(*store, true, noScreen);
    ASSERT_TRUE(section.workspaces);
    EXPECT_EQ(section.workspaces->chipsInUse().size(), 2u);
}

// Follows one permission from missing, to granted, to refused by the engine; the steps build on
// each other and cannot be reordered.
TEST_F(Blocked, SentenceAndButtonByReadinessAndGrantAsksAfterSettingTheFlag) {
    trusted = false;
    writeSettings(onboarded());
    makeStore();
    EXPECT_TRUE(BlockedState::shown(*store));
    auto blocked = BlockedState::make(*store);
    EXPECT_EQ(blocked.sentence, "Korvix moves and resizes windows. It reads window titles only to label tabs, and "
                                "they never leave this Mac.");
    EXPECT_EQ(blocked.buttonTitle, "Grant Access");
    // Cleared first, so that the true recorded at the prompt can only have been set by perform.
    store->setEnableWhenTrusted(false);
    BlockedState::perform(*store);
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(flagAtPrompt, true) << "set before the system asks";
    EXPECT_TRUE(store->enableWhenTrusted());
    EXPECT_EQ(opened.back(), std::string(store::AppStore::accessibilityPaneURL));

    // The permission arrives: management starts by itself.
    store->startHealthLoop();
    trusted = true;
    advance(2s);
    EXPECT_TRUE(store->live().running());
    EXPECT_FALSE(BlockedState::shown(*store));

    // Refused by the engine while trusted: the reset sentence and the repair's title.
    engine->script["start"] = {Scripted::fails(EngineFailure::permissionDenied())};
    run(store->pauseAndRestore());
    run(store->enable(false));
    ASSERT_EQ(store->readiness(), store::Readiness::accessibilityRefused);
    blocked = BlockedState::make(*store);
    EXPECT_EQ(blocked.sentence, "Reset it, then switch Korvix on again in Accessibility settings.");
    EXPECT_EQ(blocked.buttonTitle, "Try Again");
    BlockedState::perform(*store);  // tries again, and is refused again
    // Nothing is returned by perform to wait on, so virtual time is advanced to let the retry
    // finish before the title is read.
    advance(1s);
    EXPECT_EQ(BlockedState::make(*store).buttonTitle, "Reset Permission");
}

// The area shows one message at a time. A banner hides a notice without clearing it, so the notice
// is back as soon as the banner is dismissed.
TEST_F(Banner, TheBannerGoesBeforeTheNotice) {
    makeStore();
    // The id is supplied by the caller and passed on to the banner built from a notice, so the
    // same id can be compared afterwards.
    const auto id = ids::Uuid::random();
    EXPECT_EQ(BannerArea::make(*store, id).kind, BannerArea::Kind::none);
    store->setNotice("Saved.");
    auto area = BannerArea::make(*store, id);
    EXPECT_EQ(area.kind, BannerArea::Kind::notice);
    EXPECT_EQ(area.banner->message, "Saved.");
    EXPECT_EQ(area.banner->id, id);
    EXPECT_EQ(area.banner->action, engine_link::StatusBanner::Action::none);
    store->reportRecoverable("The engine stopped.");
    area = BannerArea::make(*store, id);
    EXPECT_EQ(area.kind, BannerArea::Kind::banner);
    EXPECT_EQ(area.banner->message, "The engine stopped.");
    store->dismissBanner();
    EXPECT_EQ(BannerArea::make(*store, id).kind, BannerArea::Kind::notice) << "shown once the banner is gone";
}

// The second argument of make is the highlighted row's id; a row is lit when that id is its own
// and it is enabled.
TEST(RowPresentation, LeadingAndTrailingMarksTooltipAndSpokenText) {
    MenuPopoverItem plain{.id = "undo", .title = "Undo layout change"};
    // Keycaps are joined in the order given, without separators. They also go into the tooltip,
    // but not into the spoken label.
    plain.keys = std::vector<std::string>{"\u2325", "\u2318", "Z"};
    auto row = RowPresentation::make(plain, "undo");
    EXPECT_TRUE(row.lit);
    EXPECT_EQ(row.leading, RowPresentation::Leading::glyph);
    EXPECT_EQ(row.trailing, RowPresentation::Trailing::none);
    EXPECT_EQ(row.keycaps, "\u2325\u2318Z");
    EXPECT_EQ(row.tooltip, "Undo layout change (shortcut \u2325\u2318Z)");
    EXPECT_EQ(row.accessibilityLabel, "Undo layout change");
    EXPECT_EQ(row.accessibilityValue, "");
    EXPECT_EQ(row.identifier, "popover.undo");

    MenuPopoverItem disabled = plain;
    disabled.disabled = true;
    EXPECT_FALSE(RowPresentation::make(disabled, "undo").lit) << "a disabled row is never lit";

    MenuPopoverItem nested{.id = "profile-1", .title = "Desk", .checked = true, .nested = true};
    row = RowPresentation::make(nested, std::nullopt);
    EXPECT_EQ(row.leading, RowPresentation::Leading::check);
    EXPECT_TRUE(row.leadingVisible);
    EXPECT_EQ(row.trailing, RowPresentation::Trailing::none) << "its check is the leading column";
    nested.checked = false;
    // An unchecked nested row keeps its leading column and hides the mark in it, so the column is
    // still there when the check is not.
    EXPECT_FALSE(RowPresentation::make(nested, std::nullopt).leadingVisible);

    // A symbol takes the leading column, so the check of a nested row that has one moves to the
    // trailing side.
    MenuPopoverItem command{.id = "command-layout-grid", .title = "Grid", .checked = true, .nested = true};
    command.symbol = "square.grid.2x2";
    row = RowPresentation::make(command, std::nullopt);
    EXPECT_EQ(row.leading, RowPresentation::Leading::symbol);
    EXPECT_EQ(row.leadingIndent, 8);
    EXPECT_EQ(row.trailing, RowPresentation::Trailing::check);

    // Setting expanded, to true or false, makes the row a list with a chevron and a spoken value;
    // the undo row above never sets it and its value is empty. The detail is joined to the spoken
    // label after a comma.
    MenuPopoverItem list{.id = "windows", .title = "Windows on This Strip"};
    list.detail = "3";
    list.expanded = true;
    list.help = "Own help";
    row = RowPresentation::make(list, std::nullopt);
    EXPECT_EQ(row.trailing, RowPresentation::Trailing::chevron);
    EXPECT_TRUE(row.chevronOpen);
    EXPECT_EQ(row.accessibilityLabel, "Windows on This Strip, 3");
    EXPECT_EQ(row.accessibilityValue, "Expanded");
    EXPECT_EQ(row.tooltip, "Own help");
    list.expanded = false;
    // Without its own help the tooltip falls back to the title, and with no keys no shortcut is
    // added.
    list.help.reset();
    EXPECT_EQ(RowPresentation::make(list, std::nullopt).accessibilityValue, "Collapsed");
    EXPECT_EQ(RowPresentation::make(list, std::nullopt).tooltip, "Windows on This Strip");
}

TEST(PanelGeometry, HeightLimitAndPlacementUnderTheStatusItem) {
    struct Case {
        std::optional<double> visible;
        double limit;
    };
    // The limit is the visible height less 60, kept between 420 and 900: 700 gives 640, 400 would
    // give 340 and is raised to 420, 1200 would give 1140 and is cut to 900. An unknown height
    // gets a fixed 740.
    for (const Case& c : std::vector<Case>{{700, 640}, {400, 420}, {480, 420}, {1200, 900}, {960, 900}, {std::nullopt, 740}})
        EXPECT_EQ(panelMaxHeight(c.visible), c.limit) << c.visible.value_or(-1);

    // A menu bar 24 points high; the button 22 high in its middle.
    const geometry::Rect screen{0, 0, 1512, 982};
    // The y axis points up, so the visible area ends at 70 + 888 = 958 and the button's lower edge
    // at 959 lies just above it. The panel's top takes the lower of the two, 958, and its origin
    // is 958 - 500 = 458.
    const geometry::Rect visible{0, 70, 1512, 888};
    EXPECT_EQ(panelFrame({1200, 959, 30, 22}, 300, 500, screen, visible), (geometry::Rect{1200, 458, 300, 500}))
        << "its top on the menu bar's lower edge";
    // Starting at the button's left edge, 1400 + 300 would pass 1512, so x is pulled back to 1512
    // - 300 = 1212.
    EXPECT_EQ(panelFrame({1400, 959, 30, 22}, 300, 500, screen, visible), (geometry::Rect{1212, 458, 300, 500}))
        << "kept inside the screen's right edge";
    // The limits come from the screen passed in: its right edge is 1512 + 1920 = 3432, so x stays
    // 2000, and y is 1056 - 500 = 556.
    EXPECT_EQ(panelFrame({2000, 1057, 30, 22}, 300, 500, {1512, 0, 1920, 1080}, {1512, 0, 1920, 1056}),
              (geometry::Rect{2000, 556, 300, 500}))
        << "a second screen to the right";
    // Here the button's lower edge, 600, is the lower of the two, which puts the origin at 600 -
    // 500 = 100.
    EXPECT_EQ(panelFrame({1200, 600, 30, 22}, 300, 500, screen, visible), (geometry::Rect{1200, 100, 300, 500}))
        << "a button below the visible top: under the button";
}

}  // namespace
}  // namespace korvix_app::menu_panel::testing
