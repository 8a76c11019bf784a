// The onboarding window: its pages from welcome to "Turn On Korvix", how one
// page gives way to the next (for the eye and for VoiceOver), the title's
// fit, the footer on each, the permission page's wait (polled once a second while
// shown, moving on 0.8 s after the grant, the repair on return or after the
// patience), the style page's choices written into the flow, the enable
// page's demo and problem line, and every way of leaving early. Pictures of
// every page.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "app/core/engine_link/tests/state_builder.h"
#include "app/ui/controls/accent_link.h"
#include "app/ui/controls/bordered_button.h"
#include "app/ui/controls/brand_primary_button.h"
#include "app/ui/controls/line_limited_label.h"
#include "app/ui/controls/pop_up_button.h"
#include "app/ui/controls/progress_spinner.h"
#include "app/ui/controls/segmented.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/controls/toggle.h"
#include "app/ui/design/brand_scene.h"
#include "app/ui/design/strip_stage.h"
#include "app/ui/desktop/voice_over.h"
#include "app/ui/desktop/window_record.h"
#include "app/ui/layout_picker/layout_mode_card.h"
#include "app/ui/motion/widget_opacity.h"
#include "app/ui/onboarding/accessibility_page.h"
#include "app/ui/onboarding/check_row_view.h"
#include "app/ui/onboarding/dot_row.h"
#include "app/ui/onboarding/enable_page.h"
#include "app/ui/onboarding/onboarding_footer.h"
#include "app/ui/onboarding/onboarding_window.h"
#include "app/ui/onboarding/plate.h"
#include "app/ui/onboarding/strip_demo.h"
#include "app/ui/onboarding/style_page.h"
#include "app/ui/tests/gallery.h"
#include "app/ui/tests/listed_elements.h"
#include "app/ui/tests/ui_fixture.h"
#include "app/ui/theme/keycap.h"

namespace korvix_ui::onboarding {
namespace {

namespace core = korvix_app;
using core::onboarding::OnboardingStep;
using core::runtime::seconds;
using core::settings::LayoutAxis;
using core::settings::LayoutMode;
using core::store::SystemNotification;

// Opens a real onboarding window over a store built on the fixture's environment and records what
// comes out of it: closes, spoken announcements and trust reads. Tests set the inputs (mac,
// connected, room) and then call open(); the helpers below click through the pages and settle
// after each action, so expectations meet a page at rest.
struct OnboardingTest : testing::UiFixture {
    std::unique_ptr<OnboardingWindow> window;
    int closes = 0;
    std::vector<std::string> spoken;
    // Each entry is a screen's id and whether it is the built-in one. The default is a single
    // external screen, which gives the style page no reason to offer the opt-out.
    std::vector<core::onboarding::ConnectedScreen> connected{{1, false}};
    core::setup_check::MacSetupSnapshot mac;
    int healthReads = 0;
    // The height the screen leaves the window; none: not known.
    std::optional<int> room;

    // Extends the fixture's environment with two readers that look at members when they are
    // called, so a test can change the answer under a running window.
    core::store::AppEnvironment environment() override {
        auto e = UiFixture::environment();
        // This lambda is a coroutine: its captured this lives in the lambda object, not in the
        // coroutine's frame, so the stored function has to outlive the task it returns.
        e.readSetup = [this](std::vector<std::string>) -> core::runtime::Task<core::setup_check::MacSetupSnapshot> {
            co_return mac;
        };
        e.isTrusted = [this] {
            // The count lets a test tell polling from not polling without looking inside the view.
            ++healthReads;
            return trusted;
        };
        return e;
    }

