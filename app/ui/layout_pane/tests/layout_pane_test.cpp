// The Layout pane on a store in virtual time: each control shows its stored
// value and writes it through the store (a refused change shows the stored
// value again), the strip-only rows, spacing presets, focus and motion,
// navigation, workspace names, the display rows with the last-display guard,
// and the slider's debounce: a drag commits at most once per 0.3 s.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>
#include <cmath>
#include <tuple>
#include <fstream>
#include <regex>
#include <sstream>

#include "app/core/layout_pane/display_choices.h"
#include "app/core/store/config_binding.h"
#include "app/ui/controls/accent_link.h"
#include "app/ui/controls/bordered_button.h"
#include "app/ui/controls/disclosure_button.h"
#include "app/ui/controls/form_section.h"
#include "app/ui/controls/info_button.h"
#include "app/ui/controls/pop_up_button.h"
#include "app/ui/controls/segmented.h"
#include "app/ui/controls/setting_anchor.h"
#include "app/ui/controls/setting_row.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/controls/toggle.h"
#include "app/ui/diagrams/info_diagram_view.h"
#include "app/ui/layout_pane/color_well.h"
#include "app/ui/layout_pane/display_rows.h"
#include "app/ui/layout_pane/essentials_sections.h"
#include "app/ui/layout_pane/focus_motion_sections.h"
#include "app/ui/layout_pane/layout_pane.h"
#include "app/ui/layout_pane/layout_preview_view.h"
#include "app/ui/layout_pane/navigation_section.h"
#include "app/ui/layout_pane/value_slider_row.h"
#include "app/ui/layout_pane/workspace_names_section.h"
#include "app/ui/layout_picker/layout_mode_card.h"
#include "app/ui/layout_picker/workspace_layout_picker.h"
#include "app/ui/panes/tests/settings_fixture.h"
#include "app/ui/tests/gallery.h"

namespace korvix_ui::layout_pane {
namespace {

namespace core = korvix_app;
using core::engine_link::testing::display;
using core::engine_link::testing::running;
using core::engine_link::testing::window;
using core::settings::AppConfiguration;
using core::settings::LayoutMode;
using korvix_ui::testing::saveToGallery;
using namespace std::chrono_literals;

// A screen at the origin whose visible frame equals its full frame, so nothing is set aside for a
// menu bar or the Dock.
core::ports::Screen screen(std::uint32_t id, std::string name, double width = 1512, double height = 982) {
    core::ports::Screen s;
    s.displayID = id;
    s.localizedName = std::move(name);
    s.frame = {0, 0, width, height};
    s.visibleFrame = s.frame;
    return s;
}

// Puts the pane in a scroll area on top of the settings fixture. A test prepares the store first,
// with launchRunning() or makeStore(), and then calls open(); the pane pointer is valid until the
// scroll area is reset.
struct LayoutPaneTest : panes::testing::SettingsFixture {
    std::unique_ptr<QScrollArea> scroll;
    LayoutPane* pane = nullptr;
    std::vector<core::ports::Screen> screenList{screen(1, "Built-in Retina Display")};

