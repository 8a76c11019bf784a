// The overlays over the managed windows: tab strips come, move, leave the
// screen and go with their columns; the minimap shows, places itself and
// hides; an update that changes nothing presents nothing; and their pictures.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <functional>

#include "app/core/engine_link/tests/state_builder.h"
#include "app/ui/design/strip_preview.h"
#include "app/ui/motion/motion.h"
#include "app/ui/overlays/tests/fake_screens.h"
#include "app/ui/tests/gallery.h"
#include "app/ui/tests/listed_elements.h"
#include "app/ui/controls/tests/pointer.h"
#include "app/ui/tests/ui_fixture.h"
#include "app/ui/theme/system_look.h"
#include "app/ui/workspace_overlays/minimap_view.h"
#include "app/ui/workspace_overlays/tab_strip_view.h"
#include "app/ui/workspace_overlays/workspace_overlays.h"
#include "app/ui/workspaces/workspace_indicator.h"

namespace korvix_ui::workspace_overlays {
namespace {

namespace core = korvix_app;
namespace build = core::engine_link::testing;
using core::engine_link::EngineState;
using core::runtime::seconds;

// Every window has its top at 100 and is 700 high, so only place and width vary. A strip 28 high
// above it therefore starts at 72.
EngineState::ManagedWindow framedWindow(std::int64_t id, std::string app, double x, double width) {
    auto w = build::window(id, app, "com.apple." + app);
    w.frame = EngineState::Frame{x, 100, width, 700};
    return w;
}

// Safari and Notes tabbed in "g1" (600 wide at x 100 on the main screen),
// Mail alone in "g2", Terminal alone in "g3".
EngineState tabbedState(double width = 600) {
    // `width` reaches only the two windows of "g1"; the other columns keep their frames whatever a
    // test passes. The focus is on "g2", so the strip over "g1" does not depend on its column
    // being focused.
    auto s = build::running(
        {framedWindow(1, "Safari", 100, width), framedWindow(2, "Notes", 100, width), framedWindow(3, "Mail", 720, 600),
         framedWindow(4, "Terminal", 1330, 600)},
        std::vector<EngineState::Group>{build::column("g1", {1, 2}, 100), build::column("g2", {3}, 720),
                                        build::column("g3", {4}, 1330)});
    (*s.groups)[0].tabbed = true;
    (*s.groups)[0].selectedWindowId = 1;
    (*s.groups)[1].focused = true;
    return s;
}

// Connects the overlays to fake screens and uses the fixture's scheduler as both clock and
// executor, so a test decides how far time runs. `focused` collects the ids the overlays ask to
// focus, in order. The screens, the frames and that list are declared before the overlays, which
// refer to them, and so are destroyed after them.
struct WorkspaceOverlaysTest : testing::UiFixture {
    overlays::FakeScreens screens;
    core::overlays::OverlayFrames frames;
    std::vector<std::int64_t> focused;
    std::unique_ptr<WorkspaceOverlays> overlaysUnderTest;
    core::store::WindowTitles titles{{1, "Apple \u2013 Start"}, {2, "Groceries"}};

