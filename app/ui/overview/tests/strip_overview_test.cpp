// The strip overview on its panel: when it opens and when it refuses, where,
// how it reveals itself, the keyboard through its search field and its
// panel, choosing a window or a workspace, titles read for one opening only,
// toggling by its own state, and its pictures.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

#include "app/core/localization/localizer.h"
#include "app/ui/desktop/window_record.h"
#include "app/ui/overlays/tests/fake_screens.h"
#include "app/ui/overview/overview_map_view.h"
#include "app/ui/overview/overview_panel.h"
#include "app/ui/overview/overview_results_view.h"
#include "app/ui/overview/overview_search_field.h"
#include "app/ui/overview/strip_overview_controller.h"
#include "app/ui/overview/strip_overview_view.h"
#include "app/ui/tests/gallery.h"
#include "app/ui/tests/ui_fixture.h"
#include "app/ui/theme/system_look.h"
#include "app/ui/workspaces/workspace_indicator.h"

namespace korvix_ui::overview {
namespace {

namespace core = korvix_app;
namespace build = core::engine_link::testing;
using core::engine_link::EngineState;
using core::runtime::seconds;
using Phase = StripOverviewController::Phase;

// Safari and Notes stacked, Mail alone (focused), then Terminal and a second
// Safari, on display 1 at workspace 2.
EngineState threeColumns() {
    // The identifiers run 1 to 5 in strip order, which the tests lean on: a step right from 3
    // lands on 4, and Mail is "window 3 of 5". Mail's focus is set twice, on the window here and
    // on its column below.
    auto s = build::running({build::window(1, "Safari", "com.apple.Safari"), build::window(2, "Notes", "com.apple.Notes"),
                             build::window(3, "Mail", "com.apple.mail", true), build::window(4, "Terminal", "com.apple.Terminal"),
                             build::window(5, "Safari", "com.apple.Safari")},
                            std::vector<EngineState::Group>{build::column("a", {1, 2}, 0), build::column("b", {3}, 600),
                                                            build::column("c", {4, 5}, 1200)});
    (*s.groups)[1].focused = true;
    auto display = build::display(1, true);
    display.workspace = 2;
    // Only two workspaces are reported, so a test that finds nine keys or presses key 3 shows that
    // the keys do not depend on this list.
    display.workspaces = std::vector<std::int64_t>{1, 2};
    s.displays = {display};
    return s;
}

// Runs a real controller against fake screens, with the fixture's scheduler as both its clock and
// its executor, so fades and title reads move only as far as a test settles. The screens are
// declared before the controller because its context holds their address. Titles come from
// titleSource by window identifier, after titleDelay.
struct StripOverviewTest : testing::UiFixture {
    overlays::FakeScreens screens;
    core::geometry::Point pointer{10, 10};
    std::map<std::int64_t, std::string> titleSource;
    core::runtime::Duration titleDelay{};
    std::shared_ptr<StripOverviewController> controller;

    StripOverviewTest() {
        overlays::OverlayContext c;
        c.screens = &screens;
        c.clock = &scheduler;
        c.executor = &scheduler;
        c.pointer = [this] { return pointer; };
        controller = StripOverviewController::make(c);
    }

    // Both closures read the fixture's members when they are called, so a test can change the
    // title source or the delay between openings.
    core::store::AppEnvironment environment() override {
        auto e = UiFixture::environment();
        e.readTitles = [this](std::vector<EngineState::ManagedWindow> windows) -> core::runtime::Task<core::store::WindowTitles> {
            return read(std::move(windows));
        };
        e.controllers.overview = [this] { return controller; };
        return e;
    }
    // The windows are taken by value, so the coroutine keeps its own copy while it sleeps. Windows
    // without an entry in titleSource are left out of the answer. With no delay it never suspends,
    // and with one, a titleSource changed during the sleep does not alter what this read returns.
    core::runtime::Task<core::store::WindowTitles> read(std::vector<EngineState::ManagedWindow> windows) {
        // What the windows are called when the read begins, told when it ends.
        core::store::WindowTitles titles;
        for (const auto& w : windows)
            if (auto t = titleSource.find(w.id); t != titleSource.end()) titles[w.id] = t->second;
        if (titleDelay > core::runtime::Duration::zero()) co_await core::runtime::sleepFor(titleDelay);
        co_return titles;
    }