    // Trust and the settings document are in place before makeStore(), so the store starts from a
    // person who is not onboarded yet. turnOn and setUpLater stay empty in the services, which
    // makes the window install its own handlers, the ones under test.
    void open(bool withTrust = false) {
        trusted = withTrust;
        core::settings::PersistedSettings document;
        document.onboarded = false;
        writeSettings(document);
        // Not launched: the store's own health loop would read the trust too.
        makeStore();
        OnboardingView::Services services;
        services.announce = [this](const std::string& text) { spoken.push_back(text); };
        // Read at each call, while the room below is asked for only once, in the window's
        // constructor; a test has to set room before open().
        services.screens = [this] { return connected; };
        services.screenRoom = [this] { return room; };
        window = std::make_unique<OnboardingWindow>(*store, services, [this] { ++closes; });
        window->show();
        settle(seconds(1));
    }
    OnboardingView& view() const { return *window->view(); }
    OnboardingFooter& footer() const { return *view().footer(); }
    OnboardingStep step() const { return store->onboarding().step(); }
    // Half a second is longer than the change from one page to the next, so the new page stands in
    // place and the old one is gone on return.
    void primary() {
        footer().primary()->click();
        settle(seconds(0.5));
    }
    // Advances the flow in the store instead of clicking, so passing the permission page sends no
    // prompt and waits for no grant. It only goes forward: the target must be the current step or
    // a later one.
    void toStep(OnboardingStep target) {
        while (step() != target) {
            auto flow = store->onboarding();
            flow.advance(true, false);
            store->setOnboarding(flow);
        }
        settle(seconds(0.5));
    }
    // "Turn On Korvix" on the last page of a window just opened.
    void turnOnFromTheLastPage() {
        open(true);
        toStep(OnboardingStep::enable);
        primary();
    }
    // Leaves early by the footer's "Set up later" or by the close button.
    void leave(bool byLink) {
        if (byLink)
            footer().later()->click();
        else
            window->close();
        settle();
    }
    // One more run within a test: a folder of its own; the last run's window and store gone.
    void startOver(const std::string& name) {
        // The window goes first, because its style page holds a plain reference to the store; the
        // store is shut down before it is destroyed. On a test's first run there is no store yet,
        // hence the check. Only closes is set back to zero: mac, connected and spoken keep what
        // the last run left.
        window.reset();
        if (store) run(store->shutdown());
        store.reset();
        folder = scratch.path() / name;
        closes = 0;
    }
};

TEST_F(OnboardingTest, TheWelcomePageAndItsFooter) {
    open();
    EXPECT_EQ(window->objectName(), "onboarding");
    EXPECT_EQ(window->windowTitle(), "Korvix");
    // 720 wide, and at least as tall as the welcome page needs under its hero, 580 at least.
    const int opened = window->size().height();
    // The height is compared with bounds, not with a number, as it follows the tallest page and so
    // the text measurements; only the width is fixed.
    EXPECT_EQ(window->size().width(), 720);
    EXPECT_GE(opened, 580);
    EXPECT_GE(opened, view().heightFitting(720));
    EXPECT_EQ(window->minimumSize(), QSize(640, 480));
    EXPECT_EQ(view().stepLabel()->text(), "Step 1 of 4");
    EXPECT_EQ(view().title()->text(), "Your workspace, your way.");
    // At a height of 580 this is 278.4, rounded to 278, the value expected again at the end of the
    // test.
    EXPECT_EQ(view().heroHeight(), int(std::round(opened * 0.48)));
    // The three points show whole: the page does not scroll, and each text has the lines it needs.
    EXPECT_FALSE(view().scrollArea()->verticalScrollBar()->isVisible());
    // The three points carry no object names, so they are picked out as wrapping labels that end
    // in a full stop. The count after the loop makes sure the loop checked something.
    const auto texts = view().page()->findChildren<controls::ThemedLabel*>();
    int promises = 0;
    for (const auto* text : texts)
        if (text->wordWrap() && text->text().endsWith('.') && text != view().stepLabel()) {
            ++promises;
            // A label lower than its heightForWidth would cut its last line. The next check maps
            // its bottom edge into the viewport, so text lying under the footer is caught as well.
            EXPECT_GE(text->height(), text->heightForWidth(text->width())) << text->text().toStdString();
            EXPECT_LE(text->mapTo(view().scrollArea()->viewport(), QPoint(0, text->height())).y(),
                      view().scrollArea()->viewport()->height())
                << text->text().toStdString();
        }
    EXPECT_EQ(promises, 3);
    EXPECT_TRUE(footer().later()->isVisible());
    EXPECT_FALSE(footer().back()->isVisible());
    EXPECT_FALSE(footer().spinner()->isVisible());
    EXPECT_EQ(footer().primary()->title(), "Continue");
    EXPECT_EQ(footer().primary()->objectName(), "onboarding.0.primary");
    // The current step's dot is 20 wide, the other three 6.
    EXPECT_EQ(footer().dots()->shownWidths(), (std::vector<double>{20, 6, 6, 6}));
    EXPECT_EQ(footer().dots()->accessibleName(), "Step 1 of 4");
    testing::saveToGallery(*window, "onboarding/welcome");
    // The page scrolls only when it does not fit.
    window->resize(720, 760);
    settle(seconds(0.5));
    EXPECT_FALSE(view().scrollArea()->verticalScrollBar()->isVisible());
    // The minimum size: here the welcome page no longer fits, and the hero is 480 * 0.48 = 230.4,
    // rounded to 230.
    window->resize(640, 480);
    settle(seconds(0.5));
    EXPECT_TRUE(view().scrollArea()->verticalScrollBar()->isVisible());
    EXPECT_EQ(view().heroHeight(), 230) << "48 % of 480";
    // A known height again for the numbers below: 580 * 0.24 = 139.2 gives the 139 of the later
    // pages' hero.
    window->resize(720, 580);
    settle(seconds(0.5));

    primary();
    EXPECT_EQ(step(), OnboardingStep::accessibility);
    EXPECT_EQ(view().stepLabel()->text(), "Step 2 of 4");
    EXPECT_EQ(view().heroHeight(), 139) << "24 % of 580";
    EXPECT_TRUE(footer().back()->isVisible());
    // Going back restores the taller hero too, so the height depends on the step and not on which
    // way it was reached.
    footer().back()->click();
    settle(seconds(1));
    EXPECT_EQ(step(), OnboardingStep::welcome);
    EXPECT_EQ(view().heroHeight(), 278);
}

// Whether `part` shows whole on the page as it stands, the page not scrolled:
// its bottom above the footer.
void expectShownWhole(OnboardingView& view, QWidget* part, const std::string& name) {
    QScrollArea* scroll = view.scrollArea();
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << name << ": the page scrolls";
    // An assertion in a helper returns from the helper only; the calling test goes on with its
    // next part.
    ASSERT_TRUE(part->isVisible()) << name;
    // The point just below the part's last row, in the viewport's coordinates; it may equal the
    // viewport's height but not pass it.
    const QPoint bottom = part->mapTo(scroll->viewport(), QPoint(0, part->height()));
    EXPECT_LE(bottom.y(), scroll->viewport()->height()) << name;
}

// The window opens as tall as its tallest page needs: every page shows whole
// with every part it may show (the repair section with its button, the
// built-in screen's opt-out and the setup warning, the problem line), and the
// window keeps its size from page to page.
TEST_F(OnboardingTest, EveryPageShowsWholeInTheWindowAsItOpens) {
    // Set before open(), because the window picks its height once, in its constructor. Both
    // findings and a built-in screen beside an external one make the style page show its optional
    // lines.
    mac.stageManagerEnabled = true;
    mac.edgeTilingEnabled = true;
    connected = {{5, false}, {1, true}};
    open();
    const QSize opened = window->size();
    EXPECT_FALSE(view().scrollArea()->verticalScrollBar()->isVisible()) << "welcome";

    toStep(OnboardingStep::accessibility);
    // The button asks for the permission; the notification after it stands for the person coming
    // back without having granted it, which brings up the repair section at once.
    primary();
    notifications->post(SystemNotification::applicationDidBecomeActive);
    settle();
    AccessibilityPage* access = view().accessibilityPage();
    ASSERT_NE(access, nullptr);
    expectShownWhole(view(), access->repairSection(), "the repair section");
    expectShownWhole(view(), access->resetButton(), "Reset Permission");
    EXPECT_EQ(window->size(), opened);

    toStep(OnboardingStep::style);
    StylePage* style = view().stylePage();
    ASSERT_NE(style, nullptr);
    expectShownWhole(view(), style->leaveBuiltIn(), "the built-in screen's opt-out");
    expectShownWhole(view(), style->setupWarning(), "the setup warning");
    EXPECT_EQ(window->size(), opened);

    toStep(OnboardingStep::enable);
    // Long enough to need two lines, which is checked below; a short message would not show
    // whether the page keeps room for the second.
    store->reportRecoverable("Korvix could not start its engine: the program was not found where it was installed, "
                             "so nothing was changed. Install Korvix again, then turn it on.");
    settle();
    ASSERT_NE(view().enablePage(), nullptr);
    expectShownWhole(view(), view().enablePage()->detail(), "the problem line");
    EXPECT_EQ(view().enablePage()->detail()->shownLines(view().enablePage()->detail()->width()).size(), 2);
    EXPECT_EQ(window->size(), opened);
    testing::saveToGallery(*window, "onboarding/enable-problem-long");
}

// Nothing takes room the window's sizes do not give it: the hero's line lies
// inside the hero, so at 580 points the page has all of 580 less the hero
// and the 64-point footer; the settings picture is its 36-point row with 10
// points above and below, the row's shadow falling into that padding.
TEST_F(OnboardingTest, ThePageHasTheRoomBetweenTheHeroAndTheFooter) {
    open();
    // Fixed at 580 because the window may open taller, and the sums below need a known height.
    window->resize(720, 580);
    toStep(OnboardingStep::accessibility);
    settle(seconds(0.5));
    const QWidget* pageArea = view().scrollArea();
    EXPECT_EQ(view().heroHeight(), 139);
    EXPECT_EQ(pageArea->mapTo(window.get(), QPoint(0, 0)).y(), 139) << "right under the hero";
    EXPECT_EQ(footer().size().height(), 64);
    // 580 less 139 for the hero and 64 for the footer leaves 377.
    EXPECT_EQ(pageArea->height(), 580 - 139 - 64);

    QWidget* picture = view().accessibilityPage()->settingsPicture();
    const auto parts = picture->findChildren<QWidget*>();
    const auto found = std::find_if(parts.begin(), parts.end(), [](QWidget* part) {
        // Plate declares no Q_OBJECT, so Qt's typed child search cannot tell it from any other
        // widget and a dynamic_cast has to. The shadow singles out the list row among the plates.
        const auto* plate = dynamic_cast<Plate*>(part);
        return plate && plate->look().shadow;
    });
    ASSERT_NE(found, parts.end()) << "the list row";
    const QWidget* row = *found;
    EXPECT_EQ(row->width(), 220);
    // The widget is 39 high: 36 of visible row and the 3 that Plate::shadowRoom adds below it.
    EXPECT_EQ(row->height() - Plate::shadowRoom, 36);
    EXPECT_EQ(row->mapTo(picture, QPoint(0, 0)).y(), 10);
    // 56 in all, not 59: the row's 3 points of shadow lie within the lower 10 points of padding.
    EXPECT_EQ(picture->height(), 10 + 36 + 10);
}

// A screen with less room than the tallest page needs: the window keeps to
// it, and a page that does not fit scrolls to what it holds.
TEST_F(OnboardingTest, OnAScreenWithLessRoomThePagesScroll) {
    mac.edgeTilingEnabled = true;
    // Below the preferred 580 but above the minimum of 480, so it is the screen that decides the
    // height and not one of the window's own limits.
    room = 520;
    open(true);
    EXPECT_EQ(window->size(), QSize(720, 520));
    toStep(OnboardingStep::style);
    QScrollBar* bar = view().scrollArea()->verticalScrollBar();
    EXPECT_TRUE(bar->isVisible());
    // At the end of the range the warning, the page's last part, has to be in view; were the range
    // too short, its bottom would still lie under the footer.
    bar->setValue(bar->maximum());
    settle();
    QWidget* warning = view().stylePage()->setupWarning();
    const QPoint bottom = warning->mapTo(view().scrollArea()->viewport(), QPoint(0, warning->height()));
    EXPECT_LE(bottom.y(), view().scrollArea()->viewport()->height()) << "reached by scrolling";
}

// Catches the change between two pages in mid-flight, once with full motion and once with reduced
// motion. Under way, both pages are partly transparent; with full motion they may also be up to 6
// points from their places, with reduced motion they must not move at all.
TEST_F(OnboardingTest, AStepChangeBringsTheNewPageUpIntoPlaceWhileTheOldOneSinksAway) {
    struct Case {
        std::string name;
        bool reduced;
        double midway;  // seconds into the change
    };
    const Case cases[] = {{"full motion", false, 0.1}, {"reduced motion: a plain fade", true, 0.05}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case, so the second run does not start from the settings of the first.
        folder = scratch.path() / c.name;
        // Applied before open(), so the whole life of the window runs under the case's look.
        theme::SystemLookCenter::instance().apply({.reduceMotion = c.reduced});
        open();
        QWidget* viewport = view().scrollArea()->viewport();
        // Taken before the click: afterwards page() is already the new page, and the old one is
        // reached through leavingPage().
        const QPoint oldAt = view().page()->mapTo(viewport, QPoint(0, 0));
        footer().primary()->click();
        settle(seconds(c.midway));

        QWidget* page = view().page();
        EXPECT_EQ(view().title()->text(), "Allow Korvix to move windows");
        // Strictly between 0 and 1: a page that jumped straight to its end, or had not begun to
        // appear, would fail.
        const double entering = motion::widgetOpacity(page);
        EXPECT_GT(entering, 0);
        EXPECT_LT(entering, 1);
        const int midY = page->mapTo(viewport, QPoint(0, 0)).y();
        QWidget* leaving = view().leavingPage();
        ASSERT_NE(leaving, nullptr);
        EXPECT_GT(motion::widgetOpacity(leaving), 0);
        EXPECT_LT(motion::widgetOpacity(leaving), 1);
        // y() counts from the leaving page's parent and oldAt from the viewport, so the difference
        // is right as long as both have the same origin.
        const int sunk = leaving->y() - oldAt.y();
        EXPECT_GE(sunk, 0);
        EXPECT_LE(sunk, 6);
        if (c.reduced) {
            EXPECT_EQ(sunk, 0);
        }
        // Automation and VoiceOver find the title by its name, so the old page must not offer a
        // second one while it fades.
        EXPECT_EQ(window->findChildren<QWidget*>("onboarding.title").size(), 1u) << "the old page is gone already";
        testing::saveToGallery(*window, c.reduced ? "onboarding/step-change-reduced" : "onboarding/step-change");

        settle(seconds(0.5));
        EXPECT_EQ(view().page(), page);
        EXPECT_EQ(motion::widgetOpacity(page), 1);
        // The halfway position less the final one. Positive means the page stood lower and came
        // up, as y grows downwards.
        const int risen = midY - page->mapTo(viewport, QPoint(0, 0)).y();
        if (c.reduced) {
            EXPECT_EQ(risen, 0) << "in place all along";
        } else {
            EXPECT_GT(risen, 0) << "it was below its place";
            EXPECT_LE(risen, 6);
        }
        EXPECT_EQ(view().leavingPage(), nullptr);
        window.reset();
        run(store->shutdown());
        store.reset();
        // The look center is one object for the whole process; without this the reduced motion
        // would carry over into the tests that follow.
        theme::SystemLookCenter::instance().apply({});
    }
}

// Checks the order in which a title gives way: it wraps onto two lines at full size, then shrinks
// down to 0.8, and only when that is not enough does it end in an ellipsis. Each case names the
// stage it should reach at its window width.
TEST_F(OnboardingTest, ALongTitleShrinksToFourFifthsBeforeItIsCut) {
    struct Case {
        int windowWidth;
        QString title;
        // Unscoped, so its values are reached as Case::whole, Case::shrunk and Case::cut.
        enum { whole, shrunk, cut } fit;
    };
    const QString medium =
        "Allow Korvix to move and resize the windows of every application you use, on every display you connect";
    const QString longer =
        "Allow Korvix to move and resize the windows of every application you use, on every display you connect, "
        "in every workspace and on every Space you make";
    const Case cases[] = {
        {720, "Ready", Case::whole},
        {640, "Allow Korvix to move windows", Case::whole},
        {720, medium, Case::shrunk},
        {640, medium, Case::shrunk},
        {640, longer, Case::cut},
        {640, "Zugriffsberechtigungsverwaltungseinstellungenübersichtsseite", Case::shrunk},
    };
    open();
    controls::LineLimitedLabel* title = view().title();
    // Read once before any title is set, to compare with after each case.
    const double fullSize = title->font().pointSizeF();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString() + " at " + std::to_string(c.windowWidth));
        window->resize(c.windowWidth, 580);
        title->setText(c.title);
        for (int round = 0; round < 3; ++round) settle();  // the title, its header, then the page lay out anew
        const double scale = title->scaleAt(title->width());
        const QStringList lines = title->shownLines(title->width());
        EXPECT_LE(lines.size(), 2);
        EXPECT_EQ(title->height(), title->heightForWidth(title->width())) << "as high as its lines";
        switch (c.fit) {
            case Case::whole:
                EXPECT_EQ(scale, 1);
                break;
            case Case::shrunk:
                EXPECT_LT(scale, 1);
                // The lower bound is included, so a title that just fits at four fifths still
                // counts as shrunk.
                EXPECT_GE(scale, 0.8);
                break;
            case Case::cut:
                // Compared exactly: a cut title stays right at the limit and never goes below it.
                EXPECT_EQ(scale, 0.8);
                break;
        }
        const QString shown = lines.join(QString());
        // U+2026 is the ellipsis. The comparison works both ways: a cut title must end in it, and
        // one that fits must not.
        EXPECT_EQ(shown.endsWith(QChar(0x2026)), c.fit == Case::cut) << shown.toStdString();
        if (c.fit != Case::cut) {
            // Breaking a line drops the space at the break, so spaces are taken out of both texts
            // before they are compared; the remaining letters must match.
            EXPECT_EQ(QString(shown).remove(' '), QString(c.title).remove(' ')) << "all of it";
        }
        // The shrinking must not alter the label's own font. If it did, the next title would start
        // from the smaller size, and the cases would depend on their order.
        EXPECT_EQ(title->font().pointSizeF(), fullSize) << "the size it shrinks from stays";
    }
    // Pictured once the title, its header and the page have laid out anew, as above.
    window->resize(640, 580);
    title->setText(medium);
    for (int round = 0; round < 3; ++round) settle();
    testing::saveToGallery(*window, "onboarding/title-shrunk");
    title->setText(longer);
    for (int round = 0; round < 3; ++round) settle();
    testing::saveToGallery(*window, "onboarding/title-cut");
}