    WorkspaceOverlaysTest() {
        overlays::OverlayContext c;
        c.screens = &screens;
        c.clock = &scheduler;
        c.executor = &scheduler;
        c.frames = &frames;
        overlaysUnderTest = std::make_unique<WorkspaceOverlays>(c, [this](std::int64_t id) { focused.push_back(id); });
    }
    WorkspaceOverlays& o() { return *overlaysUnderTest; }
    // Applies a state and lets a second pass, so that fades and glides are over when a test looks.
    // Tests that check what happens at once call the overlays' own update instead and do not
    // settle.
    void update(const EngineState* state, bool minimap = false, bool clickable = true) {
        o().update(state, minimap, clickable, titles);
        settle(seconds(1));
    }
    // Null when the group has no strip. An entry leaves the map as soon as its column is untabbed,
    // even while its panel still fades, so a test that follows the fade must keep the pointer
    // itself.
    overlays::HUDPanel* tabPanel(const std::string& group) {
        auto found = o().tabs().find(group);
        return found == o().tabs().end() ? nullptr : found->second.panel.data();
    }
    TabStripView* strip(const std::string& group) {
        auto* panel = tabPanel(group);
        return panel ? panel->findChild<TabStripView*>() : nullptr;
    }
    // Commands that do nothing but are set, so the minimap offers its button and menu. `running`
    // is captured as a pointer: the bool must outlive the controls, and a test can flip it later
    // without setting them again.
    core::store::MinimapControls controls(bool* running = nullptr) {
        core::store::MinimapControls c;
        c.pause = [] {};
        c.openApp = [] {};
        c.quit = [] {};
        c.move = [](std::int64_t, std::int64_t) {};
        if (running) c.running = [running] { return *running; };
        return c;
    }
};

// The strip takes the x and width of the tabbed windows, 100 and 600, and ends where they begin:
// 72 + 28 = 100. Clicking the tab behind must report its window yet leave the checked state alone,
// as the selection follows the next state.
TEST_F(WorkspaceOverlaysTest, ATabbedColumnGetsAStripOverItsBand) {
    const EngineState s = tabbedState();
    update(&s);
    auto* panel = tabPanel("g1");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(o().tabs().size(), 1U) << "single windows get none";
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->objectName(), "overlay.tabs.g1");
    EXPECT_EQ(panel->accessibleName(), "Window tabs");
    EXPECT_EQ(panel->level(), overlays::WindowLevel::floating);
    EXPECT_FALSE(panel->takesKeys());
    // The 28-point band right above the selected window, in the desktop's coordinates.
    EXPECT_EQ(panel->geometry(), QRect(100, 72, 600, 28));

    TabStripView* view = strip("g1");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->tabs().size(), 2U);
    auto* safari = testing::UiFixture::find<TabButton>(*panel, "overlay.tabs.1");
    auto* notes = testing::UiFixture::find<TabButton>(*panel, "overlay.tabs.2");
    ASSERT_TRUE(safari && notes);
    EXPECT_TRUE(safari->isChecked());
    // Two tabs share 600 points, so the one behind has room for its title.
    EXPECT_FALSE(notes->iconOnly());
    EXPECT_EQ(safari->accessibleName(), "Safari, Apple \u2013 Start, tab 1 of 2");
    EXPECT_EQ(notes->accessibleDescription(), "Shows this window");
    notes->click();
    EXPECT_EQ(focused, (std::vector<std::int64_t>{2}));
    EXPECT_TRUE(safari->isChecked()) << "the engine's next state says what is in front";
}

// Counts three things across an update that brings nothing new: panels presented, work done by the
// panels, and signals from the models. All must stay as they were, or each engine update would
// cost drawing over the user's windows.
TEST_F(WorkspaceOverlaysTest, AnUnchangedUpdatePresentsNothing) {
    const EngineState s = tabbedState();
    update(&s, true);
    ASSERT_NE(o().minimapPanel(), nullptr);
    const auto presents = o().presents();
    const auto work = tabPanel("g1")->work() + o().minimapPanel()->work();
    int changes = 0;
    // The listeners are connected after the first update, so the signals of setting up are not
    // counted.
    auto tabs = o().tabs().at("g1").model->changed.connect([&](auto) { ++changes; });
    auto minimap = o().minimapModel().changed.connect([&](auto) { ++changes; });
    // A second state built from scratch, so being unchanged has to be judged by the values and not
    // by the address.
    const EngineState same = tabbedState();
    update(&same, true);
    EXPECT_EQ(o().presents(), presents);
    EXPECT_EQ(tabPanel("g1")->work() + o().minimapPanel()->work(), work);
    EXPECT_EQ(changes, 0);
    o().setReducedMotion(false);
    EXPECT_EQ(changes, 0) << "the same reduced-motion setting changes no model";

    // A new title changes that strip's model only, and moves no panel.
    titles[2] = "Shopping";
    update(&same, true);
    // One signal in all: window 2 is in "g1", and the minimap's model, counted by the same
    // variable, must stay quiet about a title.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(o().presents(), presents);
}