    // This is a toggle, so it opens only from closed or closing and would close an overview that
    // is open. The reduced look stays applied afterwards: a later open(false) does not take it
    // back.
    void open(bool reduced = false) {
        if (reduced) theme::SystemLookCenter::instance().apply({false, false, false, true});
        controller->toggle(*store);
    }
    // Null while there is no view, so a test must have opened the overview before it sends keys
    // here.
    OverviewSearchField* field() { return controller->view() ? controller->view()->searchField() : nullptr; }
    // Delivered directly to the target before returning, without going through the keyboard focus;
    // this lets a test address the panel itself rather than the field.
    void key(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(target, &press);
    }
    // One press per character, so the query grows as it would under a user's hands: "s", "sa",
    // "saf". The text goes in at the caret and adds to what the field already holds.
    void type(const QString& text) {
        for (QChar c : text) key(field(), 0, Qt::NoModifier, QString(c));
    }
    // Keeps just the two actions that choosing a window or a workspace sends, in order, so other
    // calls to the engine do not disturb the comparison.
    std::vector<std::string> sent() const {
        std::vector<std::string> actions;
        for (const auto& call : engine->calls)
            if (call.action == "focus-window" || call.action == "workspace") actions.push_back(call.action);
        return actions;
    }
};

TEST_F(StripOverviewTest, OpensOverTheVisibleFrameOfTheFocusedStripsDisplay) {
    launchRunning(threeColumns());
    open();
    OverviewPanel* panel = controller->panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(controller->phase(), Phase::open);
    EXPECT_TRUE(controller->isShowing());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->objectName(), "overlay.overview");
    EXPECT_EQ(panel->accessibleName(), "Strip Overview");
    EXPECT_TRUE(panel->takesKeys());
    EXPECT_EQ(panel->level(), overlays::WindowLevel::floating + 3);
    // The visible frame y 70...875 of a 900-point screen is 25...830 from the top.
    EXPECT_EQ(panel->geometry(), QRect(0, 25, 1440, 805));

    const auto& model = controller->model();
    EXPECT_EQ(model.selected(), 3) << "the engine's focused window";
    EXPECT_EQ(model.entries().size(), 5U);
    ASSERT_TRUE(model.workspaces());
    EXPECT_EQ(model.workspaces()->current, 2);
    EXPECT_TRUE(controller->view()->header()->isVisibleTo(controller->view()));
    EXPECT_EQ(controller->view()->workspaceKeys()->keys().size(), 9U);

    // Revealed on the next turn, growing into place.
    EXPECT_FALSE(model.shown());
    // Settling without a duration runs the work that is due now, which includes the turn that
    // marks the model as shown.
    settle();
    EXPECT_TRUE(model.shown());
    EXPECT_EQ(QApplication::focusWidget(), field()) << "the search field has the keyboard";
    settle(seconds(1));
    EXPECT_EQ(controller->view()->reveal(), 1);
    EXPECT_EQ(panel->alpha(), 1);

