// The layout picker: the scope it edits, what it shows, what a choice writes.

#include "app/core/layout_picker/workspace_layout_picker.h"
#include "app/core/store/tests/store_fixture.h"

namespace korvix_app::layout_picker {
namespace {

using settings::AppConfiguration;
using settings::LayoutMode;
using settings::LayoutPolicy;
using Kind = LayoutScope::Kind;
using namespace korvix_app::store::testing;
using LayoutPickerStore = StoreFixture;

// The shared starting point: a strip default with 4 slots, entries for displays 2 and 3, and
// entries for Spaces 2:7 and 3:1. Display 5 is left out on purpose of the maps, so the tests can
// use it for scopes that have no entry of their own.
AppConfiguration withEntries() {
    AppConfiguration c;
    c.layoutMode = LayoutMode::strip;
    c.layoutSlots = 4;
    c.displayLayouts["2"] = {LayoutMode::grid, 2};
    c.displayLayouts["3"] = {LayoutMode::columns, 3};
    c.workspaceLayouts["2:7"] = {LayoutMode::columns, 1};
    c.workspaceLayouts["3:1"] = {LayoutMode::grid, 4};
    return c;
}

// Walks the fallback from Space to display to default. Every row checks the kind, the identifier
// and the effective policy together, because the identifier names the scope asked for even when
// the policy comes from a wider one: space.2.8 keeps its name but gets grid with 2 slots from
// display 2.
TEST(LayoutScope, IdentifiersAndThePolicyInForce) {
    const auto c = withEntries();
    struct Case {
        std::optional<std::int64_t> display, space;
        Kind kind;
        std::string identifier;
        LayoutPolicy effective;
    };
    for (const Case& k : std::vector<Case>{
             {std::nullopt, std::nullopt, Kind::defaultLayout, "default", {LayoutMode::strip, 4}},
             {std::nullopt, 7, Kind::defaultLayout, "default", {LayoutMode::strip, 4}},  // a Space needs its display
             {2, std::nullopt, Kind::display, "display.2", {LayoutMode::grid, 2}},
             {2, 7, Kind::space, "space.2.7", {LayoutMode::columns, 1}},
             {2, 8, Kind::space, "space.2.8", {LayoutMode::grid, 2}},  // no Space entry: the display's
             {5, 1, Kind::space, "space.5.1", {LayoutMode::strip, 4}},  // neither: the default
         }) {
        const auto scope = LayoutScope::make(k.display, k.space);
        EXPECT_EQ(scope.kind, k.kind) << k.identifier;
        EXPECT_EQ(scope.identifier(), k.identifier);
        EXPECT_EQ(scope.effective(c), k.effective) << k.identifier;
    }
}

// Each step compares the whole configuration with a copy changed in one place, so a write to any
// other entry fails the test too. The copy is reset to c before each new case.
TEST(LayoutScope, AChoiceAndInheritWriteOnlyTheScopesOwnEntry) {
    const auto c = withEntries();
    auto expected = c;
    // Display scope without its own entry: a display entry with the slots given; the default stays.
    auto written = LayoutScope::make(5, std::nullopt).choosing(c, LayoutMode::grid, 4);
    expected.displayLayouts["5"] = {LayoutMode::grid, 4};
    EXPECT_EQ(written, expected);

    // Neither Space 5:9 nor display 5 has an entry; choosing for the Space must not create one for
    // the display.
    expected = c;
    written = LayoutScope::make(5, 9).choosing(c, LayoutMode::columns, 4);
    expected.workspaceLayouts["5:9"] = {LayoutMode::columns, 4};
    EXPECT_EQ(written, expected) << "only the Space entry";

    expected = c;
    written = LayoutScope::make(std::nullopt, std::nullopt).choosing(c, LayoutMode::columns, 2);
    expected.layoutMode = LayoutMode::columns;
    expected.layoutSlots = 2;
    EXPECT_EQ(written, expected);

    expected = c;
    expected.workspaceLayouts.erase("2:7");
    EXPECT_EQ(LayoutScope::make(2, 7).inheriting(c), expected) << "Use display layout";
    expected = c;
    expected.displayLayouts.erase("2");
    EXPECT_EQ(LayoutScope::make(2, std::nullopt).inheriting(c), expected) << "Use default layout";
    // The default scope has no entry to erase, so the configuration comes back unchanged.
    EXPECT_EQ(LayoutScope::make(std::nullopt, std::nullopt).inheriting(c), c);
}

// Builds the model three times, for a Space, a display and the default scope, changing the form
// and the engine state along the way. Cards are indexed in the order strip, grid, columns.
TEST(LayoutPickerModel, CardsSlotsAndButtonsByScopeFormAndEngine) {
    auto c = withEntries();
    // The compact form with no engine state. Space 2:7 has columns in force, so the slot choice
    // shows, while the footnote, the inherit title and the Focus button are left out.
    auto model = LayoutPickerModel::make(c, nullptr, false, false, LayoutScope::make(2, 7), true);
    EXPECT_EQ(model.rowIdentifier, "layout.scope.space.2.7");
    EXPECT_EQ(model.rowLabel, "Layout for this Space");
    EXPECT_EQ(model.cards[0].identifier, "layout.mode.space.2.7.strip");
    EXPECT_EQ(model.cards[2].accessibilityLabel, "Columns, for this Space");
    EXPECT_TRUE(model.cards[2].selected);
    EXPECT_TRUE(model.cards[1].enabled) << "no state: the fixed modes stay enabled";
    EXPECT_TRUE(model.showsSlots);
    EXPECT_FALSE(model.slotsFootnote) << "compact";
    EXPECT_FALSE(model.inheritTitle);
    EXPECT_FALSE(model.focus);

    engine_link::EngineState state = engine_link::testing::running({});
    // Only layout Focus is announced here, so the grid and columns cards must be disabled while
    // the Focus button still appears.
    state.capabilities = std::vector<std::string>{"focus-layout"};
    model = LayoutPickerModel::make(c, &state, true, false, LayoutScope::make(2, std::nullopt), false);
    EXPECT_EQ(model.cards[1].identifier, "layout.mode.display.2.grid");
    EXPECT_EQ(model.cards[1].accessibilityLabel, "Grid, for this display");
    // Selection follows the configuration and not the engine: display 2 is set to grid, and that
    // stays visible even though the card can't be chosen.
    EXPECT_TRUE(model.cards[1].selected) << "still shown as selected";
    EXPECT_FALSE(model.cards[1].enabled) << "the engine lacks fixed layouts";
    EXPECT_FALSE(model.cards[2].enabled);
    EXPECT_TRUE(model.cards[0].enabled);
    EXPECT_FALSE(model.fixedLayoutsSupported);
    EXPECT_TRUE(model.slotsFootnote);
    EXPECT_EQ(model.inheritTitle, "Use default layout");
    ASSERT_TRUE(model.focus);
    EXPECT_EQ(*model.focus, (FocusButton{"Focus window", false, false})) << "nothing to focus";

    // There is still no window target, but with a window in Focus the button must be enabled so
    // that Focus can be left.
    state.focusWindowId = 4;
    model = LayoutPickerModel::make(c, &state, true, false, LayoutScope::make(std::nullopt, std::nullopt), false);
    EXPECT_EQ(*model.focus, (FocusButton{"Leave Focus", true, true}));
    // The default policy is strip, which has no slots to choose.
    EXPECT_FALSE(model.showsSlots) << "Scroll in force";
    EXPECT_FALSE(model.inheritTitle);
    EXPECT_EQ(model.cards[0].accessibilityLabel, "Scroll");
}

// Runs the actions against a real store with a fake engine: first a choice and its removal, then
// Focus on and off.
TEST_F(LayoutPickerStore, ChoicesGoThroughTheStoreAndFocusPinsTheWindow) {
    using engine_link::testing::window;
    auto state = engine_link::testing::running({window(1, "Mail", "com.mail", true), window(2)});
    state.capabilities = std::vector<std::string>{"fixed-layouts", "focus-layout"};
    launchRunning(state);
    LayoutPickerActions::choose(*store, LayoutScope::make(1, std::nullopt), LayoutMode::grid, 3);
    EXPECT_EQ(store->settings().configuration.displayLayouts.at("1"), (LayoutPolicy{LayoutMode::grid, 3}));
    // Inheriting removes the display's key altogether; it does not write a copy of the default
    // policy.
    LayoutPickerActions::inherit(*store, LayoutScope::make(1, std::nullopt));
    EXPECT_FALSE(store->settings().configuration.displayLayouts.contains("1"));

    // The press happens while window 1 is focused. The state then moves focus to window 2 before
    // time advances, so a task that looked up its target late would send id 2.
    LayoutPickerActions::toggleFocus(*store);
    auto later = state;
    later.windows[0].focused = false;
    later.windows[1].focused = true;
    store->apply(later);
    advance(1s);
    // Asserting exactly one call first keeps the loop below from passing without having checked
    // anything.
    ASSERT_EQ(engine->count("toggle-focus"), 1u);
    for (const auto& call : engine->calls) {
        if (call.action == "toggle-focus") {
            EXPECT_EQ(call.args.find("id")->as_double(), 1) << "the window shown at the press";
        }
    }

    // With a Focus window in the state, the same action must send exit-focus and no second
    // toggle-focus.
    later.focusWindowId = 2;
    store->apply(later);
    LayoutPickerActions::toggleFocus(*store);
    advance(1s);
    EXPECT_EQ(engine->count("exit-focus"), 1u);
}

}  // namespace
}  // namespace korvix_app::layout_picker