// The detail under the title keeps to three lines however long its text, as
// high as the lines it shows, and says it was cut.
TEST_F(OnboardingTest, TheDetailKeepsToThreeLines) {
    open();
    window->resize(640, 580);
    controls::LineLimitedLabel* detail = view().detail();
    QString text;
    // Twelve sentences are far more than three lines hold at this width; the trim below removes
    // the space after the last one.
    for (int sentence = 0; sentence < 12; ++sentence) text += "Korvix lines your windows up side by side. ";
    detail->setText(text.trimmed());
    for (int round = 0; round < 3; ++round) settle();
    const QStringList lines = detail->shownLines(detail->width());
    EXPECT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines.back().endsWith(QChar(0x2026))) << lines.back().toStdString();
    EXPECT_EQ(detail->height(), detail->heightForWidth(detail->width()));
    // Unlike the title, the detail goes straight to the ellipsis when it is too long.
    EXPECT_EQ(detail->scaleAt(detail->width()), 1) << "the detail never shrinks";
    testing::saveToGallery(*window, "onboarding/detail-cut");
}

// On each step change VoiceOver goes to the new page's title, a heading; the
// step label above it is never read.
TEST_F(OnboardingTest, VoiceOverLandsOnTheNewTitleAndNeverReadsTheStepLabel) {
    // Records each element the VoiceOver cursor is sent to, as object name and spoken name.
    // Installed on the application, it sees the events of every widget, whichever one they are
    // posted to.
    struct CursorMoves : QObject {
        std::vector<std::string> moves;
        bool eventFilter(QObject*, QEvent* event) override {
            // The cast below is valid only after this check of the type. An event without an
            // element is left out of the list.
            if (event->type() == desktop::VoiceOverCursorEvent::eventType())
                if (QWidget* element = static_cast<desktop::VoiceOverCursorEvent*>(event)->element())
                    moves.push_back(element->objectName().toStdString() + ": " +
                                    element->accessibleName().toStdString());
            // Only listens: returning true would swallow the event, and with it the application's
            // normal behaviour.
            return false;
        }
    } cursor;
    // In place before the window opens, so a cursor move made during opening would be caught by
    // the next check.
    qApp->installEventFilter(&cursor);
    open();
    EXPECT_TRUE(cursor.moves.empty()) << "the window opens where VoiceOver starts it";

    primary();
    EXPECT_EQ(cursor.moves, (std::vector<std::string>{"onboarding.title: Allow Korvix to move windows"}));
    const auto record = desktop::describeWindow(window.get(), 1, true);
    int titles = 0;
    for (const auto& element : record.elements) {
        // The footer's dots have the same spoken text as the label above the title, so the
        // identifier shows which of the two was listed.
        if (element.label == "Step 2 of 4") {
            EXPECT_EQ(element.identifier, "onboarding.steps") << "the footer's dots only";
        }
        // A label of a single space would be an element VoiceOver stops at with nothing to say.
        EXPECT_NE(element.label, " ") << element.identifier;
        if (element.identifier != "onboarding.title") continue;
        ++titles;
        EXPECT_EQ(element.role, "heading");
        EXPECT_EQ(element.label, "Allow Korvix to move windows");
    }
    // Counted because the checks inside the loop would pass silently if the title were not listed
    // at all.
    EXPECT_EQ(titles, 1);
    EXPECT_TRUE(view().stepLabel()->isVisible()) << "shown, only not read";

    // Every way the step changes: back, and the page moving on by itself after the grant.
    footer().back()->click();
    settle(seconds(0.5));
    primary();
    trusted = true;
    // Two seconds cover the longest way on: up to 1 s until the next poll sees the grant, then the
    // 0.8 s the page waits.
    settle(seconds(2));
    EXPECT_EQ(step(), OnboardingStep::style);
    // The list holds the moves since the window opened, the first one included, so it also proves
    // that no step change moved the cursor twice.
    EXPECT_EQ(cursor.moves, (std::vector<std::string>{"onboarding.title: Allow Korvix to move windows",
                                                      "onboarding.title: Your workspace, your way.",
                                                      "onboarding.title: Allow Korvix to move windows",
                                                      "onboarding.title: Choose how you like to work"}));
    qApp->removeEventFilter(&cursor);
}