    // The painted tiles are listed for automation.
    controller->view()->mapView()->map();
    // The elements come in strip order, so index 2 is window 3, the focused one.
    const auto tiles = controller->view()->mapView()->paintedElements();
    ASSERT_EQ(tiles.size(), 5U);
    EXPECT_EQ(tiles[2].identifier, "overlay.overview.window.3");
    EXPECT_EQ(tiles[2].label, "Mail, window 3 of 5");
    EXPECT_EQ(tiles[2].role, "button");
    // The two fallbacks are opposite on purpose: a tile that reports no selected state at all
    // fails this check and the next one too.
    EXPECT_TRUE(tiles[2].selected.value_or(false));
    EXPECT_FALSE(tiles[0].selected.value_or(true));
}

TEST_F(StripOverviewTest, TakesTheApplicationsLanguageAsItsLocale) {
    auto& localizer = core::localization::Localizer::shared();
    // The localizer is shared by the whole process, so this language would reach other tests if it
    // were left in place.
    localizer.setEnvironment({nullptr, [] { return std::vector<std::string>{"de"}; }, {}});
    launchRunning(threeColumns());
    open();
    settle();
    // Put back before the first assertion that can leave the test early. The view took its locale
    // when it was built and still reports German below.
    localizer.setEnvironment({});
    ASSERT_NE(controller->view(), nullptr);
    EXPECT_EQ(controller->view()->locale().language(), QLocale::German);
    EXPECT_EQ(field()->locale().language(), QLocale::German);
}

// Opening: the header, the field and the backdrop fade in with the overview's
// fade while the map grows with the settle spring; an arrow then moves the
// highlight to the next tile with the fade. Reduced motion: all at once.
TEST_F(StripOverviewTest, TheContentFadesInAndTheHighlightMovesUnlessMotionIsReduced) {
    launchRunning(threeColumns());
    // Full motion has to come first, because opening with reduced motion leaves that look applied.
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced" : "full motion");
        open(reduced);
        settle();
        ASSERT_TRUE(controller->model().shown());
        StripOverviewView* view = controller->view();
        ASSERT_NE(view, nullptr);
        // Long enough for the fade to have begun and too short for it to end, hence the checks
        // strictly between 0 and 1.
        settle(std::chrono::milliseconds(100));
        if (reduced) {
            EXPECT_EQ(view->faded(), 1);
            EXPECT_EQ(view->reveal(), 1);
        } else {
            EXPECT_GT(view->faded(), 0);
            EXPECT_LT(view->faded(), 1);
            EXPECT_LT(view->reveal(), 1);
        }
        settle(seconds(1));
        EXPECT_EQ(view->faded(), 1);

        OverviewMapView* map = view->mapView();
        EXPECT_EQ(map->highlightShown(3), 1);
        key(field(), Qt::Key_Right);
        ASSERT_EQ(controller->model().selected(), 4);
        // Again a moment in the middle of the fade, this time the highlight's.
        settle(std::chrono::milliseconds(60));
        if (reduced) {
            EXPECT_EQ(map->highlightShown(4), 1);
            EXPECT_EQ(map->highlightShown(3), 0);
        } else {
            EXPECT_GT(map->highlightShown(4), 0);
            EXPECT_LT(map->highlightShown(4), 1);
            // The two tiles share one highlight: whatever 4 has gained, 3 has lost, so 0.3 on one
            // means 0.7 on the other.
            EXPECT_NEAR(map->highlightShown(3), 1 - map->highlightShown(4), 1e-9);
            testing::saveToGallery(*view, "overview/highlight-moving");
        }
        settle(seconds(1));
        EXPECT_EQ(map->highlightShown(4), 1);
        EXPECT_EQ(map->highlightShown(3), 0);
        // The second round starts with a toggle, which would close the overview if this one were
        // still open.
        controller->close();
        settle(seconds(1));
    }
}