// Tells two ways of leaving apart. A strip whose band or display is gone is hidden at once but
// keeps its panel for the next update; a strip whose column is no longer tabbed loses its entry at
// once while its panel fades out and is then deleted.
TEST_F(WorkspaceOverlaysTest, StripsLeaveTheScreenWithTheirBandAndGoWithTheirColumn) {
    const EngineState s = tabbedState();
    update(&s);
    auto* panel = tabPanel("g1");
    ASSERT_TRUE(panel && panel->isVisible());

    // 48 points on screen: out at once, the panel kept.
    const EngineState narrow = tabbedState(48);
    // No settling here: the panel has to be hidden when update returns, not after a fade.
    o().update(&narrow, false, true, titles);
    EXPECT_FALSE(panel->isVisible());
    // The same pointer as before shows that the panel was hidden and not built again.
    EXPECT_EQ(tabPanel("g1"), panel);
    update(&s);
    EXPECT_TRUE(panel->isVisible());

    // Its display gone: out at once too, not left over other windows.
    EngineState elsewhere = tabbedState();
    (*elsewhere.groups)[0].displayId = 7;
    o().update(&elsewhere, false, true, titles);
    EXPECT_FALSE(panel->isVisible());

    // No longer tabbed: it fades out and is let go.
    update(&s);
    EngineState stacked = tabbedState();
    (*stacked.groups)[0].tabbed = false;
    o().update(&stacked, false, true, titles);
    EXPECT_TRUE(o().tabs().empty());
    // A guarded pointer, as the panel is deleted further down and a plain one would dangle.
    QPointer<overlays::HUDPanel> fading(panel);
    EXPECT_TRUE(fading && fading->fading());
    settle(seconds(1));
    // An object given to deleteLater lives until its DeferredDelete event is delivered; this
    // delivers the event now, so the check below can see the panel gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(fading.isNull());
}

// Pausing and having no state at all both drop the strips. Pausing drops the minimap's panel too,
// whereas a minimap that is merely covered or unwanted keeps its panel hidden.
TEST_F(WorkspaceOverlaysTest, EverythingGoesWithoutARunningEngine) {
    const EngineState s = tabbedState();
    update(&s, true);
    ASSERT_FALSE(o().tabs().empty());
    EngineState paused = s;
    paused.paused = true;
    update(&paused, true);
    EXPECT_TRUE(o().tabs().empty());
    EXPECT_EQ(o().minimapPanel(), nullptr);
    update(&s, true);
    EXPECT_EQ(o().tabs().size(), 1U) << "the next running state draws them anew";
    update(nullptr, true);
    EXPECT_TRUE(o().tabs().empty());
}

