/*
 * Lays real widgets out in a page window, drives them with synthetic clicks, drags, hovers and
 * keys, and checks what users or assistive technologies would get: geometry, accessible names,
 * callbacks, animated values and drawn pixels. A typical test adds widgets to a Page, calls show()
 * so that the layout is real, and then reads or operates them; measurements taken before show()
 * would mean nothing. Callbacks write into local counters and vectors, so a missing or doubled
 * call shows up as a wrong count or sequence. Where geometry alone can't tell where text was
 * painted, two pictures of the widget are compared.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "app/ui/controls/accent_link.h"
#include "app/ui/controls/banner_view.h"
#include "app/ui/controls/bordered_button.h"
#include "app/ui/controls/brand_primary_button.h"
#include "app/ui/controls/info_button.h"
#include "app/ui/controls/line_limited_label.h"
#include "app/ui/controls/pop_up_button.h"
#include "app/ui/controls/press_reader.h"
#include "app/ui/controls/segmented.h"
#include "app/ui/controls/setting_anchor.h"
#include "app/ui/controls/setting_row.h"
#include "app/ui/controls/symbol_view.h"
#include "app/ui/controls/tests/pointer.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/controls/toggle.h"
#include "app/ui/diagrams/info_diagram_view.h"
#include "app/ui/motion/motion.h"
#include "app/ui/tests/ui_fixture.h"
#include "app/ui/theme/system_look.h"
#include "app/ui/tests/gallery.h"
#include "app/ui/tests/listed_elements.h"

namespace korvix_ui::controls {
namespace {

using korvix_app::diagrams::InfoDiagram;
using korvix_app::engine_link::StatusBanner;
using namespace testing;
using korvix_ui::testing::saveToGallery;

// A window-sized page to lay controls out in, as a pane would.
struct Page {
    // Declared before the column because members are built in this order and the column's
    // initializer needs the finished window. The window owns the layout and the widgets put in it,
    // so tests create controls with plain new and never delete them.
    QWidget window;
    QVBoxLayout* column;
    // With 20 points of margin on each side, a control that fills the row is 40 narrower than the
    // window. Several width checks rely on that: a page of 520 gives 480.
    explicit Page(int width = 460) : column(new QVBoxLayout(&window)) {
        column->setContentsMargins(20, 20, 20, 20);
        column->setSpacing(12);
        window.resize(width, 10);
    }
    // Hands back the pointer with its own type, so a test can create, place and keep a control in
    // one expression. Adding it to the layout makes it a child of the window.
    template <class W>
    W* add(W* widget) {
        column->addWidget(widget);
        return widget;
    }
    void show() {
        // Read first because adjustSize() replaces the width the test asked for with the one the
        // contents prefer.
        const int width = window.width();
        window.adjustSize();
        // As wide as asked, as tall as the contents need at that width.
        const int height = window.hasHeightForWidth() ? window.heightForWidth(width) : window.sizeHint().height();
        // A layout with wrapping text reports a height that depends on its width, which can be
        // less than the plain size hint; the larger of the two is used so that nothing is squeezed
        // vertically.
        window.resize(width, std::max(height, window.sizeHint().height()));
        window.show();
        // Lets pending show and layout events run, so that the geometry read right after this call
        // is settled. Calling show() again after adding a widget lays the page out anew.
        QApplication::processEvents();
    }
};

TEST(SettingRow, ComposesTitleInfoButtonAndExplanation) {
    Page page;
    auto* plain = page.add(new SettingRow("Window gap", ""));
    auto* explained = page.add(new SettingRow("Window gap", "Space between windows.", InfoDiagram::gap));
    auto* pictureOnly = page.add(new SettingRow("Snap to edges", "", InfoDiagram::snap));
    // Long enough to need several lines at the 420 points that the page's margins leave.
    auto* wordy = page.add(new SettingRow(
        "Center the focused window",
        "When you move to a window that is cut off at the edge of the screen, the strip scrolls so that the window "
        "sits in the middle, with its neighbours on both sides.",
        std::nullopt));
    page.show();

    // Only the title line when there is neither an explanation nor a picture.
    EXPECT_EQ(plain->detailLabel(), nullptr);
    EXPECT_EQ(plain->infoButton(), nullptr);
    EXPECT_EQ(plain->titleLabel()->text(), "Window gap");

    // With a picture: the information button right after the title, 4 points on.
    ASSERT_NE(explained->infoButton(), nullptr);
    const QRect title = explained->titleLabel()->geometry();
    // Left plus width is used because QRect::right() is one less than the actual edge. A title at
    // 0 that is 80 wide ends at 80, so the button has to start at 84.
    EXPECT_EQ(explained->infoButton()->geometry().left() - (title.left() + title.width()), 4);
    EXPECT_EQ(explained->infoButton()->accessibleName(), "About Window gap");
    EXPECT_EQ(explained->infoButton()->accessibleDescription(), "Space between windows.");
    EXPECT_TRUE(explained->infoButton()->toolTip().contains("Space between windows."));
    ASSERT_NE(explained->detailLabel(), nullptr);
    EXPECT_EQ(explained->detailLabel()->text(), "Space between windows.");

    // A picture without an explanation still gets its button.
    ASSERT_NE(pictureOnly->infoButton(), nullptr);
    EXPECT_EQ(pictureOnly->detailLabel(), nullptr);
    EXPECT_EQ(pictureOnly->infoButton()->text(), "");

    // A long explanation wraps in the row's width and is never cut.
    EXPECT_GT(wordy->detailLabel()->height(), 2 * wordy->detailLabel()->fontMetrics().height());
    EXPECT_LE(wordy->width(), page.window.width());
    saveToGallery(page.window, "controls-setting-rows");
}

TEST(InfoButton, PopoverOpensBelowAndClosesOnTheSecondClick) {
    Page page;
    auto* info = page.add(new InfoButton("Windows you are not using fade back a little.", InfoDiagram::dimInactive,
                                         std::nullopt));
    page.show();
    EXPECT_EQ(info->accessibleName(), "More about this setting");
    EXPECT_FALSE(info->shown());

    // The same button opens and closes its popover, so the state asserted after this click is what
    // the second click below starts from.
    click(info);
    ASSERT_TRUE(info->shown());
    InfoPopover* popover = info->popover();
    ASSERT_NE(popover, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(popover->isVisible());
    // 280 for the content and 12 of padding on each side make 304.
    EXPECT_EQ(popover->width(), 280 + 2 * 12);
    EXPECT_NE(popover->findChild<QWidget*>("info.diagram"), nullptr);
    // VoiceOver reads the text; the picture is not listed.
    EXPECT_TRUE(korvix_ui::testing::listed(*popover, "info.popover.text"));
    EXPECT_FALSE(korvix_ui::testing::listed(*popover, "info.diagram"));
    // Its arrow's tip is on the button's bottom edge, centred under it.
    const QPoint tip = info->mapToGlobal(QPoint(info->width() / 2, info->height()));
    EXPECT_EQ(popover->geometry().top(), tip.y());
    EXPECT_NEAR(popover->geometry().center().x(), tip.x(), 1);
    saveToGallery(*popover, "controls-info-popover");

    click(info);
    QApplication::processEvents();
    // processEvents() doesn't deliver deferred deletions when called outside an event loop, so
    // they are flushed by hand. Only then can popover() be expected to be null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(info->shown());
    EXPECT_EQ(info->popover(), nullptr);
}

TEST(InfoButton, LongTextsWrapAndMakeThePopoverTaller) {
    Page page;
    auto* shortInfo = page.add(new InfoButton("Short.", std::nullopt, QString("Gap")));
    // 33 characters repeated 12 times, 396 in all, so that the text can't fit on one line of the
    // popover's fixed width.
    auto* longInfo = page.add(new InfoButton(QString("A long explanation that goes on. ").repeated(12), std::nullopt,
                                             QString("Gap")));
    page.show();
    click(shortInfo);
    click(longInfo);
    // Both popovers have to exist at the same time for the comparison, so opening the second must
    // not have removed the first.
    ASSERT_TRUE(shortInfo->popover() && longInfo->popover());
    EXPECT_EQ(shortInfo->popover()->width(), longInfo->popover()->width());
    EXPECT_GT(longInfo->popover()->height(), shortInfo->popover()->height() + 40);
    // No picture: only the text.
    EXPECT_EQ(shortInfo->popover()->findChild<QWidget*>("info.diagram"), nullptr);
    // Whatever the text holds, it is shown as text.
    auto* markup = page.add(new InfoButton("<b>bold</b> & <img src=x>", std::nullopt, std::nullopt));
    click(markup);
    ASSERT_TRUE(markup->popover());
    auto* text = markup->popover()->findChild<QLabel*>("info.popover.text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
    // Unlike the label, the tooltip is rich text because of its outer wrapper, so the angle
    // brackets and the ampersand of the explanation have to be escaped to appear as typed.
    EXPECT_EQ(markup->toolTip(), "<qt>&lt;b&gt;bold&lt;/b&gt; &amp; &lt;img src=x&gt;</qt>");
    // popover() is null once a popover has closed and been deleted, hence the check before each
    // close.
    for (InfoButton* b : {shortInfo, longInfo, markup})
        if (b->popover()) b->popover()->close();
}

TEST(InfoLabel, TitleThenItsButton) {
    Page page;
    auto* label = page.add(new InfoLabel("Show focus border", "A thin line around the window you are using.",
                                         InfoDiagram::focusBorder));
    page.show();
    EXPECT_EQ(label->infoButton()->accessibleName(), "About Show focus border");
    auto* title = label->findChild<QLabel*>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    // The one is taken off because right() is the last column inside the title. A title at 0 that
    // is 100 wide has right() 99, and a button at 104 gives 104 - 99 - 1 = 4.
    EXPECT_EQ(label->infoButton()->geometry().left() - title->geometry().right() - 1, 4);
    saveToGallery(page.window, "controls-info-label");
}

TEST(SettingAnchor, HighlightsOnlyTheExactIdAndReachesPastTheRow) {
    Page page;
    auto* gap = settingAnchor(new SettingRow("Window gap", "Space between windows."), "layout.gap");
    auto* centre = settingAnchor(new SettingRow("Center the focused window", ""), "layout.center");
    page.add(gap);
    page.add(centre);
    page.show();
    EXPECT_EQ(gap->objectName(), "layout.gap");
    // Looking an anchor up by its id returns the very widget that was passed to settingAnchor(),
    // not a wrapper around it; an unknown id gives null.
    EXPECT_EQ(findAnchor(&page.window, "layout.center"), centre);
    EXPECT_EQ(findAnchor(&page.window, "layout.nothing"), nullptr);

    struct Case {
        std::optional<std::string> highlighted;
        bool gapLit;
    };
    // The third id differs from the row's only in case and must not match. The lit case comes last
    // on purpose: the geometry checks after the loop need the first row still highlighted.
    const Case cases[] = {{std::nullopt, false}, {"layout.center", false}, {"Layout.Gap", false}, {"layout.gap", true}};
    for (const Case& c : cases) {
        // Each pass replaces the highlight of the pass before, so a row that stayed lit from an
        // earlier id would fail the next comparison.
        setHighlightedSetting(&page.window, c.highlighted);
        EXPECT_EQ(anchorHighlighted(gap), c.gapLit) << c.highlighted.value_or("none");
        // Comparing an empty optional with a string is simply false, so the first case expects the
        // second row unlit as well.
        EXPECT_EQ(anchorHighlighted(centre), c.highlighted == "layout.center");
    }
    // The highlight lies behind the row, 8 points wider on each side, as tall.
    QWidget* highlight = nullptr;
    // More than one highlight widget may carry this name, so the visible one is taken.
    for (QWidget* w : page.window.findChildren<QWidget*>("korvix.anchorHighlight"))
        if (w->isVisible()) highlight = w;
    ASSERT_NE(highlight, nullptr);
    // The two rectangles can be compared directly only while both are in the same parent's
    // coordinates. A row at 20 that is 420 wide needs a highlight at 12 that is 436 wide.
    EXPECT_EQ(highlight->geometry(), gap->geometry().adjusted(-8, 0, 8, 0));
    saveToGallery(page.window, "controls-anchor-highlight");

    // It follows the row when the layout moves it.
    page.column->insertWidget(0, new QLabel("A new first line"));
    page.show();
    EXPECT_EQ(highlight->geometry(), gap->geometry().adjusted(-8, 0, 8, 0));
    setHighlightedSetting(&page.window, std::nullopt);
    EXPECT_FALSE(highlight->isVisible());
}

TEST(SettingAnchor, NearestRootDecides) {
    QWidget outer;
    auto* inner = new QWidget(&outer);
    auto* row = settingAnchor(new QLabel("Gap", inner), "layout.gap");
    // No highlight is set on the inner widget yet, so the lookup from the row climbs past it to
    // the outer one.
    setHighlightedSetting(&outer, std::string("layout.gap"));
    EXPECT_EQ(highlightedSetting(row), "layout.gap");
    // Setting an empty value is not the same as setting none: it makes the inner widget a root of
    // its own and stops the lookup there, although the outer one still holds the row's id.
    setHighlightedSetting(inner, std::nullopt);
    EXPECT_EQ(highlightedSetting(row), std::nullopt);
    EXPECT_FALSE(anchorHighlighted(row));
}

enum class Mode { strip, grid, columns };

TEST(Segmented, NaturalOrFullWidthAndChoicesGoToTheOwner) {
    Page page(600);
    std::vector<Mode> chosen;
    auto* natural = page.add(new Segmented<Mode>({{Mode::strip, "Strip"}, {Mode::grid, "Grid"}, {Mode::columns, "Columns"}},
                                                 Mode::grid, [&](Mode m) { chosen.push_back(m); }, false));
    // The empty callback shows that a control without an owner to report to is allowed; the last
    // argument asks for the full row width, here 600 - 40 = 560.
    auto* wide = page.add(new Segmented<Mode>({{Mode::strip, "Strip"}, {Mode::grid, "Grid"}}, Mode::strip, {}, true));
    natural->setAccessibleName("Layout");
    page.show();
    EXPECT_EQ(natural->width(), natural->sizeHint().width());
    EXPECT_LT(natural->width(), 300);
    EXPECT_EQ(wide->width(), page.window.width() - 40);
    EXPECT_EQ(natural->selectedIndex(), 1u);
    EXPECT_TRUE(natural->segments()[1]->isChecked());
    EXPECT_EQ(natural->segments()[2]->accessibleName(), "Columns");
    saveToGallery(page.window, "controls-segmented");

    // The click has to change the selection and report it once. The entry it leaves in the vector
    // stays there and is counted again in the arrow-key check below.
    click(natural->segments()[2]);
    EXPECT_EQ(chosen, std::vector<Mode>{Mode::columns});
    EXPECT_EQ(natural->selection(), Mode::columns);
    // The chosen segment again: nothing to report.
    click(natural->segments()[2]);
    EXPECT_EQ(chosen.size(), 1u);
    // The model's value is shown without calling back.
    natural->setSelection(Mode::strip);
    EXPECT_EQ(natural->selectedIndex(), 0u);
    EXPECT_EQ(chosen.size(), 1u);
    // Arrow keys move the choice and stop at the ends.
    EXPECT_TRUE(key(natural, Qt::Key_Right));
    EXPECT_TRUE(key(natural, Qt::Key_Right));
    key(natural, Qt::Key_Right);
    EXPECT_EQ(chosen, (std::vector<Mode>{Mode::columns, Mode::grid, Mode::columns}));
    // In a right-to-left layout the segments are mirrored, so Right leads to the preceding option:
    // from the columns back to the grid.
    natural->setLayoutDirection(Qt::RightToLeft);
    key(natural, Qt::Key_Right);
    EXPECT_EQ(chosen.back(), Mode::grid);
}

TEST(Segmented, ASelectionOutsideTheOptionsShowsNoSegmentChosen) {
    // 7 is neither of the two values, so there is no index to give. The result is an empty
    // optional rather than index 0, which would pass for a real choice.
    Segmented<int> numbers({{1, "One"}, {2, "Two"}}, 7, {}, false);
    EXPECT_EQ(numbers.selectedIndex(), std::nullopt);
    for (auto* segment : numbers.segments()) EXPECT_FALSE(segment->isChecked());
    // A title with '&' shows it; it marks no mnemonic.
    Segmented<int> amp({{1, "Drag & drop"}}, 1, {}, false);
    EXPECT_EQ(amp.segments()[0]->title(), "Drag & drop");
    EXPECT_EQ(amp.segments()[0]->accessibleName(), "Drag & drop");
}

TEST(PressReader, ReportsEachChangeOnceAndNeverTheStart) {
    QWidget window;
    // The points used below are in the button's own coordinates: 10,10 and 20,20 lie inside the 40
    // by 40 frame, while 90,90 lies outside it.
    auto* button = new SymbolButton("plus", theme::Theme::ink(), 12, QSize(40, 40), "Add", &window);
    window.resize(100, 100);
    window.show();
    std::vector<bool> reports;
    // Attached while the button is up. The reader must not report that starting state, or the
    // sequences below would begin with an extra false.
    PressReader::attach(button, [&](bool pressed) { reports.push_back(pressed); });
    EXPECT_TRUE(reports.empty());
    press(button, {10, 10});
    // Dragged off and back on while held, then let go.
    drag(button, {90, 90});
    drag(button, {20, 20});
    release(button, {20, 20});
    QApplication::processEvents();
    // Press gives true, leaving gives false, coming back gives true and letting go gives false.
    // The second drag and the release share one point, so the last false comes from the release
    // alone.
    EXPECT_EQ(reports, (std::vector<bool>{true, false, true, false}));
    // Disabled in the middle of a press: let go once.
    press(button, {10, 10});
    // No release is sent after this, so the final false has to come from disabling the button.
    // Without it the owner would believe the button was still held.
    button->setEnabled(false);
    QApplication::processEvents();
    EXPECT_EQ(reports, (std::vector<bool>{true, false, true, false, true, false}));
}

// GoogleTest wants all tests of one suite to share a fixture class. The plain SettingToggle tests
// use none, so the test that needs UiFixture gets a suite of its own.
struct ToggleLook : korvix_ui::testing::UiFixture {};

TEST_F(ToggleLook, TheExplanationKeepsItsMutedColourInsideTheRowInBothLooks) {
    Page page;
    auto* row = page.add(new SettingToggle("Dim inactive windows", "Windows you are not using fade back a little.",
                                           std::nullopt, false, {}));
    page.show();
    for (bool dark : {false, true}) {
        theme::SystemLook look;
        look.dark = dark;
        // The look is shared by the whole process, and the labels pick it up from there. It has to
        // be applied and settled before their palettes are read, or the colours could still be
        // those of the previous pass.
        theme::SystemLookCenter::instance().apply(look);
        settle();
        const auto appearance = dark ? theme::Appearance::dark() : theme::Appearance::light();
        // The casts give both pointers one type, which a braced list in a range loop requires.
        for (QLabel* label : {static_cast<QLabel*>(row->row()->detailLabel()), static_cast<QLabel*>(row->row()->titleLabel())}) {
            // Asks for the colour of the role the label really draws its text with, so a palette
            // changed by a parent row would be noticed.
            const QColor shown = label->palette().color(label->foregroundRole());
            const auto& wanted = label == row->row()->detailLabel() ? theme::Theme::inkMuted() : theme::Theme::ink();
            EXPECT_EQ(shown, wanted.resolve(appearance)) << label->text().toStdString() << (dark ? " dark" : " light");
        }
    }
}

TEST(SettingToggle, TheWholeRowSwitchesAndTheModelNeverCallsBack) {
    Page page;
    std::vector<bool> changes;
    auto* dim = page.add(new SettingToggle("Dim inactive windows", "Windows you are not using fade back a little.",
                                           InfoDiagram::dimInactive, false, [&](bool on) { changes.push_back(on); }));
    // Starts switched on and without a callback, to show that the initial state is taken over and
    // that nobody has to listen.
    auto* off = page.add(new SettingToggle("Reduce motion", "", std::nullopt, true, {}));
    page.show();
    EXPECT_EQ(dim->accessibleName(), "Dim inactive windows");
    // The title, the explanation and the switch all switch the row.
    click(dim->row()->titleLabel());
    click(dim->row()->detailLabel());
    // Sent to the row at the switch's position rather than to the switch. Starting from off, the
    // three clicks give on, off, on.
    click(dim, dim->toggle()->geometry().center());
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(dim->toggle()->isChecked());
    // A value coming from the model has to move the switch but not be reported, otherwise model
    // and control would keep answering each other. The count stays at 3.
    dim->setOn(false);
    EXPECT_FALSE(dim->toggle()->isChecked());
    EXPECT_EQ(changes.size(), 3u);
    EXPECT_TRUE(off->isOn());
    saveToGallery(page.window, "controls-setting-toggles");
}

StatusBanner banner(StatusBanner::Severity severity, std::string message, StatusBanner::Action action) {
    return StatusBanner::make(severity, std::move(message), action);
}

TEST(BannerView, ShowsTheActionItOffersAndCallsBack) {
    Page page(520);
    // All three banners share these counters, so a total of 1 after one click of each kind also
    // proves that no other banner answered and that the two callbacks aren't swapped.
    int performed = 0, dismissed = 0;
    auto* plain = page.add(new BannerView(banner(StatusBanner::Severity::info, "Profile “Work” applied.",
                                                 StatusBanner::Action::none),
                                          [&] { ++performed; }, [&] { ++dismissed; }));
    auto* warning = page.add(new BannerView(banner(StatusBanner::Severity::warning,
                                                   "Korvix needs Accessibility access to arrange windows.",
                                                   StatusBanner::Action::openAccessibility),
                                            [&] { ++performed; }, [&] { ++dismissed; }));
    auto* error = page.add(new BannerView(banner(StatusBanner::Severity::error, "The engine stopped unexpectedly.",
                                                 StatusBanner::Action::restartEngine),
                                          [&] { ++performed; }, [&] { ++dismissed; }));
    page.show();
    // No action: icon, message and Dismiss only.
    EXPECT_FALSE(plain->actionButton()->isVisible());
    EXPECT_TRUE(plain->dismissButton()->isVisible());
    EXPECT_EQ(plain->dismissButton()->accessibleName(), "Dismiss");
    EXPECT_EQ(warning->actionButton()->accessibleName(), "Grant access");
    EXPECT_EQ(error->actionButton()->accessibleName(), "Restart engine");
    click(error->actionButton());
    click(warning->dismissButton());
    EXPECT_EQ(performed, 1);
    EXPECT_EQ(dismissed, 1);
    // Each severity tints its banner 8 % behind the content.
    const QImage picture = page.window.grab().toImage();
    auto tintAt = [&](BannerView* view) {
        return picture.pixelColor(view->mapTo(&page.window, QPoint(view->width() / 2, view->height() - 4)));
    };
    EXPECT_NE(tintAt(plain), tintAt(warning));
    EXPECT_NE(tintAt(warning), tintAt(error));
    EXPECT_GT(tintAt(error).redF(), tintAt(error).blueF());
    saveToGallery(page.window, "controls-banners");
}

TEST(BannerView, ALongMessageStopsAtThreeLinesAndTheButtonsKeepTheirSize) {
    Page page(420);
    const std::string longText =
        "The engine could not start because its configuration file was refused; open the log to see which line it "
        "stopped at, correct it in the Layout pane, and start it again. Until then your windows stay where they are.";
    auto* view = page.add(new BannerView(banner(StatusBanner::Severity::error, longText, StatusBanner::Action::revealLog),
                                         {}, {}));
    page.show();
    // The lines depend on the width, so the label is asked with the width the layout really gave
    // it.
    const QStringList lines = view->message()->shownLines(view->message()->width());
    ASSERT_EQ(lines.size(), 3);
    // U+2026 is the ellipsis: the third line has to show that text was left out.
    EXPECT_TRUE(lines.back().endsWith(QChar(0x2026)));
    // The message gives way, not the buttons: a layout short of room would otherwise shrink them
    // below their size hint.
    EXPECT_EQ(view->actionButton()->size(), view->actionButton()->sizeHint());
    EXPECT_EQ(view->dismissButton()->size(), QSize(14, 14));
    // A widget's height is a whole number while line spacing may be fractional, hence the
    // tolerance of 1.
    EXPECT_NEAR(view->message()->height(), 3 * QFontMetricsF(view->message()->font()).lineSpacing(), 1);
    saveToGallery(page.window, "controls-banner-long");
}

TEST(BannerView, AnnouncesWhenShownAndWhenTheTextChanges) {
    std::vector<std::string> spoken;
    Page page;
    auto* view = page.add(new BannerView(banner(StatusBanner::Severity::warning, "Engine restarting.",
                                                StatusBanner::Action::none),
                                         {}, {}, [&](const std::string& m) { spoken.push_back(m); }));
    EXPECT_TRUE(spoken.empty());  // not before it shows
    page.show();
    // The same severity and text again must stay silent. The next call changes the text and is
    // announced, so two entries are expected, not three.
    view->setBanner(banner(StatusBanner::Severity::warning, "Engine restarting.", StatusBanner::Action::none));
    view->setBanner(banner(StatusBanner::Severity::error, "Engine failed to start.", StatusBanner::Action::revealLog));
    EXPECT_EQ(spoken, (std::vector<std::string>{"Engine restarting.", "Engine failed to start."}));
    EXPECT_TRUE(view->actionButton()->isVisible());
    // Away and back: a first showing again.
    view->hide();
    // Showing the banner again counts as an arrival, so the unchanged text is spoken once more and
    // the count goes from 2 to 3.
    view->show();
    EXPECT_EQ(spoken.size(), 3u);
}

TEST(BrandPrimaryButton, SizesByTitleAndFill) {
    Page page(520);
    auto* shortTitle = page.add(new BrandPrimaryButton("Go", std::nullopt, false, false, {}));
    auto* longTitle = page.add(new BrandPrimaryButton("Open System Settings to grant access", "onboarding.open",
                                                      false, false, {}));
    auto* filled = page.add(new BrandPrimaryButton("Continue", "onboarding.continue", false, true, {}));
    auto* disabled = page.add(new BrandPrimaryButton("Turn On", std::nullopt, false, false, {}));
    disabled->setEnabled(false);
    page.show();
    // The title needs far less than this, so the minimum width of 96 applies.
    EXPECT_EQ(shortTitle->size(), QSize(96, 32));
    const int text = QFontMetrics(longTitle->font()).horizontalAdvance(longTitle->title());
    // Beyond the minimum the width follows the title: text 240 wide gives a button of about 276.
    EXPECT_NEAR(longTitle->width(), text + 36, 1);
    EXPECT_EQ(filled->width(), page.window.width() - 40);
    EXPECT_EQ(shortTitle->objectName(), "");
    EXPECT_EQ(longTitle->objectName(), "onboarding.open");
    EXPECT_EQ(longTitle->accessibleName(), "Open System Settings to grant access");
    saveToGallery(page.window, "controls-brand-buttons");
}

// The columns of a picture of `widget` that differ from a picture of it
// after `change`: where what the change took away was drawn.
std::pair<int, int> changedColumns(QWidget& widget, const std::function<void()>& change) {
    // Both pictures have to be equally large, since they are compared at the same coordinates. The
    // change may therefore alter what is drawn but not the widget's size.
    const QImage before = widget.grab().toImage();
    change();
    const QImage after = widget.grab().toImage();
    // Start values that lie outside the picture on opposite sides. If no pixel differs, the result
    // has first greater than last, which callers check before they trust the numbers.
    int first = after.width(), last = -1;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y)) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    // In points: the first and the last point a changed pixel covers.
    const double ratio = after.devicePixelRatio();
    // Rounds outwards to whole points. At a ratio of 2, changed pixels 25 to 40 give floor(12.5) =
    // 12 and ceil(20.5) - 1 = 20, the points that contain them.
    return {int(std::floor(first / ratio)), int(std::ceil((last + 1) / ratio)) - 1};
}

// A pop-up is as wide as its widest option needs and shows the chosen one
// whole from inside its padding at the leading edge, clear of the chevron at
// the trailing one, in either direction; only a row that gives it less than
// its ideal width cuts the title.
TEST(PopUpButton, TheTitleStartsAtTheLeadingEdgeInsideThePaddingAndStaysClearOfTheChevron) {
    struct Case {
        // How many points the button is made narrower than its natural width; 0 leaves it room for
        // the whole title.
        int squeeze;
        int shown;  // the option's tag
        bool whole;
    };
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft})
        for (const Case c : {Case{0, 0, true}, Case{0, 1, true}, Case{30, 0, false}, Case{90, 0, false}}) {
            SCOPED_TRACE(std::to_string(c.squeeze) + " narrower, option " + std::to_string(c.shown) +
                         (direction == Qt::LeftToRight ? ", left to right" : ", right to left"));
            Page page(520);
            page.window.setLayoutDirection(direction);
            auto* popUp = page.add(new PopUpButton({{"Vim keys and arrows", 0}, {"Arrow keys", 1}}, c.shown, {}));
            page.show();
            const int natural = popUp->width();
            // A fixed width stands in for a row that is too tight. It also keeps the button from
            // resizing when its title is removed for the second picture.
            popUp->button()->setFixedWidth(natural - c.squeeze);
            QApplication::processEvents();
            BorderedButton& button = *popUp->button();
            ASSERT_EQ(button.width(), natural - c.squeeze);
            EXPECT_EQ(button.shownTitle() == button.title(), c.whole) << button.shownTitle().toStdString();
            // The chevron and the border are in both pictures and cancel out, leaving only the
            // title's columns. This erases the title, so the comparison of shown and full title
            // has to come first.
            const auto [first, last] = changedColumns(button, [&] { button.setTitle(QString()); });
            ASSERT_LE(first, last) << "the title was drawn";
            // 12 points of padding on each side, and the chevron's 14 beside it.
            const int width = button.width();
            // With a width of 180 the title has to start at 12 to 14 and end at 154 or before. The
            // two points of play allow for the gap before a letter's first ink.
            if (direction == Qt::LeftToRight) {
                EXPECT_GE(first, 12);
                EXPECT_LE(first, 14) << "at the leading edge";
                EXPECT_LE(last, width - 12 - 14);
            } else {
                // The mirror image: in a width of 180 the title may not begin before 26 and has to
                // end between 165 and 167. The last column is the width minus 1, hence the extra
                // one.
                EXPECT_GE(first, 12 + 14);
                EXPECT_LE(last, width - 1 - 12);
                EXPECT_GE(last, width - 1 - 14) << "at the leading edge";
            }
        }
    // The width does not follow the choice.
    PopUpButton popUp({{"Vim keys and arrows", 0}, {"Arrow keys", 1}}, 0, {});
    // Measured with the longer option chosen, then with the shorter one, so a width that followed
    // the selection would shrink here.
    const int widest = popUp.sizeHint().width();
    popUp.setSelection(1);
    EXPECT_EQ(popUp.sizeHint().width(), widest);
}

// A label wider than its text starts it at the window's leading edge, as a
// Mac does, whatever the text's script: English in an Arabic window stands at
// the right, Arabic in an English window at the left; trailing is mirrored too.
TEST(ThemedLabel, TextStandsAtTheWindowsLeadingEdgeWhateverItsScript) {
    enum class Side { left, right };
    struct Case {
        Qt::LayoutDirection direction;
        QString text;
        // Qt mirrors left and right alignment in a right-to-left layout, so left here means
        // leading and right means trailing; the expected side is given separately.
        Qt::Alignment alignment;
        bool wraps;
        Side side;
    };
    const QString english = QStringLiteral("Launch at login");
    const QString arabic = QStringLiteral("\u0627\u0644\u0639\u0631\u0628\u064a\u0629");
    const Case cases[] = {
        {Qt::LeftToRight, english, Qt::AlignLeft, false, Side::left},
        {Qt::RightToLeft, english, Qt::AlignLeft, false, Side::right},
        {Qt::RightToLeft, english, Qt::AlignLeft, true, Side::right},
        {Qt::RightToLeft, english, Qt::AlignRight, false, Side::left},
        {Qt::RightToLeft, arabic, Qt::AlignLeft, false, Side::right},
        {Qt::LeftToRight, arabic, Qt::AlignLeft, false, Side::left},
        {Qt::LeftToRight, arabic, Qt::AlignRight, false, Side::right},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + (c.direction == Qt::LeftToRight ? ", left to right" : ", right to left") +
                     (c.alignment & Qt::AlignRight ? ", trailing" : ", leading") + (c.wraps ? ", wrapping" : ""));
        Page page(400);
        // Set on the window rather than the label, because the label has to take its direction
        // from there and not from its text.
        page.window.setLayoutDirection(c.direction);
        auto* label = page.add(new ThemedLabel(c.text, theme::Typeface::body(), theme::Theme::ink()));
        label->setAlignment(c.alignment | Qt::AlignVCenter);
        label->setWordWrap(c.wraps);
        page.show();
        const auto [first, last] = changedColumns(*label, [&] { label->setText(QString()); });
        ASSERT_LE(first, last) << "the text was drawn";
        // If the ink filled more than half of the label, being near one edge would say little
        // about which side it was aligned to.
        ASSERT_LT(last - first, label->width() / 2) << "narrower than its label";
        // On either side the ink may begin up to two points from the edge. In a label 360 wide the
        // last column is 359, so text at the right has to reach 357.
        if (c.side == Side::left)
            EXPECT_LE(first, 2);
        else
            EXPECT_GE(last, label->width() - 3);
    }
}

// A separate suite because the plain BrandPrimaryButton tests don't use this fixture.
struct PressedButton : korvix_ui::testing::UiFixture {};

TEST_F(PressedButton, HoverLightensAndAPressDarkensWithTheSnappySpring) {
    Page page;
    int clicks = 0;
    auto* button = page.add(new BrandPrimaryButton("Send", std::nullopt, false, false, [&] { ++clicks; }));
    // The flag says whether motion is reduced. False asks for the full animation, so that the
    // values in between can be observed.
    motion::setMotionRoot(&page.window, false);
    page.show();
    hover(button, true);
    EXPECT_DOUBLE_EQ(button->hoverVeilNow(), 0.08) << "hovering alone is not animated";
    press(button, {5, 5});
    EXPECT_TRUE(button->pressedLook());
    // Early enough to catch the veil between its two ends; the longer wait below lets it come to
    // rest at exactly 0.14.
    settle(std::chrono::milliseconds(50));
    EXPECT_GT(button->pressVeilNow(), 0.0);
    EXPECT_LT(button->pressVeilNow(), 0.14) << "on its way";
    settle(std::chrono::milliseconds(400));
    EXPECT_DOUBLE_EQ(button->pressVeilNow(), 0.14);
    // The pointer is still over the button, so the lightening is held back by the press and not by
    // leaving.
    EXPECT_DOUBLE_EQ(button->hoverVeilNow(), 0) << "no lightening while pressed";
    release(button, {5, 5});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->pressedLook());
    // With reduced motion the press shows at once.
    motion::setMotionRoot(&page.window, true);
    // No waiting before the check: with reduced motion the full value has to be there as soon as
    // the press is handled.
    press(button, {5, 5});
    EXPECT_DOUBLE_EQ(button->pressVeilNow(), 0.14);
    release(button, {5, 5});
    hover(button, false);
    EXPECT_DOUBLE_EQ(button->hoverVeilNow(), 0);
    button->setEnabled(false);
    click(button);
    // The two completed presses account for both clicks; the click on the disabled button must add
    // nothing.
    EXPECT_EQ(clicks, 2);
}

// A separate suite because the plain BannerView tests don't use this fixture.
struct BannerMotion : korvix_ui::testing::UiFixture {};

TEST_F(BannerMotion, EntersFadingAndSlidingDownOrOnlyFading) {
    Page page;
    auto* banner = page.add(new BannerView(StatusBanner::make(StatusBanner::Severity::info, "Saved."), {}, {}));
    page.show();
    banner->enter(false);
    // Read before any time has passed, so this is the starting position, 6 points above the final
    // one.
    EXPECT_DOUBLE_EQ(banner->offsetNow(), -6);
    settle(std::chrono::milliseconds(110));
    EXPECT_LT(banner->offsetNow(), 0);
    EXPECT_GT(banner->offsetNow(), -6);
    settle(std::chrono::milliseconds(300));
    EXPECT_DOUBLE_EQ(banner->offsetNow(), 0);
    // The effect has to be removed after the fade, not just left at full opacity, since a widget
    // with an effect is painted through an extra picture.
    EXPECT_EQ(banner->graphicsEffect(), nullptr) << "fully shown: no fade left";
    banner->enter(true);
    EXPECT_DOUBLE_EQ(banner->offsetNow(), 0) << "reduced motion only fades";
    bool gone = false;
    // Called straight after a fade-in was started, without waiting for it, so leaving has to take
    // over from an entrance under way. The callback has to run by the end, with the banner back at
    // -6.
    banner->leave(false, [&] { gone = true; });
    settle(std::chrono::milliseconds(400));
    EXPECT_TRUE(gone);
    EXPECT_DOUBLE_EQ(banner->offsetNow(), -6);
}

TEST(BrandPrimaryButton, ReturnReachesOnlyTheDefaultButton) {
    Page page;
    int sent = 0, other = 0;
    auto* field = page.add(new QLineEdit);
    // The third argument makes this the default button. The other button below passes false and
    // must not react to Return, even when the key is sent to it.
    page.add(new BrandPrimaryButton("Send", "feedback.send", true, false, [&] { ++sent; }));
    auto* second = page.add(new BrandPrimaryButton("Other", std::nullopt, false, false, [&] { ++other; }));
    page.show();
    field->setFocus();
    key(field, Qt::Key_Return);
    // Enter on the number pad carries the keypad modifier, which must not count as a real one.
    // Sent to the other button, it still triggers the default, giving the second of the two sends.
    key(second, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(sent, 2);
    EXPECT_EQ(other, 0);
    // With a modifier, Return is not the default action.
    key(field, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(sent, 2);
}

// Its menu opens on the chosen option: Down and Return choose the next one,
// Escape closes it choosing nothing.
TEST(PopUpButton, TheMenuOpensOnTheChosenOptionAndTakesTheArrowsReturnAndEscape) {
    std::vector<int> chosen;
    PopUpButton placement({{"App default", 0}, {"Center", 1}, {"Left half", 2}}, 1,
                          [&](int tag) { chosen.push_back(tag); });
    placement.show();
    QMenu& menu = *placement.menu();
    // Sends the key straight to the menu and handles it before returning, so the test doesn't
    // depend on which window has the keyboard focus.
    auto keyDown = [&](int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&menu, &press);
    };
    // popup() returns at once, whereas exec() would wait until the menu closed and leave no chance
    // to send it keys.
    menu.popup(placement.mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(menu.activeAction());
    // An action's data is its option's tag, so this checks that the chosen option is the active
    // one, not the first in the list.
    EXPECT_EQ(menu.activeAction()->data().toInt(), 1);
    keyDown(Qt::Key_Down);
    keyDown(Qt::Key_Return);
    EXPECT_EQ(chosen, std::vector<int>{2});
    EXPECT_EQ(placement.selection(), 2);
    EXPECT_FALSE(menu.isVisible());

    menu.popup(placement.mapToGlobal(QPoint(0, 0)));
    // The menu now opens on the option picked a moment ago. Up moves the highlight to tag 1, and
    // Escape has to drop that move: neither a report nor a new selection follows.
    EXPECT_EQ(menu.activeAction()->data().toInt(), 2);
    keyDown(Qt::Key_Up);
    keyDown(Qt::Key_Escape);
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(chosen, std::vector<int>{2});
}

TEST(AccentLink, ClicksAndUnderlinesOnHover) {
    Page page;
    int runs = 0;
    auto* link = page.add(new AccentLink("Set up later", std::nullopt, [&] { ++runs; }));
    page.show();
    EXPECT_EQ(link->objectName(), "");
    EXPECT_EQ(link->accessibleName(), "Set up later");
    // The link was given no identifier, so it is looked up by the name it is read out with.
    EXPECT_EQ(korvix_ui::testing::listed(page.window, "Set up later")->role, "link") << "a button read as a link";
    // Hovered before the picture is saved, so that the picture shows the link in its hovered
    // state.
    hover(link, true);
    EXPECT_TRUE(link->hovering());
    saveToGallery(page.window, "controls-accent-link");
    click(link);
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace korvix_ui::controls