TEST_F(StripOverviewTest, RefusesWithTheOffNoticeWhileManagementIsOffOrTheStripIsEmpty) {
    launchRunning(threeColumns());
    run(store->togglePause());
    ASSERT_FALSE(store->live().running());
    // Counted after the pause, so a notice shown by the pausing itself would not be mistaken for
    // the one from opening.
    const auto before = shownCount();
    open();
    EXPECT_EQ(controller->panel(), nullptr);
    EXPECT_EQ(controller->phase(), Phase::closed);
    EXPECT_EQ(shownCount(), before + 1);
    EXPECT_EQ(shown<core::notices::ChangeHUDEvent::Off>(), 1U);

    // No display at all: nothing opens and nothing is said.
    run(store->togglePause());
    ASSERT_TRUE(store->live().running());
    // The engine runs again and the strip has windows, so the missing display is the one reason
    // left to refuse.
    screens.list.clear();
    const auto now = shownCount();
    open();
    EXPECT_EQ(controller->panel(), nullptr);
    EXPECT_EQ(shownCount(), now);
}

TEST_F(StripOverviewTest, EmptyStripGivesTheOffNotice) {
    // The engine is running here but has no windows; the refusal and its notice are the same as
    // when it is paused.
    launchRunning(build::running({}));
    open();
    EXPECT_EQ(controller->panel(), nullptr);
    EXPECT_EQ(shown<core::notices::ChangeHUDEvent::Off>(), 1U);
}

TEST_F(StripOverviewTest, TypingSearchesAndReturnFocusesTheChosenWindowAfterClosing) {
    launchRunning(threeColumns());
    open();
    settle();
    // Matches the two Safari windows, 1 and 5, which are in different columns.
    type("saf");
    auto& model = controller->model();
    EXPECT_EQ(model.query(), "saf");
    EXPECT_TRUE(controller->view()->showsResults());
    ASSERT_EQ(model.results().size(), 2U);
    // The desktop lists each result once, by its identifier.
    std::vector<std::string> rows;
    // Reads the panel as automation would see it and keeps the rows, so a result listed twice
    // would show up as an extra entry.
    for (const auto& element : desktop::describeWindow(controller->panel(), 1, true).elements)
        if (element.role == "row") rows.push_back(element.identifier);
    EXPECT_EQ(rows, (std::vector<std::string>{"overlay.overview.result.1", "overlay.overview.result.5"}));
    // The selection starts on the first result, window 1, and moves on to 5.
    key(field(), Qt::Key_Down);
    EXPECT_EQ(model.selection().id, 5);
    // The caret stood at 3, after "saf", and goes to 2.
    key(field(), Qt::Key_Left);  // moves the caret, not the highlight
    EXPECT_EQ(field()->cursorPosition(), 2);
    EXPECT_EQ(model.selection().id, 5);

    key(field(), Qt::Key_Return);
    EXPECT_EQ(controller->phase(), Phase::closing) << "closed before the engine is asked";
    EXPECT_TRUE(sent().empty());
    // The request to the engine is sent only on this turn, when the overview is already closing.
    settle();
    ASSERT_EQ(sent(), (std::vector<std::string>{"focus-window"}));
    EXPECT_EQ(engine->calls.back().args.find("id")->as_double(), 5);
    // Time for the fade-out to finish; the panel and the query go only when it ends.
    settle(seconds(1));
    EXPECT_EQ(controller->phase(), Phase::closed);
    EXPECT_EQ(controller->panel(), nullptr);
    EXPECT_EQ(model.query(), "") << "the search ends with the closing";
}

TEST_F(StripOverviewTest, EscapeClearsTheSearchThenCloses) {
    launchRunning(threeColumns());
    open();
    settle();
    // Moves the map's highlight away from the focused window 3, so the check for 4 further down
    // can tell a kept highlight from one that was reset.
    key(field(), Qt::Key_Tab);  // map highlight on 4
    type("mail");
    key(field(), Qt::Key_Escape);
    EXPECT_EQ(controller->model().query(), "");
    EXPECT_EQ(field()->text(), "");
    EXPECT_FALSE(controller->view()->showsResults());
    EXPECT_EQ(controller->model().selected(), 4);
    EXPECT_EQ(controller->phase(), Phase::open);
    // With the query empty, the same key now closes.
    key(field(), Qt::Key_Escape);
    EXPECT_EQ(controller->phase(), Phase::closing);
}

