// The Layout pane's decisions as tables: the slider rows' rounding and value
// texts, the preview's model, the per-display choices with the last-display
// guard, the picker texts and the border colour.

#include <gtest/gtest.h>

#include "app/core/layout_pane/display_choices.h"
#include "app/core/layout_pane/layout_choices.h"
#include "app/core/layout_pane/layout_preview.h"
#include "app/core/layout_pane/value_slider.h"

namespace korvix_app::layout_pane {
namespace {

using settings::AppConfiguration;
using settings::LayoutAxis;
using settings::LayoutMode;

TEST(ValueSlider, RoundsEveryChangeToItsStepWithinItsRange) {
    struct Case {
        SliderSpec spec;
        double proposed;
        double stored;
    };
    // The gap moves in steps of 2: 13 lies halfway between 12 and 14 and goes up, while 12.9 falls
    // back to 12. Values outside the range end at its limits, so 65 gives 64 and -1.5 gives 0. For
    // the animation, 590 is a half step and becomes 600, but 29.9 is just short of the one at 30
    // and becomes 20.
    const Case cases[] = {
        {SliderSpec::gap(), 13, 14},  // a half step goes away from zero
        {SliderSpec::gap(), 12.9, 12},
        {SliderSpec::gap(), 63.1, 64},
        {SliderSpec::gap(), 65, 64},
        {SliderSpec::gap(), -1.5, 0},
        {SliderSpec::edgePadding(), 0.9, 0},
        {SliderSpec::animation(), 590, 600},
        {SliderSpec::animation(), 29.9, 20},
    };
    for (const auto& c : cases) EXPECT_EQ(ValueSlider::rounded(c.proposed, c.spec), c.stored) << c.proposed;
}

TEST(ValueSlider, ShowsTheWholeNumberAndTheZeroLabelOnlyForExactlyZero) {
    struct Case {
        SliderSpec spec;
        double value;
        std::string text;
    };
    // The text cuts the fraction where the stored value would be rounded to a step, so an
    // unrounded 12.9 in the configuration reads "12 pt".
    const Case cases[] = {
        {SliderSpec::gap(), 12.9, "12 pt"},
        {SliderSpec::gap(), 0, "0 pt"},  // no zero label on this row
        {SliderSpec::edgePadding(), 0, "Same as gap"},
        {SliderSpec::edgePadding(), 0.5, "0 pt"},  // the engine uses 0.5, not the gap
        {SliderSpec::edgePadding(), 8, "8 pt"},
        {SliderSpec::animation(), 180, "180 ms"},
        {SliderSpec::animation(), 0, "0 ms"},
    };
    for (const auto& c : cases) EXPECT_EQ(ValueSlider::valueText(c.value, c.spec), c.text) << c.value;
    EXPECT_EQ(ValueSlider::widestTexts(), (std::array<std::string, 3>{"Same as gap", "64 pt", "600 ms"}));
}

TEST(LayoutPreview, TakesTheDefaultLayoutWithTheGapStandingInForNoPadding) {
    AppConfiguration c;
    c.gap = 24;
    // Only the gap was set, so the padding of 24 comes from the gap, and the other members show
    // the configuration's defaults.
    EXPECT_EQ(LayoutPreview::of(c), (LayoutPreview{LayoutMode::strip, 4, LayoutAxis::horizontal, 24, 24}));
    c.edgePadding = 8;
    c.layoutMode = LayoutMode::grid;
    c.layoutSlots = 3;
    c.axis = LayoutAxis::vertical;
    // A padding other than 0 is passed through unchanged: 8 stays 8 beside a gap of 24.
    EXPECT_EQ(LayoutPreview::of(c), (LayoutPreview{LayoutMode::grid, 3, LayoutAxis::vertical, 24, 8}));
}

TEST(LayoutPreview, AStripFollowsTheAxisAndFixedLayoutsShowTheirSlotsLandscape) {
    const auto strip = LayoutPreview{LayoutMode::strip, 4, LayoutAxis::vertical, 12, 12}.model();
    EXPECT_TRUE(strip.vertical);
    EXPECT_EQ(strip.columns.size(), 4u);
    // Strip columns carry no `spatialFrame`; the fixed layouts below set one on every column.
    EXPECT_FALSE(strip.columns[0].spatialFrame);

    struct Case {
        LayoutMode mode;
        std::int64_t slots;
        std::size_t columns;
    };
    // Slot counts of 0 and -3 still give one column, and nine grid slots give four, the number of
    // columns in the strip sample.
    const Case cases[] = {{LayoutMode::columns, 0, 1}, {LayoutMode::columns, -3, 1}, {LayoutMode::columns, 2, 2},
                          {LayoutMode::grid, 3, 3},    {LayoutMode::grid, 9, 4}};
    for (const auto& c : cases) {
        const auto horizontal = LayoutPreview{c.mode, c.slots, LayoutAxis::horizontal, 12, 20}.model();
        const auto vertical = LayoutPreview{c.mode, c.slots, LayoutAxis::vertical, 12, 20}.model();
        EXPECT_EQ(horizontal.columns.size(), c.columns) << c.slots;
        // The whole models are compared, so an axis that leaked into any compared member would
        // fail here.
        EXPECT_EQ(horizontal, vertical) << "the axis changes nothing in a fixed layout";
        EXPECT_FALSE(horizontal.vertical);
        for (const auto& column : horizontal.columns) EXPECT_TRUE(column.spatialFrame);
    }
}

TEST(DisplayChoices, TheLastManagedConnectedDisplayCannotBeSwitchedOff) {
    AppConfiguration fresh;
    EXPECT_TRUE(DisplayChoices::managed(fresh, 2));

    // The edit comes back as a new configuration, which is why `fresh` can be used again further
    // down.
    auto off = DisplayChoices::managing(fresh, 2, false, {1, 2});
    ASSERT_TRUE(off);
    EXPECT_EQ(off->enabledDisplays, (std::map<std::string, bool>{{"2", false}}));
    EXPECT_FALSE(DisplayChoices::managed(*off, 2));

    // Display 2 is already off, so adding a false entry for 1 leaves no managed display among the
    // connected ones.
    EXPECT_FALSE(DisplayChoices::managing(*off, 1, false, {1, 2})) << "both connected displays would be off";
    auto disconnected = *off;
    // Display 3 has an entry but is missing from the connected list, so it cannot affect the
    // result, which is still a refusal.
    disconnected.enabledDisplays["3"] = false;
    EXPECT_FALSE(DisplayChoices::managing(disconnected, 1, false, {1, 2}))
        << "an unconnected display switched off counts for nothing";
    EXPECT_FALSE(DisplayChoices::managing(fresh, 1, false, {1})) << "the only screen";
    // The 0 is skipped, which leaves only display 1, and that is the one being switched off.
    EXPECT_FALSE(DisplayChoices::managing(fresh, 1, false, {0, 1})) << "a screen without a number is never counted";

    // Erasing the only entry empties the map, which is the same state as a fresh configuration.
    auto on = DisplayChoices::managing(*off, 2, true, {1, 2});
    ASSERT_TRUE(on);
    EXPECT_TRUE(on->enabledDisplays.empty()) << "switching on removes the entry";
}

TEST(DisplayChoices, AxesAnchorsAndSearchReveal) {
    std::map<std::string, LayoutAxis> axes{{"2", LayoutAxis::vertical}};
    EXPECT_EQ(DisplayChoices::axisChoice(axes, "2"), AxisChoice::vertical);
    EXPECT_EQ(DisplayChoices::axisChoice(axes, "1"), AxisChoice::inherit);
    // Choosing inherit must remove the key: `axisChoice` reads any entry that is present as
    // horizontal or vertical.
    DisplayChoices::choose(axes, "2", AxisChoice::inherit);
    EXPECT_TRUE(axes.empty());
    DisplayChoices::choose(axes, DisplayChoices::spaceKey(1, 7), AxisChoice::horizontal);
    // A Space entry is keyed by display and Space together, so "1:7" cannot be mistaken for
    // display 1 or for Space 7 on another display.
    EXPECT_EQ(axes, (std::map<std::string, LayoutAxis>{{"1:7", LayoutAxis::horizontal}}));

    // The first screen gets the plain anchor whatever its number, so a search jump can find it
    // without knowing any display number.
    EXPECT_EQ(DisplayChoices::anchor("displays.enabled", true, 2), "displays.enabled");
    EXPECT_EQ(DisplayChoices::anchor("displays.orientation", false, 2), "displays.orientation.2");

    struct Case {
        bool first;
        std::optional<std::string> highlighted;
        bool opens;
    };
    // Each refusal fails a single condition: the header's own anchor, a screen that is not the
    // first, an anchor outside "displays.", and no highlight at all.
    const Case cases[] = {{true, "displays.orientation", true}, {true, "displays.space", true},
                          {true, "displays.enabled", false},    {false, "displays.orientation", false},
                          {true, "layout.gap", false},          {true, std::nullopt, false}};
    for (const auto& c : cases)
        EXPECT_EQ(DisplayChoices::revealOpens(c.first, c.highlighted), c.opens) << c.highlighted.value_or("none");

    // The screen numbered 0 comes first on purpose, so the check of element 0 below shows that it
    // was dropped and not merely moved.
    std::vector<ports::Screen> screens{{0, "Ghost", {}, {}, 1}, {5, "Studio", {}, {}, 2}};
    ASSERT_EQ(DisplayChoices::listed(screens).size(), 1u);
    EXPECT_EQ(DisplayChoices::listed(screens)[0].displayID, 5u);
    EXPECT_EQ(DisplayChoices::sizeText(1512.7, 982), "1512 \u00d7 982");
}

TEST(LayoutChoices, DragModifierTitlesAndTheGestureHint) {
    using settings::DragModifier;
    EXPECT_EQ(LayoutChoices::dragModifierTitle(DragModifier::off), "Off");
    // The expected titles hold two spaces between the symbols and the names, and the English names
    // assume that `L` returns its English text here.
    EXPECT_EQ(LayoutChoices::dragModifierTitle(DragModifier::controlCommand), "\u2303\u2318  Control + Command");
    EXPECT_EQ(LayoutChoices::dragModifierTitle(DragModifier::optionCommand), "\u2325\u2318  Option + Command");
    EXPECT_EQ(LayoutChoices::dragModifierTitle(DragModifier::controlOption), "\u2303\u2325  Control + Option");

    using A = setup_check::TrackpadFingers::Availability;
    // The test separates "not read yet" from "both free", although both give no hint, because they
    // leave `gestureHint` at different checks.
    EXPECT_EQ(LayoutChoices::gestureHint(std::nullopt), std::nullopt) << "not read yet";
    EXPECT_EQ(LayoutChoices::gestureHint(A::bothFree), std::nullopt);
    EXPECT_EQ(LayoutChoices::gestureHint(A::onlyFourFree),
              "Four fingers are free on this Mac; macOS uses three for its own gestures.");
}

TEST(BorderColor, ReadsTheStoredTextOrFallsBackAndOffersTheDefaultByExactText) {
    const auto sage = BorderColor::read("#9CD7B5");
    // Both spellings read as the same colour, yet `offersDefault` below tells them apart because
    // it compares the text and not the components.
    EXPECT_EQ(BorderColor::read("#9cd7b5"), sage);
    // The fallback is only close to the default colour: 9C is 156, and 156 / 255 is about 0.612,
    // not 0.61. It therefore has to be compared with the literal components and not with `sage`.
    EXPECT_EQ(BorderColor::read("teal"), (settings::HexColor::Components{0.61, 0.84, 0.71}));
    EXPECT_FALSE(BorderColor::offersDefault("#9CD7B5"));
    EXPECT_TRUE(BorderColor::offersDefault("#9cd7b5")) << "letter case counts";
    EXPECT_TRUE(BorderColor::offersDefault("teal"));
    // Half of 255 is 127.5, which is rounded up to 128, or 80 in hexadecimal; cutting the fraction
    // would give 7F.
    EXPECT_EQ(BorderColor::written({1, 0.5, 0}), "#FF8000");
}

}  // namespace
}  // namespace korvix_app::layout_pane