    void open() {
        auto s = services();
        // The list is read anew at each call, so a test can add a screen after opening and then
        // tell the store.
        s.screens = [this] { return screenList; };
        pane = new LayoutPane(*store, s);
        scroll = std::make_unique<QScrollArea>();
        scroll->setWidgetResizable(true);
        // The scroll area takes ownership of the pane, so resetting it destroys the pane too.
        scroll->setWidget(pane);
        scroll->resize(680, 2400);
        scroll->show();
        // Keyboard focus moves between widgets only in the active window, and the tests of the
        // name fields depend on it.
        QApplication::setActiveWindow(scroll.get());
        settle();
    }
    void TearDown() override {
        // The pane holds a reference to the store and connections to its signals, so it must go
        // before the base fixture takes its own parts down.
        scroll.reset();
        settle();
        SettingsFixture::TearDown();
    }
    const AppConfiguration& config() const { return store->settings().configuration; }
    static std::string text(const QLabel* label) { return label->text().toStdString(); }
    // Asks whether the widget would be visible with its window shown, so a hidden row or group
    // above it counts as hidden as well.
    static bool shown(const QWidget* w) { return w->isVisibleTo(w->window()); }
    // Text typed into a field, as the keyboard delivers it.
    static void type(QWidget* field, const QString& typed) {
        // The key code is unknown on purpose: a line edit inserts the text the event carries, so a
        // single event can deliver a whole word.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
        QApplication::sendEvent(field, &key);
    }
    std::string file(const char* name) {
        // A file that cannot be opened yields an empty string, so a search in it fails and the
        // test reports it.
        std::ifstream in(folder / name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(LayoutPaneTest, EachControlShowsItsStoredValueAndARefusedChangeShowsTheStoredOneAgain) {
    launchRunning();
    open();
    ValueSliderRow* gap = pane->essentials()->gap();
    EXPECT_EQ(text(gap->valueLabel()), "12 pt");
    EXPECT_EQ(gap->slider()->accessibleName(), "Window gap");
    ASSERT_TRUE(gap->infoButton());
    EXPECT_EQ(gap->infoButton()->diagram(), core::diagrams::InfoDiagram::gap);
    EXPECT_TRUE(controls::findAnchor(pane, "layout.gap"));

    // 13 lies between two steps of the slider and lands on 14.
    gap->slideTo(13);
    EXPECT_EQ(config().gap, 14) << "shown at once, rounded to the step";
    EXPECT_EQ(text(gap->valueLabel()), "14 pt");
    EXPECT_EQ(pane->layoutMode()->preview()->preview().gap, 14) << "the preview follows";
    // One second of virtual time is more than the 0.3 s debounce, so the change has reached the
    // engine and been accepted.
    settle(1s);
    EXPECT_EQ(store->lastValidConfiguration().gap, 14);

    // The engine refuses the next one: the stored gap comes back on screen.
    engine->verdicts = {core::engine_link::EngineValidation::invalid("gap refused")};
    // The row shows 40 at once; the verdict arrives only after the debounce, when the settled
    // second below has run.
    gap->slideTo(40);
    EXPECT_EQ(text(gap->valueLabel()), "40 pt");
    settle(1s);
    EXPECT_EQ(config().gap, 14);
    EXPECT_EQ(text(gap->valueLabel()), "14 pt");
    // The slider counts in fractions of a point, so its raw value is the points times the
    // resolution. Checking it as well as the label proves that the knob went back too.
    EXPECT_EQ(gap->slider()->value(), 14 * ValueSliderRow::resolution);
    // The refusal is also reported to the user, not just undone.
    ASSERT_TRUE(store->banner());
}

TEST_F(LayoutPaneTest, TheStripRowsAndTheDockFooterShowOnlyForTheStrip) {
    auto document = onboarded();
    // A width that the menu does not offer, to see what it shows for a value it cannot name.
    document.configuration.newWindowWidth = 0.75;  // from an imported profile
    writeSettings(document);
    makeStore();
    open();
    EssentialsSection* essentials = pane->essentials();
    // The cast gives the list one element type; without it the footer's own type would keep the
    // list from being deduced.
    for (QWidget* row : {essentials->orientationRow(), essentials->newWindowWidthRow(), essentials->centerModeRow(),
                         essentials->moveDockRow(), static_cast<QWidget*>(essentials->section()->footer())})
        EXPECT_TRUE(shown(row));
    EXPECT_EQ(essentials->newWindowWidth()->selection(), -1) << "0.75 matches none of the choices";
    EXPECT_EQ(essentials->centerMode()->button()->title().isEmpty(), false);
    saveToGallery(*scroll, "layout-pane-top");

    // The argument is the option's tag; the one tagged 1 stands for half the screen, 0.5.
    essentials->newWindowWidth()->choose(1);
    EXPECT_EQ(config().newWindowWidth, 0.5);
    essentials->orientation()->segments()[1]->click();
    EXPECT_EQ(config().axis, core::settings::LayoutAxis::vertical);
    EXPECT_TRUE(pane->layoutMode()->preview()->preview().axis == core::settings::LayoutAxis::vertical);

    // Written through the store instead of the picker, so the pane has to follow a change that did
    // not start in its own controls.
    core::store::setField(*store, &AppConfiguration::layoutMode, LayoutMode::grid);
    settle();
    for (QWidget* row : {essentials->orientationRow(), essentials->newWindowWidthRow(), essentials->centerModeRow(),
                         essentials->moveDockRow(), static_cast<QWidget*>(essentials->section()->footer())})
        EXPECT_FALSE(shown(row));
    // The window gap applies to the grid too, so its row has to survive the switch.
    EXPECT_TRUE(shown(essentials->gap()));
    EXPECT_EQ(pane->layoutMode()->preview()->preview().mode, LayoutMode::grid);
    saveToGallery(*scroll, "layout-pane-grid");

    // The first card is the strip, which takes the pane back from the grid by way of its own
    // control.
    pane->layoutMode()->picker()->cards()[0]->click();
    settle();
    EXPECT_EQ(config().layoutMode, LayoutMode::strip);
    EXPECT_TRUE(shown(essentials->orientationRow())) << "the strip's rows come back at once";
}

TEST_F(LayoutPaneTest, SpacingPresetsFallBackToCustomAndAPresetSetsGapAndPaddingInOneChange) {
    launchRunning();
    open();
    SpacingSection* spacing = pane->spacing();
    using Preset = std::optional<core::settings::GapPreset>;
    // Three options are None, Comfortable and Roomy. Custom joins them as a fourth while the
    // stored values match no preset.
    EXPECT_EQ(spacing->presets()->options().size(), 3u) << "no Custom while a preset matches";
    EXPECT_EQ(spacing->presets()->selection(), Preset(core::settings::GapPreset::comfortable));
    EXPECT_EQ(text(spacing->edgePadding()->valueLabel()), "Same as gap");

    // 8.2 is rounded to 8, and a padding of 8 with the present gap fits no preset.
    spacing->edgePadding()->slideTo(8.2);
    settle();
    EXPECT_EQ(config().edgePadding, 8);
    ASSERT_EQ(spacing->presets()->options().size(), 4u);
    EXPECT_EQ(spacing->presets()->options()[3].title, "Custom");
    // Custom is the option that holds no preset, so the selection is an empty optional.
    EXPECT_EQ(spacing->presets()->selection(), Preset());
    EXPECT_EQ(pane->layoutMode()->preview()->preview().padding, 8);
    saveToGallery(*scroll, "layout-pane-spacing-custom");
    // Lets the pending padding change reach the engine first; otherwise its validation would be
    // counted below as if Custom had caused it.
    settle(1s);

    // Later counts are compared with this one, because the launch and the padding change may have
    // validated already.
    const auto validations = engine->count("validate");
    spacing->presets()->segments()[3]->click();  // Custom: nothing to write
    settle(1s);
    EXPECT_EQ(engine->count("validate"), validations);

    spacing->presets()->segments()[2]->click();  // Roomy
    settle();
    EXPECT_EQ(config().gap, 24);
    EXPECT_EQ(config().edgePadding, 0);
    // The match with Roomy removes the Custom segment again, which leaves the three presets.
    EXPECT_EQ(spacing->presets()->options().size(), 3u);
    settle(1s);
    EXPECT_EQ(engine->count("validate"), validations + 1) << "both fields in one change";

    // The value texts of the three sliders end at the same place.
    const auto right = [](ValueSliderRow* row) {
        // Maps the right edge of the value box to window coordinates, the common ground on which
        // rows of different sections can be compared.
        return row->valueBox()->mapTo(row->window(), QPoint(row->valueBox()->width(), 0)).x();
    };
    EXPECT_EQ(right(pane->essentials()->gap()), right(spacing->edgePadding()));
    EXPECT_EQ(right(pane->essentials()->gap()), right(pane->motion()->animation()));
}

TEST_F(LayoutPaneTest, ASliderDragCommitsAtMostOncePerDebounceInterval) {
    launchRunning();
    open();
    ValueSliderRow* gap = pane->essentials()->gap();
    // The launch may have configured the engine already, so only calls beyond this count belong to
    // the drag.
    const auto before = engine->count("configure");
    // Virtual time, so the figures below do not depend on how fast the test machine runs.
    const auto start = scheduler.now();
    // Two seconds of drag at 60 moves a second, back and forth over the range.
    for (int tick = 0; tick < 120; ++tick) {
        // Runs from 0 to 1 within each group of 60 moves: move 0 gives 0 and move 59 gives 59 / 59
        // = 1.
        const double along = (tick % 60) / 59.0;
        // tick / 60 % 2 is 0 for the first 60 moves and 1 for the next 60, which run backwards.
        // Scaled by 64 points, the knob goes from 0 to 64 and back to 0.
        gap->slider()->setValue(int(std::lround((tick / 60 % 2 ? 1 - along : along) * 64 * ValueSliderRow::resolution)));
        settle(16ms);
    }
    // Ends the drag on a value of its own, so the checks below can tell the last position from one
    // passed on the way.
    gap->slider()->setValue(20 * ValueSliderRow::resolution);
    const auto dragged = scheduler.now() - start;
    settle(1s);
    const auto commits = engine->count("configure") - before;
    // 120 moves of 16 ms make 1920 ms, and 1920 / 300 is 6 in whole numbers. The one added covers
    // the commit that follows the last move, so at most 7 are allowed.
    const auto intervals = std::chrono::duration_cast<std::chrono::milliseconds>(dragged).count() / 300 + 1;
    // Without a lower bound, a slider that never committed would pass the upper one.
    EXPECT_GE(commits, 1u);
    EXPECT_LE(commits, std::size_t(intervals));
    // The calls of one commit never come closer than the debounce.
    std::optional<core::runtime::SteadyTime> last;
    // Goes through the whole record of the engine, so configure calls from the launch are held to
    // the same distance.
    for (const auto& call : engine->calls) {
        if (call.action != "configure") continue;
        if (last) {
            EXPECT_GE(call.at - *last, 300ms);
        }
        last = call.at;
    }
    EXPECT_EQ(config().gap, 20);
    EXPECT_EQ(store->lastValidConfiguration().gap, 20) << "the last position is the one committed";
    // Gives the settings time to be written to disk before the file is read.
    settle(1s);
    // The word boundary keeps a value such as 200 from matching. On failure the whole file is
    // printed.
    EXPECT_TRUE(std::regex_search(file("settings.json"), std::regex("\"gap\"\\s*:\\s*20\\b"))) << file("settings.json");
}

// How far a part of the row stands out from what is behind it: the mean
// difference of its pixels from the colour at the part's corner.
double standsOut(const QImage& image, const QRect& part) {
    // The corner stands for the background, so the part's rectangle must begin on a pixel that the
    // part itself does not paint.
    const QColor ground = image.pixelColor(part.topLeft());
    double sum = 0;
    // right() and bottom() of a QRect are the last pixels inside it, hence the inclusive bounds.
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel counts by its most different channel: ground (200, 200, 200) against (190,
            // 150, 200) gives 50.
            sum += std::max({std::abs(c.red() - ground.red()), std::abs(c.green() - ground.green()),
                             std::abs(c.blue() - ground.blue())});
        }
    // An empty rectangle has no area to divide by and counts as 0. In a part of 100 pixels where
    // 25 differ by 80, the mean is 2000 / 100 = 20.
    return part.isEmpty() ? 0 : sum / (part.width() * part.height());
}

// The contrast of three parts of one row as standsOut() measures it; 0 means that a part cannot be
// told from its background.
struct RowInk {
    double title = 0, fill = 0, knob = 0;
};

// The title, the slider's fill and its knob of a slider row, as the pane draws it.
RowInk rowInk(QWidget& pane, ValueSliderRow& row) {
    // On an opaque ground, as the window shows it.
    QImage image(pane.size(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it is filled before anything is drawn over it.
    image.fill(pane.palette().color(QPalette::Window));
    QPainter painter(&image);
    pane.render(&painter);
    painter.end();
    // The image is as large as the pane, so a rectangle moved into pane coordinates can be used
    // directly as pixel positions.
    auto inPane = [&](const QWidget* part, QRect r) { return r.translated(part->mapTo(&pane, QPoint(0, 0))); };
    QSlider* slider = row.slider();
    // The option is put together by hand because QSlider's own initStyleOption() is protected. The
    // style needs the range and the position to work out where the knob is.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.subControls = QStyle::SC_All;
    const QRect knob = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    // The stretch to the left of the knob, ending 2 pixels short of it so that its edge is not
    // counted. With the knob at the left end the width is held at 0, and standsOut() returns 0.
    // This holds for a left-to-right layout.
    const QRect fill(0, knob.top(), std::max(0, knob.left() - 2), knob.height());
    return {standsOut(image, inPane(row.titleLabel(), row.titleLabel()->rect())),
            standsOut(image, inPane(slider, fill)), standsOut(image, inPane(slider, knob))};
}

TEST_F(LayoutPaneTest, FocusBorderColourAndMotion) {
    launchRunning();
    open();
    FocusSection* focus = pane->focus();
    EXPECT_FALSE(shown(focus->borderColorRow())) << "two rows while the border is off";
    focus->border()->click();
    settle();
    EXPECT_TRUE(config().focusBorder);
    EXPECT_TRUE(shown(focus->borderColorRow()));
    EXPECT_FALSE(shown(focus->useDefaultColor())) << "the default colour is stored";

    // The channel 0.5 becomes 128 of 255, which is 80 in hexadecimal, hence "#FF8000".
    focus->colorWell()->choose(QColor::fromRgbF(1, 0.5, 0));
    settle();
    EXPECT_EQ(config().borderColor, "#FF8000");
    EXPECT_TRUE(shown(focus->useDefaultColor()));
    saveToGallery(*scroll, "layout-pane-focus-colour");
    focus->useDefaultColor()->click();
    settle();
    EXPECT_EQ(config().borderColor, "#9CD7B5");
    EXPECT_FALSE(shown(focus->useDefaultColor()));

    // The same colour as the default in lower case: the link goes by the stored text, while the
    // well goes by the colour that the text means.
    core::store::setField(*store, &AppConfiguration::borderColor, std::string("#9cd7b5"));
    settle();
    EXPECT_TRUE(shown(focus->useDefaultColor())) << "letter case counts";
    // The divisions are done in float, like those behind the well's colour, so that both sides
    // round alike. 9c, d7 and b5 are 156, 215 and 181.
    EXPECT_EQ(focus->colorWell()->color(), QColor::fromRgbF(156 / 255.f, 215 / 255.f, 181 / 255.f));

    focus->border()->click();
    settle();
    EXPECT_FALSE(shown(focus->borderColorRow()));
    EXPECT_EQ(config().borderColor, "#9cd7b5") << "kept while hidden";

    MotionSection* motion = pane->motion();
    EXPECT_TRUE(motion->animation()->isEnabled());
    // Measured while the row is enabled, as the yardstick for the dimmed picture below.
    const RowInk working = rowInk(*pane, *motion->animation());
    saveToGallery(*motion, "layout-pane-motion");
    motion->reduceMotion()->click();
    settle();
    EXPECT_TRUE(config().reducedMotion);
    EXPECT_FALSE(motion->animation()->isEnabled());
    // Disabled, the row is dimmed: its title, the slider's fill and its knob stand out less.
    const RowInk dimmed = rowInk(*pane, *motion->animation());
    for (auto [part, on, off] : {std::tuple{"title", working.title, dimmed.title},
                                 std::tuple{"fill", working.fill, dimmed.fill},
                                 std::tuple{"knob", working.knob, dimmed.knob}}) {
        // A part that does not show up even when enabled points to a wrong rectangle or a part not
        // drawn, so it fails here with its name.
        EXPECT_GT(on, 0) << part;
        // Dimmed has to mean at least a quarter less contrast: a title measured at 40 must fall
        // below 30.
        EXPECT_LT(off, on * 0.75) << part << ": " << on << " when it works, " << off << " disabled";
    }
    EXPECT_EQ(text(motion->animation()->valueLabel()), "180 ms") << "still shows the stored duration";
    EXPECT_FALSE(motion->animation()->infoButton());
    saveToGallery(*motion, "layout-pane-motion-reduced");
    // Switched after the measurements, since rowInk() looks for the fill to the left of the knob.
    scroll->setLayoutDirection(Qt::RightToLeft);
    settle();
    saveToGallery(*motion, "layout-pane-motion-reduced-rtl");
}

TEST_F(LayoutPaneTest, NavigationRowsAndTheGestureFingers) {
    launchRunning();
    open();
    NavigationSection* navigation = pane->navigation();
    EXPECT_FALSE(shown(navigation->gestureFingersRow())) << "six rows by default";
    // The info button is there for the toggles built with a diagram and absent from those built
    // without one.
    EXPECT_TRUE(navigation->focusFollowsMouse()->row()->infoButton());
    EXPECT_TRUE(navigation->snapToWindows()->row()->infoButton());
    EXPECT_FALSE(navigation->modifierScroll()->row()->infoButton());
    EXPECT_FALSE(navigation->gestures()->row()->infoButton());

    // The click writes the setting, and the refresh that follows brings in the finger row.
    navigation->gestures()->click();
    settle();
    EXPECT_TRUE(config().trackpadGestures);
    EXPECT_TRUE(shown(navigation->gestureFingersRow()));
    EXPECT_EQ(navigation->gestureFingers()->button()->title(), "Three fingers");
    // Takes the tag, which is the finger count, not the position in the menu.
    navigation->gestureFingers()->choose(4);
    EXPECT_EQ(config().gestureFingers, 4);

    std::vector<std::string> drags;
    for (const auto& option : navigation->dragModifier()->options()) drags.push_back(option.title.toStdString());
    // The order is that of the section's own list of modifiers. The escapes are the Mac's symbols
    // for the Control, Command and Option keys, followed by their names.
    EXPECT_EQ(drags, (std::vector<std::string>{"Off", "\u2303\u2318  Control + Command", "\u2325\u2318  Option + Command",
                                               "\u2303\u2325  Control + Option"}));
    // Compares tags, as a menu entry carries the number of its enumerator.
    EXPECT_EQ(navigation->dragModifier()->selection(), int(core::settings::DragModifier::controlCommand));
    navigation->dragModifier()->choose(int(core::settings::DragModifier::off));
    EXPECT_EQ(config().dragModifier, core::settings::DragModifier::off);
    saveToGallery(*scroll, "layout-pane-navigation");
}

TEST_F(LayoutPaneTest, WorkspaceNamesCommitCleanedOnReturnOnLeavingAndWhenThePaneGoes) {
    launchRunning();
    // Set before the pane exists, so no change of the highlight arrives later; the pane has to ask
    // for it as it appears.
    store->settingsNavigation().setHighlightedSetting("layout.workspace-names");
    open();
    WorkspaceNamesSection* names = pane->workspaceNames();
    EXPECT_TRUE(names->isOpen()) << "the search jump opened it as the pane appeared";
    EXPECT_TRUE(shown(names->section()->footer()));
    // Fields are addressed by workspace number, not by a position from zero: the same 3 returns in
    // the object name and in the key of the stored names.
    WorkspaceNameField* third = names->field(3);
    EXPECT_EQ(third->objectName(), "layout.workspace-name.3");
    EXPECT_EQ(third->placeholderText(), "Name");

    type(third, "  Mail  ");
    // Emits the signal itself instead of sending a key, so just the commit on Return is tested.
    // The spaces around the name are dropped on the way to the store.
    Q_EMIT third->returnPressed();
    EXPECT_EQ(store->settings().workspaceNames.at("3"), "Mail");
    EXPECT_EQ(third->text(), "Mail") << "the field shows the name as kept";
    saveToGallery(*scroll, "layout-pane-workspace-names");

    names->disclosure()->click();
    settle();
    EXPECT_FALSE(names->isOpen());
    EXPECT_FALSE(shown(names->section()->footer()));
    // Cleared first, so that setting the same anchor again is a real change that the pane is told
    // about.
    store->settingsNavigation().setHighlightedSetting(std::nullopt);
    store->settingsNavigation().setHighlightedSetting("layout.workspace-names");
    settle();
    EXPECT_TRUE(names->isOpen()) << "a jump while the pane shows opens it again";

    type(names->field(4), "  Calls  ");
    // Nothing has committed the text so far, neither Return nor a loss of focus; destroying the
    // pane has to do it.
    scroll.reset();  // the window goes while the user types
    settle();
    EXPECT_EQ(store->settings().workspaceNames.at("4"), "Calls");
}

// Fields nobody typed into never write: not when the pane goes with its group
// closed (the fields never loaded), nor when a shown field is left alone while
// its name changes elsewhere.
TEST_F(LayoutPaneTest, WorkspaceNamesNobodyTypedAreKeptWhateverGoes) {
    launchRunning();
    store->renameWorkspace(1, "Mail");
    store->renameWorkspace(2, "Code");
    const std::map<std::string, std::string> stored{{"1", "Mail"}, {"2", "Code"}};
    open();
    ASSERT_FALSE(pane->workspaceNames()->isOpen());
    // The group was never opened here, so its fields hold no names. Were they committed as they
    // are, the stored names would be lost.
    scroll.reset();  // another section, or the window closing
    settle();
    EXPECT_EQ(store->settings().workspaceNames, stored);

    // A second pane on the same store, this time with the group opened so that the fields load
    // their names.
    open();
    WorkspaceNamesSection* names = pane->workspaceNames();
    names->disclosure()->click();
    settle();
    EXPECT_EQ(names->field(1)->text(), "Mail");
    // Field 1 was loaded with "Mail" and the store now says "Inbox". Committing the field's text
    // would undo the rename.
    store->renameWorkspace(1, "Inbox");  // a profile or a link renames it meanwhile
    names->field(2)->setFocus();
    names->field(3)->setFocus();  // focus passes through without typing
    // Closing the group and then dropping the pane are two more moments at which a field could
    // commit.
    names->disclosure()->click();
    settle();
    scroll.reset();
    settle();
    // The rename made elsewhere has survived, and the field that focus passed through has changed
    // nothing.
    EXPECT_EQ(store->settings().workspaceNames, (std::map<std::string, std::string>{{"1", "Inbox"}, {"2", "Code"}}));
}

TEST_F(LayoutPaneTest, DisplayRowsFollowTheScreensAndKeepOneDisplayManaged) {
    launchRunning(running({window(1)}));
    open();
    EXPECT_FALSE(shown(pane->displays())) << "one screen: no Displays section";

    // Adding to the list does not notify anyone; the store has to be told on the next line, and
    // the pane then reads the list again.
    screenList.push_back(screen(2, "Studio Display", 2560, 1440));
    store->screensChanged();
    settle(2s);
    ASSERT_TRUE(shown(pane->displays()));
    const auto& rows = pane->displays()->rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0]->managed()->isChecked());
    EXPECT_TRUE(controls::findAnchor(pane, "displays.enabled"));
    EXPECT_TRUE(controls::findAnchor(pane, "displays.enabled.2"));
    EXPECT_TRUE(controls::findAnchor(pane, "displays.orientation.2"));
    // The two escapes are Unicode isolate marks around the name, which keep its writing direction
    // from disturbing the sentence around it.
    EXPECT_EQ(rows[1]->managed()->accessibleName(), QString("Manage this display: \u2068Studio Display\u2069"));

    rows[1]->managed()->click();
    // Only the exception is stored: display 2 is off, and display 1 has no entry because it is
    // managed by default.
    EXPECT_EQ(config().enabledDisplays, (std::map<std::string, bool>{{"2", false}}));
    // Display 1 is now the last one managed, so this click is refused. The map stays as it was and
    // the toggle goes back to on.
    rows[0]->managed()->click();
    EXPECT_EQ(config().enabledDisplays, (std::map<std::string, bool>{{"2", false}})) << "refused";
    EXPECT_TRUE(rows[0]->managed()->isChecked());
    EXPECT_EQ(store->notice(), "At least one display must be enabled. Use Pause to stop managing all displays.");
    // Turning display 2 on again removes its entry instead of storing true, which leaves the map
    // empty.
    rows[1]->managed()->click();
    EXPECT_TRUE(config().enabledDisplays.empty());

    // The anchor names no display, unlike "displays.orientation.2", so the first row answers for
    // it.
    store->settingsNavigation().setHighlightedSetting("displays.orientation");
    settle();
    EXPECT_TRUE(rows[0]->expanded());
    EXPECT_FALSE(rows[1]->expanded()) << "only the first screen's group opens";
    EXPECT_FALSE(shown(rows[0]->spaceHeading())) << "no Space without the engine's entry";
    rows[0]->orientation()->choose(int(core::layout_pane::AxisChoice::vertical));
    EXPECT_EQ(config().displayAxes.at("1"), core::settings::LayoutAxis::vertical);
    // To inherit means to have no entry of its own, so the override is erased rather than
    // replaced.
    rows[0]->orientation()->choose(int(core::layout_pane::AxisChoice::inherit));
    EXPECT_TRUE(config().displayAxes.empty());

    auto state = running({window(1)});
    // Display 1 now comes with a Space numbered 7. The key of an orientation set for it joins the
    // two numbers, "1:7".
    state.displays = {display(1, true, 7), display(2)};
    engine->change(state);
    settle(2s);
    // The picker is missing until the engine has reported the display, so it is checked before the
    // Space's rows are used.
    ASSERT_TRUE(rows[0]->spacePicker());
    EXPECT_TRUE(shown(rows[0]->spaceHeading()));
    EXPECT_TRUE(shown(rows[0]->spaceDirectionRow()));
    rows[0]->spaceDirection()->choose(int(core::layout_pane::AxisChoice::horizontal));
    EXPECT_EQ(config().workspaceAxes.at("1:7"), core::settings::LayoutAxis::horizontal);
    saveToGallery(*scroll, "layout-pane-displays");

    // Gives display 1 a layout of its own while the default stays the strip, so just this
    // display's rows change.
    core::store::editConfiguration(*store, [](AppConfiguration& c) {
        c.displayLayouts["1"] = {LayoutMode::grid, 4};
    });
    settle();
    EXPECT_FALSE(shown(rows[0]->orientationRow())) << "a grid display has no orientation";
    EXPECT_FALSE(shown(rows[0]->spaceDirectionRow())) << "its Space follows the display's grid";
    // The heading remains, since the Space itself is still there; it has merely no direction to
    // choose.
    EXPECT_TRUE(shown(rows[0]->spaceHeading()));
}

TEST_F(LayoutPaneTest, TheWholePaneInTheGallery) {
    launchRunning();
    screenList.push_back(screen(2, "Studio Display", 2560, 1440));
    open();
    // Both groups are opened by hand, so the picture includes the rows that are folded away at
    // first.
    pane->workspaceNames()->setOpen(true);
    pane->displays()->rows()[0]->setExpanded(true);
    settle();
    saveToGallery(*scroll, "layout-pane-full");
    for (auto diagram : {core::diagrams::InfoDiagram::floating, core::diagrams::InfoDiagram::centre,
                         core::diagrams::InfoDiagram::focusFollowsMouse}) {
        // Each diagram is drawn on its own, without the pane or a window around it, so it has to
        // be given its size first.
        diagrams::InfoDiagramView view(diagram);
        view.resize(view.sizeHint());
        // The number of the enumerator becomes part of the picture's name, which keeps the three
        // apart.
        saveToGallery(view, "info-diagram-" + std::to_string(int(diagram)));
    }
}

}  // namespace
}  // namespace korvix_ui::layout_pane