TEST_F(StripOverviewTest, KeysReachingThePanelItselfAreTheOverviews) {
    launchRunning(threeColumns());
    open();
    settle();
    OverviewPanel* panel = controller->panel();
    // Sent to the panel and not to the field, as happens when the field does not have the
    // keyboard.
    key(panel, Qt::Key_Right);
    EXPECT_EQ(controller->model().selected(), 4);
    // Steps back from 4 to 3, undoing the move above.
    key(panel, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(controller->model().selected(), 3);
    key(panel, Qt::Key_A, Qt::NoModifier, "a");  // not the overview's, and not passed on
    // With no search under way, Space chooses the highlighted window, so the engine is asked for
    // 3.
    key(panel, Qt::Key_Space);
    EXPECT_EQ(controller->phase(), Phase::closing);
    settle();
    EXPECT_EQ(engine->calls.back().action, "focus-window");
    EXPECT_EQ(engine->calls.back().args.find("id")->as_double(), 3);
}

TEST_F(StripOverviewTest, AWorkspaceKeyClosesAndSwitches) {
    launchRunning(threeColumns());
    open();
    settle();
    // Workspace 3 is not among the display's reported ones, 1 and 2, and can still be switched to.
    auto* three = testing::UiFixture::find<workspaces::WorkspaceKeyButton>(*controller->view(), "workspaces.3");
    ASSERT_NE(three, nullptr);
    three->click();
    EXPECT_EQ(controller->phase(), Phase::closing);
    settle();
    ASSERT_EQ(sent(), (std::vector<std::string>{"workspace"}));
    EXPECT_EQ(engine->calls.back().args.find("number")->as_double(), 3);
}

TEST_F(StripOverviewTest, ClicksOnTheMapChooseATileOrClose) {
    launchRunning(threeColumns());
    // Reduced motion opens the map fully revealed, so the click does not land while it is growing.
    open(true);
    auto* map = controller->view()->mapView();
    // A fixed size gives the layout room for its tiles without waiting for the panel to lay out
    // its children.
    map->resize(1440, 700);
    const auto& laid = map->map();
    // Points into the map's own layout, so the click position is worked out from it before any
    // event is sent.
    const auto* notes = laid.tile(2);
    ASSERT_NE(notes, nullptr);
    const QPointF inside(notes->rect.x + notes->rect.width / 2, notes->rect.y + notes->rect.height / 2);
    QMouseEvent press(QEvent::MouseButtonPress, inside, inside, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, inside, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(map, &press);
    QApplication::sendEvent(map, &release);
    settle();
    EXPECT_EQ(engine->calls.back().action, "focus-window");
    EXPECT_EQ(engine->calls.back().args.find("id")->as_double(), 2);

    open(true);
    // Fetched again, since the pointer from the previous opening may no longer be the current
    // view.
    map = controller->view()->mapView();
    map->resize(1440, 700);
    // Close to the map's corner, outside the tiles, so the click lands on the background.
    const QPointF corner(2, 2);
    QMouseEvent pressBackground(QEvent::MouseButtonPress, corner, corner, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent releaseBackground(QEvent::MouseButtonRelease, corner, corner, Qt::LeftButton, Qt::NoButton,
                                  Qt::NoModifier);
    QApplication::sendEvent(map, &pressBackground);
    QApplication::sendEvent(map, &releaseBackground);
    // Either closing or closed will do; what matters is that the click ended the open state.
    EXPECT_NE(controller->phase(), Phase::open);
}

// Titles read for an opening land even while the panel is still fading in,
// lay over the store's, and never reach a later or a closed opening.
TEST_F(StripOverviewTest, TitlesLandOnlyInTheOpeningTheyWereReadFor) {
    auto s = threeColumns();
    (*s.groups)[0].tabbed = true;  // so the store keeps titles of windows 1 and 2
    // The store reads from the same source, so it is filled first with the titles the store is
    // meant to hold.
    titleSource = {{1, "Apple"}, {2, "Shopping"}};
    launchRunning(s);
    store->refreshOverlays();
    settle();
    ASSERT_EQ(store->titles().size(), 2U);

    // Covers the three cases of the merge: 1 is missing here and keeps the store's title, 2
    // replaces it, and 3 is new.
    titleSource = {{2, "Groceries"}, {3, "Inbox"}};
    open();
    settle();  // the read answers at once, long before the fade-in ends
    // Shows that the fade-in is still under way when the titles below are already in the model.
    EXPECT_LT(controller->panel()->alpha(), 0.5);
    EXPECT_EQ(controller->model().titles(),
              (core::store::WindowTitles{{1, "Apple"}, {2, "Groceries"}, {3, "Inbox"}}));
    EXPECT_EQ(store->titles().size(), 2U) << "the store's own titles stay as they were";

    // A slow read does not reach a later opening: each opening reads its own.
    controller->toggle(*store);
    settle(seconds(1));
    ASSERT_EQ(controller->phase(), Phase::closed);
    // The first read is due 2 seconds after its opening. The overview is toggled off and on at
    // 0.5, so the second read is due at 2.5, and the check at 3.5 comes after both.
    titleDelay = seconds(2);
    titleSource = {{3, "Second"}};
    open();
    settle(seconds(0.5));
    controller->toggle(*store);
    titleSource = {{3, "Third"}};
    controller->toggle(*store);  // back while it fades: a new opening
    ASSERT_EQ(controller->phase(), Phase::open);
    settle(seconds(3));
    // The second opening read the source after it had changed to "Third".
    EXPECT_EQ(controller->model().titles().at(3), "Third");

    // Nor one that has closed meanwhile.
    controller->toggle(*store);
    settle(seconds(1));
    titleSource = {{3, "Fourth"}};
    open();
    settle(seconds(0.5));
    // Closed at 0.5 seconds with the read due at 2; the check comes at 3.5, when a late answer
    // would have arrived.
    controller->toggle(*store);
    settle(seconds(3));
    EXPECT_EQ(controller->phase(), Phase::closed);
    // The end of the closing also drops the titles that were laid over from the store.
    EXPECT_TRUE(controller->model().titles().empty());
}

TEST_F(StripOverviewTest, TogglesByItsOwnStateWhateverItsOpacity) {
    launchRunning(threeColumns());
    open();
    settle();
    // At once, still transparent: the second press closes it.
    EXPECT_LT(controller->panel()->alpha(), 0.02);
    controller->toggle(*store);
    EXPECT_EQ(controller->phase(), Phase::closing);
    // While it fades out, a press brings it straight back.
    controller->toggle(*store);
    EXPECT_EQ(controller->phase(), Phase::open);
    // Longer than the fade that was interrupted, so anything still left of it has had its chance
    // to run.
    settle(seconds(1));
    EXPECT_EQ(controller->phase(), Phase::open) << "the fade-out's end does not close it";
    ASSERT_NE(controller->panel(), nullptr);
    EXPECT_EQ(controller->panel()->alpha(), 1);
}

TEST_F(StripOverviewTest, LosingTheKeyboardPausingOrQuittingCloseIt) {
    launchRunning(threeColumns());
    open();
    settle();
    // The callback is called by hand to play the loss of the keyboard, so it must be set first.
    ASSERT_TRUE(controller->panel()->onResignKey);
    controller->panel()->onResignKey();
    EXPECT_EQ(controller->phase(), Phase::closing);
    settle(seconds(1));

    open();
    run(store->togglePause());  // the store's refresh closes an open overview
    // The pause may leave the overview fading or already gone, and both count.
    EXPECT_NE(controller->phase(), Phase::open);
    settle(seconds(1));

    // Management has to run again, or the next opening would be refused with the notice.
    run(store->togglePause());
    open();
    // Unlike close, this skips the fade: the phase is closed and the panel gone without any time
    // passing.
    controller->hide();
    EXPECT_EQ(controller->phase(), Phase::closed);
    EXPECT_EQ(controller->panel(), nullptr) << "gone at once";
}

// A title's line break draws as a space, in a result's one line and inside a
// map tile alike.
TEST_F(StripOverviewTest, TitlesWithLineBreaksDrawAsSpaces) {
    launchRunning(threeColumns());
    enum class Part { results, map };
    // Takes a picture of one part with window 1 under the given title. Each call is an opening of
    // its own, so the title is read afresh, and size, motion and query are the same each time,
    // which leaves the title as the only difference between two pictures of a part.
    auto picture = [&](Part part, const std::string& title) {
        titleSource = {{1, title}};
        open(true);
        settle();
        StripOverviewView* view = controller->view();
        if (!view) return QImage();
        view->resize(1000, 600);
        // Window 1 is a Safari window, so this query puts its title into the list.
        if (part == Part::results) type("saf");
        settle(seconds(1));
        QWidget* drawn = part == Part::results ? static_cast<QWidget*>(view->resultsView()) : view->mapView();
        QImage image = drawn->grab().toImage();
        // Closed before the next call, whose toggle would otherwise close the overview instead of
        // opening it.
        controller->hide();
        settle(seconds(1));
        return image;
    };
    for (Part part : {Part::results, Part::map}) {
        SCOPED_TRACE(part == Part::results ? "results" : "map");
        const QImage spaced = picture(part, "Apple Start");
        ASSERT_FALSE(spaced.isNull());
        // The control for the two comparisons below: if a different title gave the same picture,
        // their equality would prove nothing.
        EXPECT_NE(picture(part, "Apple Stop"), spaced) << "the picture shows the title";
        EXPECT_EQ(picture(part, "Apple\nStart"), spaced);
        // U+2028 is Unicode's line separator, a line break that is not a newline character.
        EXPECT_EQ(picture(part, "Apple\u2028Start"), spaced);
    }
}

TEST_F(StripOverviewTest, Gallery) {
    launchRunning(threeColumns());
    // Workspace 2 is the current one, so this name is the one in the header.
    store->renameWorkspace(2, "Mail & Chat");
    // Windows 2 and 5 are left without a title, so the pictures show tiles of both kinds.
    titleSource = {{1, "Apple \u2013 Start"}, {3, "Inbox (3 unread)"}, {4, "~/src \u2014 zsh"}};
    open(true);
    settle();
    StripOverviewView* view = controller->view();
    view->resize(1440, 805);
    testing::saveToGallery(*view, "overview/map");
    type("saf");
    key(field(), Qt::Key_Down);
    settle(seconds(1));
    testing::saveToGallery(*view, "overview/results");
    // Added to the text already there, giving "safzzz", which matches nothing.
    type("zzz");
    settle(seconds(1));
    EXPECT_TRUE(view->noResults()->isVisibleTo(view));
    testing::saveToGallery(*view, "overview/no-results");
    // Needed for the toggle below to open, and it makes the next opening build its view from the
    // changed state.
    controller->hide();

    // Without workspaces the field sits at the top.
    auto plain = threeColumns();
    // With no displays in the engine's state there is no workspace summary, so the header hides.
    // The fake screens remain, and the overview can still open.
    plain.displays.clear();
    engine->change(plain);
    // Gives the store time to take in the changed state before the overview reads it.
    settle(std::chrono::milliseconds(100));
    open(true);
    view = controller->view();
    view->resize(1000, 600);
    EXPECT_FALSE(view->header()->isVisibleTo(view));
    testing::saveToGallery(*view, "overview/map-without-workspaces");
}

}  // namespace
}  // namespace korvix_ui::overview