TEST_F(OnboardingTest, ThePagesControlsAreListedForAutomation) {
    open();
    toStep(OnboardingStep::accessibility);
    // Sends the request, which turns the second row into the waiting one that is looked up below.
    primary();
    const auto record = desktop::describeWindow(window.get(), 1, true);
    std::map<std::string, std::string> values;
    // Keyed by identifier, so looking up one that was not listed yields an empty value and fails
    // the comparison instead of stopping the test.
    for (const auto& element : record.elements) values[element.identifier] = element.value;
    EXPECT_TRUE(values.contains("onboarding.title"));
    EXPECT_TRUE(values.contains("onboarding.repair"));
    EXPECT_EQ(values["onboarding.check.2"], "Waiting for access…");
    EXPECT_EQ(values["onboarding.settings-picture"], "Off");
}

// Follows the permission page from the request to the next page. The points in time matter:
// polling depends on the window being visible, and the grant is shown for a moment before the page
// moves on.
TEST_F(OnboardingTest, ThePermissionPageWaitsChecksEverySecondAndMovesOnAfterTheGrant) {
    open();
    toStep(OnboardingStep::accessibility);
    AccessibilityPage* page = view().accessibilityPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(footer().primary()->title(), "Open System Settings");
    EXPECT_EQ(footer().primary()->objectName(), "onboarding.1.primary");
    // Rows count from 0 here but from 1 in their identifiers: row(1) is the one listed as
    // onboarding.check.2.
    EXPECT_TRUE(page->row(0)->row().current);
    EXPECT_FALSE(page->pictureSwitch()->isChecked());
    EXPECT_TRUE(page->repairLink()->isVisible());
    EXPECT_FALSE(page->repairSection()->isVisible());
    testing::saveToGallery(*window, "onboarding/accessibility");

    primary();
    // The fixture counts the permission requests; one click must ask exactly once.
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(page->row(0)->row().mark(), core::onboarding::CheckRow::Mark::done);
    EXPECT_TRUE(page->row(1)->spinner()->isVisible());
    EXPECT_EQ(page->row(1)->property("korvix.value").toString(), "Waiting for access\u2026");
    testing::saveToGallery(*window, "onboarding/accessibility-waiting");

    // Once a second while shown; none while the window cannot be seen.
    int before = healthReads;
    settle(seconds(3));
    // A lower bound, as the count depends on where in the second the polling stood.
    EXPECT_GE(healthReads - before, 3);
    window->hide();
    settle();
    EXPECT_FALSE(view().polling());
    // Taken again after the hide has settled, so a read made just before the window vanished does
    // not count against the three silent seconds.
    before = healthReads;
    settle(seconds(3));
    EXPECT_EQ(healthReads, before);
    window->show();
    settle();
    EXPECT_TRUE(view().polling());

    trusted = true;
    // Long enough for the next poll to see the grant. The 0.8 s start at that poll and not at the
    // grant itself, so the page is still here at the end of this second, and the 0.8 s further
    // down complete the wait.
    settle(seconds(1));
    EXPECT_EQ(spoken, (std::vector<std::string>{"Access granted"}));
    EXPECT_EQ(step(), OnboardingStep::accessibility) << "a moment to see both rows done";
    EXPECT_TRUE(page->pictureSwitch()->isChecked());
    EXPECT_FALSE(page->repairLink()->isVisible());
    EXPECT_EQ(footer().primary()->title(), "Continue");
    testing::saveToGallery(*window, "onboarding/accessibility-granted");
    settle(seconds(0.8));
    EXPECT_EQ(step(), OnboardingStep::style);
    // The step was left, so nothing is waiting for the permission any more.
    EXPECT_FALSE(view().polling());
}