// Also fixes the place: 148 + 28 = 176 wide from x 632 puts the centre at 632 + 88 = 720, and the
// top is at 900 - 70 - 16 - 56 = 758.
TEST_F(WorkspaceOverlaysTest, TheMinimapShowsWhileWantedAndTakesClicksOnlyWhenAsked) {
    o().setControls(controls());
    EngineState s = tabbedState();
    update(&s, true);
    auto* panel = o().minimapPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->objectName(), "overlay.minimap");
    // One above the level of the tab strips, so the minimap stays in front where the two overlap.
    EXPECT_EQ(panel->level(), overlays::WindowLevel::floating + 1);
    // Three columns: 148 points, and 28 for the options button; 16 above the
    // visible bottom (y 70 of a 900-point screen).
    EXPECT_EQ(panel->geometry(), QRect(632, 900 - 70 - 16 - 56, 176, 56));
    auto* view = panel->findChild<MinimapView*>();
    ASSERT_NE(view, nullptr);
    // isVisibleTo asks whether the button would show along with the view, so the answer does not
    // depend on the panel being on screen.
    EXPECT_TRUE(view->optionsButton()->isVisibleTo(view));
    EXPECT_FALSE(view->badge()->isVisibleTo(view));
    EXPECT_FALSE(panel->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(testing::listed(*panel, "Workspace minimap"));
    EXPECT_TRUE(testing::listed(*panel, "overlay.minimap.options"));

    // The cheat sheet takes its place for a while.
    frames.cheatSheetVisible = true;
    // The same state again: only the cheat sheet flag differs, so update has to read the frames
    // even when the engine reports nothing new.
    update(&s, true);
    EXPECT_FALSE(panel->isVisible());
    frames.cheatSheetVisible = false;
    update(&s, true);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(o().minimapPanel(), panel) << "kept for the next time";

    // The panel stays but lets the pointer through to the windows below, and the options button
    // goes, since it could not be pressed.
    update(&s, true, /*clickable=*/false);
    EXPECT_TRUE(panel->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(view->optionsButton()->isVisibleTo(view));
    // Taking no clicks, it is hidden from VoiceOver, windows, badge and all.
    EXPECT_TRUE(testing::listedElements(*panel).empty());

    update(&s, false);
    EXPECT_FALSE(panel->isVisible());
}

// Workspace 3 on the display brings out the badge, which the states without a workspace set leave
// hidden. The menu's first entry depends on whether management runs at the moment the menu is
// filled.
TEST_F(WorkspaceOverlaysTest, TheMinimapBadgeAndMenu) {
    bool running = true;
    o().setControls(controls(&running));
    EngineState s = tabbedState();
    auto display = build::display(1, true);
    display.workspace = 3;
    s.displays = {display};
    update(&s, true);
    auto* view = o().minimapPanel()->findChild<MinimapView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->badge()->isVisibleTo(view));
    EXPECT_EQ(view->badge()->number(), 3);

    QMenu menu;
    view->fillMenu(menu);
    // Three commands and a separator, which counts as an action too.
    ASSERT_EQ(menu.actions().size(), 4);
    EXPECT_EQ(menu.actions()[0]->text(), "Pause");
    EXPECT_EQ(menu.actions()[1]->text(), "Settings\u2026");
    EXPECT_TRUE(menu.actions()[2]->isSeparator());
    EXPECT_EQ(menu.actions()[3]->text(), "Quit Korvix");
    // Only the captured bool changes; with no update in between, the second menu must ask
    // `running` afresh.
    running = false;
    QMenu off;
    view->fillMenu(off);
    EXPECT_EQ(off.actions()[0]->text(), "Turn On");
    // These menus are never popped up, so they are given their size by hand before their pictures
    // are taken.
    for (QMenu* m : {&menu, &off}) m->resize(m->sizeHint());
    testing::saveToGallery(menu, "workspace-overlays/minimap-menu");
    testing::saveToGallery(off, "workspace-overlays/minimap-menu-off");
}