// Two ways to the repair section: the application becomes active again after the request while the
// permission is still missing, or the page stands for 20 seconds without a request at all. The
// second part opens a new window, so its wait starts from zero.
TEST_F(OnboardingTest, TheRepairIsOfferedOnReturnWithoutThePermissionOrAfterThePatience) {
    open();
    toStep(OnboardingStep::accessibility);
    primary();
    notifications->post(SystemNotification::applicationDidBecomeActive);
    settle();
    AccessibilityPage* page = view().accessibilityPage();
    EXPECT_TRUE(page->repairSection()->isVisible()) << "at once on return";
    EXPECT_FALSE(page->repairLink()->isVisible());
    // Scrolled to the end only so that the picture shows the repair section's button.
    view().scrollArea()->verticalScrollBar()->setValue(view().scrollArea()->verticalScrollBar()->maximum());
    testing::saveToGallery(*window, "onboarding/accessibility-repair");
    page->resetButton()->click();
    settle(seconds(1));
    // Stops here if no tool ran: back() on an empty list would be undefined.
    ASSERT_FALSE(toolRuns.empty());
    EXPECT_NE(toolRuns.back().front().find("tccutil"), std::string::npos);

    // Never sent, the page still offers the repair after 20 seconds.
    window.reset();
    store.reset();
    open();
    toStep(OnboardingStep::accessibility);
    // toStep() has already let half a second pass, so this checks at about 19.5 s, and the check
    // after the next second comes at about 20.5 s: one on each side of the limit.
    settle(seconds(19));
    EXPECT_FALSE(view().accessibilityPage()->repairSection()->isVisible());
    settle(seconds(1));
    EXPECT_TRUE(view().accessibilityPage()->repairSection()->isVisible());
}

// Moving on by itself is the answer to a grant that arrives while the page shows. A permission
// held from the start is no such change, so the page stays, announces nothing and leaves the next
// step to the button.
TEST_F(OnboardingTest, APermissionHeldBeforehandShowsTheGrantedPageWithoutMovingOn) {
    open(true);
    toStep(OnboardingStep::accessibility);
    // Well past the 1.8 s that a poll and the wait after a grant take together, so a page moving
    // on by mistake would have done so by now.
    settle(seconds(3));
    EXPECT_EQ(step(), OnboardingStep::accessibility);
    EXPECT_TRUE(spoken.empty());
    EXPECT_FALSE(view().polling());
    EXPECT_EQ(footer().primary()->title(), "Continue");
    primary();
    EXPECT_EQ(step(), OnboardingStep::style);
}

// Clicks through every control of the style page and reads the result from the store's flow, not
// only from the control, so both directions are covered: the click reaches the flow, and the flow
// reaches the page again.
TEST_F(OnboardingTest, TheStylePageWritesEveryChoiceIntoTheFlow) {
    mac.stageManagerEnabled = true;
    mac.edgeTilingEnabled = true;
    // The built-in screen is the second entry and has the id 1; the order and the ids differ, so
    // taking the first screen or its id 5 would show in the opt-out's check.
    connected = {{5, false}, {1, true}};
    open(true);
    toStep(OnboardingStep::style);
    StylePage* page = view().stylePage();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->card(LayoutMode::strip)->selected());
    EXPECT_EQ(page->card(LayoutMode::grid)->objectName(), "onboarding.layout.grid");
    EXPECT_TRUE(page->orientation()->isVisible());
    EXPECT_EQ(page->focusRightKeys()->keycaps(),
              core::onboarding::focusRightKeycaps(core::catalog::ShortcutPreset::vimAndArrows));
    EXPECT_TRUE(page->setupWarning()->isVisible());
    // Two findings are set: the line names one and counts the other, so it must say one more and
    // not two.
    EXPECT_NE(page->setupWarningText()->text().indexOf(" \u00B7 and 1 more in Settings"), -1)
        << page->setupWarningText()->text().toStdString();
    ASSERT_TRUE(page->leaveBuiltIn()->isVisible());
    testing::saveToGallery(*window, "onboarding/style");

    // Index 1 is Vertical, the second segment the page creates. It is chosen before the grid, to
    // see whether the axis survives while its control is hidden.
    page->orientation()->segments()[1]->click();
    page->card(LayoutMode::grid)->click();
    settle(seconds(1));
    EXPECT_EQ(store->onboarding().layoutMode, LayoutMode::grid);
    EXPECT_TRUE(page->card(LayoutMode::grid)->selected());
    EXPECT_FALSE(page->orientation()->isVisible()) << "only for the strip";
    testing::saveToGallery(*window, "onboarding/style-grid");
    page->card(LayoutMode::strip)->click();
    settle(seconds(1));
    EXPECT_TRUE(page->orientation()->isVisible());
    EXPECT_EQ(page->orientation()->selection(), LayoutAxis::vertical) << "the axis chosen before stays";

    // Choosing by tag, which is the preset's integer value.
    page->shortcutStyle()->choose(int(core::catalog::ShortcutPreset::arrows));
    settle();
    EXPECT_EQ(store->onboarding().preset, core::catalog::ShortcutPreset::arrows);
    // Asked from the page anew: the change of style replaced the row of keycaps, so a pointer kept
    // from above would be dangling.
    EXPECT_EQ(page->focusRightKeys()->keycaps(),
              core::onboarding::focusRightKeycaps(core::catalog::ShortcutPreset::arrows));

    page->leaveBuiltIn()->click();
    settle();
    // The flow holds the screen's id, here 1, and not a truth value; the second click clears it
    // again.
    EXPECT_EQ(store->onboarding().leaveBuiltInAlone, 1u);
    page->leaveBuiltIn()->click();
    settle();
    EXPECT_EQ(store->onboarding().leaveBuiltInAlone, std::nullopt);
    EXPECT_FALSE(store->settings().onboarded) << "nothing reaches the settings yet";
}