// A menu open while its overlay goes (the column untabbed, management paused)
// goes with it. The removal is queued before the menu opens: a menu running a
// loop of its own would see its overlay, and itself, deleted inside that loop.
TEST_F(WorkspaceOverlaysTest, AMenuOpenWhileItsOverlayGoesGoesWithIt) {
    std::vector<std::pair<std::string, std::int64_t>> performed;
    core::store::TabActions actions;
    actions.perform = [&](const std::string& action, std::int64_t window) { performed.emplace_back(action, window); };
    o().setTabActions(actions);
    o().setControls(controls());
    const EngineState s = tabbedState();
    EngineState untabbed = tabbedState();
    (*untabbed.groups)[0].tabbed = false;
    EngineState paused = tabbedState();
    paused.paused = true;

    // `view` is a function because each round builds its overlays anew; a pointer taken before the
    // loop would belong to overlays already gone. `after` points to the states above, which
    // outlive the list.
    struct Case {
        const char* name;
        const EngineState* after;
        std::function<QWidget*()> view;
        std::function<void(QWidget*)> open;
    };
    const std::vector<Case> cases = {
        {"tab strip, column untabbed", &untabbed, [this] { return strip("g1"); },
         [](QWidget* view) {
             auto* tabs = static_cast<TabStripView*>(view);
             tabs->showMenu(tabs->tabs()[1], tabs->mapToGlobal(QPoint(150, 14)));
         }},
        {"minimap options, management paused", &paused,
         [this] { return o().minimapPanel()->findChild<MinimapView*>(); },
         [](QWidget* view) { static_cast<MinimapView*>(view)->optionsButton()->click(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Brings back both the strip and the minimap, which the round before may have removed.
        update(&s, true);
        QPointer<QWidget> view = c.view();
        ASSERT_TRUE(view);
        bool gone = false;
        // A zero timer fires only once events are processed. If `open` returns at once, as it
        // should, that is in the loop further down, with the menu already showing.
        QTimer::singleShot(0, [&] {
            o().update(c.after, true, true, titles);
            settle(seconds(1));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            gone = true;
        });
        c.open(view);
        // Looks at the view first: had the menu run its own loop, the view could be deleted by
        // now.
        QPointer<QMenu> menu = view ? view->findChild<QMenu*>() : nullptr;
        ASSERT_TRUE(menu && menu->isVisible()) << "the menu shows and returns at once";
        // Limited to 100 turns, so that a timer which never fires fails the test instead of
        // hanging it.
        for (int i = 0; i < 100 && !gone; ++i) QCoreApplication::processEvents();
        ASSERT_TRUE(gone);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(view.isNull());
        EXPECT_TRUE(menu.isNull()) << "the menu went with its overlay";
    }
    // Closing a menu together with its overlay must not count as choosing from it.
    EXPECT_TRUE(performed.empty());

    // A menu chosen from does its command and lets itself go.
    update(&s);
    TabStripView* tabs = strip("g1");
    ASSERT_NE(tabs, nullptr);
    tabs->showMenu(tabs->tabs()[1], tabs->mapToGlobal(QPoint(150, 14)));
    QPointer<QMenu> menu = tabs->findChild<QMenu*>();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 4);
    // The third entry of the tab menu sends "unstack". trigger runs the action without closing the
    // menu, hence the close that follows.
    menu->actions()[2]->trigger();
    menu->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The command carries window 2, the one behind the second tab, whose menu was opened.
    EXPECT_EQ(performed, (std::vector<std::pair<std::string, std::int64_t>>{{"unstack", 2}}));
    EXPECT_TRUE(menu.isNull());
}

// The options menu opens at the pointer that clicked the button; pressed
// without a pointer (VoiceOver), under the button.
TEST_F(WorkspaceOverlaysTest, TheOptionsMenuOpensAtThePointer) {
    core::workspace_overlays::MinimapModel model;
    model.setControls(controls());
    model.setClickable(true);
    MinimapView view(model, [](std::int64_t) {});
    // Placed away from the origin, so that a position in the button's own coordinates would not
    // pass for a global one.
    view.setGeometry(120, 140, 200, 56);
    view.show();
    settle();
    QAbstractButton* options = view.optionsButton();
    ASSERT_TRUE(options->isVisible());
    controls::testing::click(options, QPoint(15, 6));
    QPointer<QMenu> menu = view.findChild<QMenu*>();
    ASSERT_TRUE(menu && menu->isVisible());
    EXPECT_EQ(menu->pos(), options->mapToGlobal(QPoint(15, 6)));
    menu->close();
    // The first menu has to be really gone, or findChild below could return it instead of the new
    // one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // click() sends no mouse event, so there is no release point and the menu falls back to the
    // button's lower left corner.
    options->click();
    menu = view.findChild<QMenu*>();
    ASSERT_TRUE(menu && menu->isVisible());
    EXPECT_EQ(menu->pos(), options->mapToGlobal(QPoint(0, options->height())));
    menu->close();
}

// A window joining the column makes room: the tabs glide to their new places
// with the snappy spring, or are put there at once under reduced motion.
TEST_F(WorkspaceOverlaysTest, TabsGlideToTheirNewPlacesUnlessMotionIsReduced) {
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced" : "full motion");
        auto model = std::make_shared<core::workspace_overlays::TabStripModel>();
        model->setWindows({build::window(1, "Safari", "com.apple.Safari"), build::window(2, "Notes", "com.apple.Notes")});
        model->setSelectedWindowID(1);
        // No focus callback and no tab commands: the test moves tabs and presses none.
        TabStripView view(model, {}, std::nullopt);
        motion::setMotionRoot(&view, reduced);
        view.resize(300, 28);
        view.show();
        settle();
        const int before = view.tabs()[1]->x();
        model->setWindows({build::window(1, "Safari", "com.apple.Safari"), build::window(2, "Notes", "com.apple.Notes"),
                           build::window(3, "Mail", "com.apple.mail")});
        // Long enough for the glide to have begun and short enough for it not to have ended.
        settle(std::chrono::milliseconds(50));
        const int during = view.tabs()[1]->x();
        settle(seconds(1));
        const int after = view.tabs()[1]->x();
        EXPECT_LT(after, before) << "the second tab moves left to make room";
        if (reduced) {
            // Under reduced motion the tab is already at its final place after 50 milliseconds.
            EXPECT_EQ(during, after);
        } else {
            // Strictly between start and end: the tab has left its old place but not reached the
            // new one.
            EXPECT_LT(during, before);
            EXPECT_GT(during, after);
        }
        // A new title moves nothing.
        model->setTitles({{2, "Groceries"}});
        EXPECT_EQ(view.tabs()[1]->x(), after);
    }
}

// A title with a line break keeps to the tab's one line: it draws as a space.
TEST_F(WorkspaceOverlaysTest, TabTitlesWithLineBreaksKeepToOneLine) {
    const EngineState s = tabbedState();
    // Gives window 1 the title, updates and grabs its tab. A tab that is not found yields a null
    // image, which the check on the first picture catches.
    auto picture = [&](const std::string& title) {
        titles[1] = title;
        update(&s);
        auto* tab = testing::UiFixture::find<TabButton>(*tabPanel("g1"), "overlay.tabs.1");
        return tab ? tab->grab().toImage() : QImage();
    };
    const QImage spaced = picture("Apple Start");
    ASSERT_FALSE(spaced.isNull());
    // Guards the loop below: if the title were not drawn at all, every picture would be equal and
    // the loop would prove nothing.
    EXPECT_NE(picture("Apple Stop"), spaced) << "the picture shows the title";
    // The pair "\r\n" has to become a single space, as two would shift the text and change the
    // picture.
    for (const char* broken : {"Apple\nStart", "Apple\r\nStart", "Apple\u2028Start"})
        EXPECT_EQ(picture(broken), spaced) << broken;
}

// Mostly saves pictures to look at; the two sizes it checks make sure that the crowded and the
// vertical layout were really in effect.
TEST_F(WorkspaceOverlaysTest, Gallery) {
    o().setControls(controls());
    EngineState s = tabbedState();
    auto display = build::display(1, true);
    display.workspace = 2;
    s.displays = {display};
    update(&s, true);
    testing::saveToGallery(*tabPanel("g1"), "workspace-overlays/tabs-two");
    testing::saveToGallery(*o().minimapPanel(), "workspace-overlays/minimap");

    // Five tabs in 400 points: all but the one in front show their icon alone.
    EngineState crowded = build::running(
        {framedWindow(1, "Safari", 100, 400), framedWindow(2, "Notes", 100, 400), framedWindow(3, "Mail", 100, 400),
         framedWindow(4, "Terminal", 100, 400), framedWindow(5, "Music", 100, 400)},
        std::vector<EngineState::Group>{build::column("g1", {1, 2, 3, 4, 5}, 100, 400)});
    (*crowded.groups)[0].tabbed = true;
    (*crowded.groups)[0].selectedWindowId = 3;
    update(&crowded);
    ASSERT_NE(strip("g1"), nullptr);
    // Four icon tabs of 36 take 144 of the 400 points, which leaves at most 256 for the tab in
    // front.
    EXPECT_EQ(strip("g1")->tabs()[0]->width(), 36);
    testing::saveToGallery(*tabPanel("g1"), "workspace-overlays/tabs-crowded");

    // The look belongs to a shared instance, so it is reset after the picture; otherwise the
    // vertical minimap below, and tests run later, would be drawn with it.
    theme::SystemLookCenter::instance().apply({false, true, false, false});
    testing::saveToGallery(*tabPanel("g1"), "workspace-overlays/tabs-increased-contrast");
    theme::SystemLookCenter::instance().apply({});

    // A vertical strip stands its minimap on the left edge.
    EngineState vertical = tabbedState();
    for (auto& g : *vertical.groups) g.axis = "vertical";
    update(&vertical, true);
    // 56 is the height of the horizontal minimap: turned on its side, it keeps its thickness and
    // grows along the other axis.
    EXPECT_EQ(o().minimapPanel()->width(), 56);
    testing::saveToGallery(*o().minimapPanel(), "workspace-overlays/minimap-vertical");
}

}  // namespace
}  // namespace korvix_ui::workspace_overlays