// Runs on the fixture's defaults: one external screen and a setup snapshot in which the test has
// switched nothing on.
TEST_F(OnboardingTest, WithOneScreenOrNoFindingsTheStylePageLeavesThoseLinesOut) {
    open(true);
    toStep(OnboardingStep::style);
    EXPECT_FALSE(view().stylePage()->leaveBuiltIn()->isVisible());
    EXPECT_FALSE(view().stylePage()->setupWarning()->isVisible());
}

// Checks that the last page follows the store while it is showing: the undo keys after a new hot
// key, the problem line after a reported error, and the kind of demo after a different layout was
// chosen.
TEST_F(OnboardingTest, TheEnablePageShowsTheChosenLayoutTheUsersUndoKeysAndTheProblem) {
    open(true);
    toStep(OnboardingStep::enable);
    EnablePage* page = view().enablePage();
    ASSERT_NE(page, nullptr);
    EXPECT_NE(page->stripDemo(), nullptr);
    EXPECT_TRUE(page->undoHint()->isVisible());
    EXPECT_EQ(page->undoKeys()->keycaps(),
              core::onboarding::undoKeycaps(store->settings().undoHotkey));
    EXPECT_FALSE(page->detail()->isVisible());
    EXPECT_EQ(footer().primary()->title(), "Turn On Korvix");
    EXPECT_EQ(footer().primary()->objectName(), "onboarding.3.primary");
    testing::saveToGallery(*window, "onboarding/enable");

    // The undo hot key changed while the page shows: it teaches the new keys.
    ASSERT_EQ(store->setUndoHotkey("ctrl+alt+cmd+y"), std::nullopt);
    settle();
    EXPECT_EQ(page->undoKeys()->keycaps(), core::onboarding::undoKeycaps("ctrl+alt+cmd+y"));
    // The spoken hint starts with the names of the keys, so it has to be renewed together with the
    // keycaps.
    EXPECT_TRUE(page->undoHint()->accessibleName().startsWith(page->undoKeys()->accessibleName()));

    store->reportRecoverable("The engine could not start.");
    settle();
    EXPECT_TRUE(page->detail()->isVisible());
    EXPECT_EQ(page->detail()->text(), "The engine could not start.");
    testing::saveToGallery(*window, "onboarding/enable-problem");

    footer().back()->click();
    settle();
    auto flow = store->onboarding();
    // Layout and step change in one update of the store, so the enable page is built for the
    // columns from the start.
    flow.layoutMode = LayoutMode::columns;
    flow.advance(true, false);
    store->setOnboarding(flow);
    settle();
    // Fetched again, because page points to the enable page left by going back.
    ASSERT_NE(view().enablePage(), nullptr);
    EXPECT_EQ(view().enablePage()->stripDemo(), nullptr);
    EXPECT_NE(view().enablePage()->fixedDemo(), nullptr);
}

// The demo only shows what the layout does: VoiceOver finds nothing of it,
// neither the strip's miniature nor a fixed layout's.
TEST_F(OnboardingTest, TheEnablePagesDemoIsHiddenFromVoiceOver) {
    open(true);
    // The strip and the fixed layouts have demos of different kinds, so each gets its own round.
    for (LayoutMode mode : {LayoutMode::strip, LayoutMode::grid}) {
        auto flow = store->onboarding();
        flow.layoutMode = mode;
        store->setOnboarding(flow);
        toStep(OnboardingStep::enable);
        EnablePage* page = view().enablePage();
        ASSERT_NE(page, nullptr);
        ASSERT_NE(mode == LayoutMode::strip ? page->stripDemo() : page->fixedDemo(), nullptr);
        const QRect demo(page->demoGround()->mapToGlobal(QPoint(0, 0)), page->demoGround()->size());
        // An empty rectangle contains nothing, so without this check the loop below would pass
        // however much was listed.
        ASSERT_FALSE(demo.isEmpty());
        for (const auto& element : testing::listedElements(*window)) {
            const QRect frame(int(element.frame.x), int(element.frame.y), int(element.frame.width),
                              int(element.frame.height));
            // Only elements lying wholly within the demo count; the window and other containers
            // around it are larger and do not match.
            EXPECT_FALSE(demo.contains(frame))
                << int(mode) << ": " << element.identifier << " \"" << element.label << "\" " << element.role;
        }
        EXPECT_FALSE(testing::listed(*window, "Workspace minimap"));
        // Leaves the page, so that the next round builds a new enable page for its own layout.
        footer().back()->click();
        settle();
    }
}

TEST_F(OnboardingTest, TheStripDemoFollowsTheChosenDirectionAndTheAppsReducedMotionWhileItRuns) {
    open(true);
    auto flow = store->onboarding();
    flow.direction = LayoutAxis::vertical;
    store->setOnboarding(flow);
    toStep(OnboardingStep::enable);
    // The walk runs only in the active window; without this the demo would stand still and
    // playing() would be false.
    QApplication::setActiveWindow(window.get());
    settle();
    StripDemo* demo = view().enablePage()->stripDemo();
    ASSERT_NE(demo, nullptr);
    EXPECT_TRUE(demo->stage()->model().vertical);
    ASSERT_TRUE(demo->playing());
    // Just over one interval of 1.6 s, so at least one step has been made. Column 2, below, is
    // where the walk starts.
    settle(seconds(1.7));
    const std::int64_t walked = demo->autoplay().focused;
    EXPECT_NE(walked, 2) << "the walk has begun";
    testing::saveToGallery(*window, "onboarding/enable-vertical");

    // The direction changes while the page shows: the same demo turns, where it stood.
    flow = store->onboarding();
    flow.direction = LayoutAxis::horizontal;
    store->setOnboarding(flow);
    settle();
    // The same object as before: a new demo would begin at its first column and forget where the
    // walk stood.
    EXPECT_EQ(view().enablePage()->stripDemo(), demo);
    EXPECT_FALSE(demo->stage()->model().vertical);
    EXPECT_EQ(demo->autoplay().focused, walked);

    // The application's own reduced motion, switched on meanwhile, stops the walk.
    store->updateSettings([](core::settings::PersistedSettings& s) { s.configuration.reducedMotion = true; });
    settle();
    EXPECT_FALSE(demo->playing());
    // Time for three more steps at 1.6 s each, had the walk not stopped.
    settle(seconds(5));
    EXPECT_EQ(demo->autoplay().focused, walked);
    store->updateSettings([](core::settings::PersistedSettings& s) { s.configuration.reducedMotion = false; });
    settle();
    EXPECT_TRUE(demo->playing()) << "a fresh run once motion is back";
    // The active window belongs to the whole application, so it is cleared for the tests that
    // follow.
    QApplication::setActiveWindow(nullptr);
}

TEST_F(OnboardingTest, TurningOnClosesTheWindowOnceManagementRuns) {
    // The engine's state is prepared before the click: running, with one window. The onboarding
    // window closes only if the store reports management as running.
    engine->held = core::engine_link::testing::running({core::engine_link::testing::window(1)});
    turnOnFromTheLastPage();
    settle(seconds(2));
    EXPECT_TRUE(store->settings().onboarded);
    EXPECT_TRUE(store->live().running());
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(window->isVisible());
}

// The failed start still leaves the person onboarded, which alone would close the window.
// finished() therefore notes the failure, and reconsider() keeps the window open until management
// runs or the person leaves; both ways of leaving are tried.
TEST_F(OnboardingTest, WhenManagementCannotStartTheWindowStaysWithTheReasonUntilThePersonLeaves) {
    for (const bool byLink : {false, true}) {
        SCOPED_TRACE(byLink ? "Set up later" : "close button");
        startOver(byLink ? "link" : "close");
        // Scripted before the window opens, so the start sent by the button meets the failure. It
        // is set in each round, together with that round's fresh store.
        engine->script["start"] = {core::store::testing::Scripted::fails(
            core::engine_link::EngineError(core::engine_link::EngineFailure::notRunning()))};
        turnOnFromTheLastPage();
        settle(seconds(5));
        EXPECT_TRUE(store->settings().onboarded);
        EXPECT_FALSE(store->live().running());
        EXPECT_EQ(closes, 0) << "the reason shows on the page";
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(footer().primary()->isEnabled()) << "and the button works again";
        // Leaving now closes the window, and sets nothing up again.
        leave(byLink);
        // Exactly one: the earlier failure has not called the close hook, and leaving calls it a
        // single time.
        EXPECT_EQ(closes, 1);
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(store->live().running());
    }
}

// Whichever way and on whichever page the person leaves, onboarding ends, management stays off and
// the close hook runs once. The link takes the longer way: it ends onboarding in the store and
// then closes the window, whose closeEvent() must not report a second close.
TEST_F(OnboardingTest, EveryWayOfLeavingEarlyEndsOnboardingOnceWithManagementOff) {
    struct Case {
        std::string name;
        bool byLink;
        OnboardingStep at;
        // Whether the layout chosen in the flow ends up in the settings: expected when leaving on
        // the enable page, not on the pages before it.
        bool choicesKept;
    };
    const Case cases[] = {{"close button on welcome", false, OnboardingStep::welcome, false},
                          {"link on style", true, OnboardingStep::style, false},
                          {"close button on enable", false, OnboardingStep::enable, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOver(c.name);
        open(true);
        auto flow = store->onboarding();
        // Differs from the layout expected in the settings when the choices are dropped, so the
        // check below can tell the two outcomes apart.
        flow.layoutMode = LayoutMode::columns;
        store->setOnboarding(flow);
        toStep(c.at);
        leave(c.byLink);
        EXPECT_EQ(closes, 1);
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(store->settings().onboarded);
        EXPECT_EQ(store->settings().lastSeenVersion, core::store::AppStore::currentVersion());
        // Compares two truth values: the settings hold the columns exactly in the cases that keep
        // the choices.
        EXPECT_EQ(store->settings().configuration.layoutMode == LayoutMode::columns, c.choicesKept);
        EXPECT_FALSE(store->live().running());
    }
}

}  // namespace
}  // namespace korvix_ui::onboarding
