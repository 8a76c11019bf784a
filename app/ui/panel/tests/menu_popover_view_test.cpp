// The panel as the user meets it: what shows in each situation, the keys,
// the switch, the tip, the notices, its height, and opening and closing it
// under the status item.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include "app/core/defaults/user_defaults.h"
#include "app/core/engine_link/engine_error.h"
#include "app/core/engine_link/tests/state_builder.h"
#include "app/core/localization/localizer.h"
#include "app/ui/controls/banner_view.h"
#include "app/ui/controls/brand_primary_button.h"
#include "app/ui/controls/tests/pointer.h"
#include "app/ui/controls/toggle.h"
#include "app/ui/desktop/window_record.h"
#include "app/ui/layout_picker/layout_mode_card.h"
#include "app/ui/layout_picker/workspace_layout_picker.h"
#include "app/ui/motion/motion.h"
#include "app/ui/panel/focused_window_section.h"
#include "app/ui/panel/menu_panel.h"
#include "app/ui/panel/menu_popover_view.h"
#include "app/ui/panel/panel_row.h"
#include "app/ui/panel/panel_sections_view.h"
#include "app/ui/tests/gallery.h"
#include "app/ui/tests/ui_fixture.h"

namespace korvix_ui::panel {
namespace {

using korvix_app::engine_link::EngineState;
using korvix_app::engine_link::testing::column;
using korvix_app::engine_link::testing::display;
using korvix_app::engine_link::testing::running;
using korvix_app::engine_link::testing::window;
using korvix_app::menu_panel::HighlightMove;
using korvix_app::store::testing::Scripted;
using namespace std::chrono_literals;

// Fixture around one MenuPopoverView over the fixture's store. A test readies the store first,
// with launchRunning() or makeStore(), and then calls makeView(); find(), visible() and key() need
// that view. Requests to close are only counted in dismissals and close nothing, so a test can go
// on using the view afterwards.
struct PanelView : testing::UiFixture {
    // Declared before view, so it is destroyed after it: the view is given a pointer to these
    // defaults. It also outlasts a replaced view, which lets a second view read what the first one
    // stored.
    korvix_app::defaults::MemoryUserDefaults defaults;
    int dismissals = 0;
    std::unique_ptr<MenuPopoverView> view;

    // A second call replaces the view, and the new one is fully built before the old one is
    // destroyed. Pointers to widgets found in the earlier view are invalid from then on.
    MenuPopoverView& makeView(std::optional<double> screenHeight = 982) {
        MenuPopoverView::Services services;
        services.rows.dismiss = [this] { ++dismissals; };
        services.defaults = &defaults;
        services.screenName = [](std::int64_t id) -> std::optional<std::string> {
            // Just display 1 has a name here, so "Studio Display" in the heading shows that the
            // view asked about that display.
            return id == 1 ? std::optional<std::string>("Studio Display") : std::nullopt;
        };
        services.statusScreenHeight = [screenHeight] { return screenHeight; };
        view = std::make_unique<MenuPopoverView>(store, std::move(services));
        view->show();
        settle();
        return *view;
    }
    template <class T = QWidget>
    T* find(const QString& name) {
        return UiFixture::find<T>(*view, name);
    }
    bool visible(const QString& name) {
        auto* widget = find(name);
        // isVisibleTo() looks at the hidden flags between the widget and the view. A widget that
        // does not exist also gives false, so a negative check passes for a misspelled name too.
        return widget && widget->isVisibleTo(view.get());
    }
    // Types as the keyboard would: one key press a character, into the focused field.
    void type(const QString& text) {
        for (QChar c : text) {
            // The key code is 0, so the character reaches the field through the event's text
            // alone.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            // The focus is looked up again for each character, because a press may move it.
            QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : view.get(), &press);
        }
        settle();
    }
    void key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // A focused widget outside the view is passed over and the view itself gets the press, so
        // another window holding the focus cannot swallow it.
        QWidget* target = QApplication::focusWidget() && view->isAncestorOf(QApplication::focusWidget())
                              ? QApplication::focusWidget()
                              : view.get();
        QKeyEvent press(QEvent::KeyPress, code, modifiers);
        QApplication::sendEvent(target, &press);
        settle();
    }
    // A running desktop: two displays, Mail focused among three windows.
    EngineState desktop() {
        // The order matters to the tests: Mail is second among the windows and its column "b" is
        // second among the groups, and a later test changes both through index 1.
        auto state = running({window(1, "Safari", "com.apple.Safari"), window(2, "Mail", "com.apple.mail", true),
                              window(3, "Notes", "com.apple.Notes")},
                             std::vector{column("a", {1}, 0), column("b", {2}, 600), column("c", {3}, 1200)});
        // The 1 and the 5 return in the picker's object name "layout.mode.space.1.5.strip", which
        // the running test looks for.
        auto first = display(1, true, 5);
        first.workspace = 1;
        first.workspaces = std::vector<std::int64_t>{1, 2};
        // With a second display the heading names the one in use, which the running test checks.
        state.displays = {first, display(2)};
        state.capabilities = std::vector<std::string>{"fixed-layouts", "focus-layout"};
        return state;
    }
};

TEST_F(PanelView, BlockedWithoutAccessibility) {
    // Set before the store is built, so the store has not seen a granted permission when the view
    // first derives its blocked state.
    trusted = false;
    writeSettings(onboarded());
    makeStore();
    makeView();
    EXPECT_TRUE(visible("popover.blocked"));
    EXPECT_FALSE(visible("popover.switch"));
    EXPECT_FALSE(view->layoutSection()->isVisibleTo(view.get()));
    auto* action = dynamic_cast<controls::BrandPrimaryButton*>(find<QAbstractButton>("popover.blocked.action"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->title(), "Grant Access");
    EXPECT_TRUE(visible("popover.more"));
    EXPECT_TRUE(visible("popover.settings"));
    // Uses find() and not visible(): the command row must not have been built at all, which is
    // stronger than being hidden.
    EXPECT_FALSE(find("popover.commands")) << "nothing that needs management";
    testing::saveToGallery(*view, "panel/blocked");

    action->click();
    settle();
    // The single click does two things: it prompts once, and it leaves the wish to enable standing
    // until the permission arrives.
    EXPECT_TRUE(store->enableWhenTrusted());
    EXPECT_EQ(prompts, 1);
}

// The blocked view is refreshed from inside its action's own click whenever
// the click changes the state at once: the action is retitled in place, or
// hidden and let go once the click is over, never deleted under the click.
TEST_F(PanelView, TheBlockedActionOutlivesTheClickThatChangesIt) {
    trusted = false;
    writeSettings(onboarded());
    makeStore();
    makeView();
    // Looks the button up anew on each call, since a refresh may keep, replace or drop it.
    const auto action = [this] {
        return dynamic_cast<controls::BrandPrimaryButton*>(find<QAbstractButton>("popover.blocked.action"));
    };
    action()->click();  // refused at the prompt
    settle();
    trusted = true;
    store->permissionDenied();  // granted, but the engine refuses the stale permission
    settle();
    // A QPointer turns null when its object is destroyed, so the checks after each click detect a
    // deletion without touching freed memory.
    QPointer<controls::BrandPrimaryButton> button = action();
    ASSERT_TRUE(button);
    ASSERT_EQ(button->title(), "Try Again");

    // The engine's refusal comes back while the click is handled: "Reset Permission".
    engine->script["start"] = {Scripted::fails(korvix_app::engine_link::EngineError(
        korvix_app::engine_link::EngineFailure::permissionDenied()))};
    // Serves as the connection's context object: destroying it cuts the connection, so the second
    // half of the test can attach a different handler to the same button.
    auto refusal = std::make_unique<QObject>();
    QObject::connect(button.data(), &QAbstractButton::clicked, refusal.get(), [this] { store->permissionDenied(); });
    button->click();
    // click() runs its handlers before it returns, and this check comes before settle(), so only a
    // deletion inside the click itself could fail it.
    ASSERT_TRUE(button) << "deleted under its own click";
    EXPECT_EQ(button->title(), "Reset Permission");
    settle();
    EXPECT_EQ(action(), button.data()) << "the same action, retitled";
    EXPECT_TRUE(button->isVisibleTo(view.get()));
    EXPECT_EQ(button->title(), "Reset Permission") << "the engine refused again";
    testing::saveToGallery(*view, "panel/blocked-reset-permission");

    // The click clears the block at once (macOS drops the stale entry and grants
    // afresh): the action is retitled on the way, then hides, and goes once the
    // click is over.
    refusal.reset();
    QObject::connect(button.data(), &QAbstractButton::clicked, view.get(), [this] {
        store->setAccessibilityGranted(false);
        store->setAccessibilityGranted(true);
        // Refreshed by hand so that the button is certainly let go while click() is still on the
        // stack.
        view->blocked()->refresh();
    });
    button->click();
    ASSERT_TRUE(button) << "deleted under its own click";
    EXPECT_FALSE(button->isVisibleTo(view.get()));
    // The view has already forgotten the button while the object itself still exists. The two
    // moments differ, and both are checked.
    EXPECT_EQ(view->blocked()->button(), nullptr);
    // Carries out the pending deleteLater() calls now, so that the next line can see the button
    // gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(button) << "let go once the click is over";
}

TEST_F(PanelView, RunningWithItsSwitchOn) {
    launchRunning(desktop());
    makeView();
    auto* toggle = dynamic_cast<controls::Toggle*>(find<QAbstractButton>("popover.switch"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(toggle->accessibleName(), "Pause");
    // The expected name is built from the store's own status line, so the test holds whatever the
    // wording.
    EXPECT_EQ(find("popover.status")->accessibleName().toStdString(), "Korvix, " + store->statusLine());
    // Exact comparison works here and for 0.55 below, because the header hands the number to the
    // mark without any arithmetic.
    EXPECT_EQ(view->header()->markOpacity(), 1);
    EXPECT_EQ(find("popover.display")->accessibleName(), "Studio Display") << "two displays: the heading names it";
    for (const char* id : {"popover.profiles", "popover.pause", "popover.undo", "popover.overview",
                           "popover.previous-window", "popover.next-window", "popover.windows", "popover.commands",
                           "popover.more", "popover.settings", "popover.quit", "popover.tip",
                           "layout.mode.space.1.5.strip", "workspaces.indicator"})
        EXPECT_TRUE(visible(id)) << id;
    EXPECT_EQ(find("popover.windows")->accessibleName(), "Windows on This Strip, 3");
    EXPECT_EQ(find("popover.windows")->accessibleDescription(), "Collapsed");
    // What the desktop lists of the window: the rows inside the scrolling
    // content too (an opaque content once hid all of them).
    const auto record = desktop::describeWindow(view.get(), 1, true);
    for (const char* id : {"popover.switch", "popover.profiles", "popover.tip", "popover.quit"}) {
        const auto found = std::find_if(record.elements.begin(), record.elements.end(),
                                        [&](const auto& e) { return e.identifier == id; });
        ASSERT_NE(found, record.elements.end()) << id;
        // A listed element with no width would be present but not laid out, so being found is not
        // enough.
        EXPECT_GT(found->frame.width, 0) << id;
    }
    testing::saveToGallery(*view, "panel/running");

    // The switch pauses; the switch then shows what the engine does.
    toggle->click();
    // The pause runs as a store task started by the click, so the engine's answer and the new look
    // of the switch need time to arrive.
    settle(1s);
    EXPECT_FALSE(store->live().running());
    // Exactly one event shows that one click started one pause, not a pause followed by a resume.
    EXPECT_EQ(shown<korvix_app::notices::ChangeHUDEvent::Paused>(), 1u);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(toggle->accessibleName(), "Turn On");
    EXPECT_EQ(view->header()->markOpacity(), 0.55);
    EXPECT_FALSE(visible("popover.pause"));
    testing::saveToGallery(*view, "panel/paused");
    toggle->click();
    settle(1s);
    EXPECT_TRUE(store->live().running());
    EXPECT_EQ(shown<korvix_app::notices::ChangeHUDEvent::Resumed>(), 1u);
}

// A vertical strip on the display in use alone: the orientation row, the tip
// and the next and previous window keys all tell of that strip.
TEST_F(PanelView, OneAxisForTheRowTheTipAndTheKeys) {
    launchRunning(desktop());
    auto configuration = store->settings().configuration;
    // The axes are keyed by the display's id as text. Only display 1, the one in use, gets an
    // entry, and everything checked below has to pick it up from there.
    configuration.displayAxes["1"] = korvix_app::settings::LayoutAxis::vertical;
    store->updateConfiguration(configuration);
    makeView();
    const auto& section = view->layoutSection()->section();
    ASSERT_TRUE(section.orientation);
    EXPECT_EQ(section.orientation->axis, korvix_app::settings::LayoutAxis::vertical);
    // These are the Control and Option signs and J. The tip must name the same keys as the
    // next-window row, while the previous-window row has K.
    EXPECT_EQ(section.tipKeys, "\u2303\u2325J");
    ASSERT_NE(view->row("next-window"), nullptr);
    EXPECT_EQ(view->row("next-window")->presentation().keycaps, "\u2303\u2325J");
    EXPECT_EQ(view->row("previous-window")->presentation().keycaps, "\u2303\u2325K");
    testing::saveToGallery(*view, "panel/vertical-display");
}

TEST_F(PanelView, ArrowsReturnAndEscape) {
    launchRunning(desktop());
    makeView();
    // With nothing highlighted, Down lands on the first row. Up from there wraps to "settings",
    // and two more presses reach "commands", so one row lies between those two.
    key(Qt::Key_Down);
    EXPECT_EQ(view->model().state().highlighted, "profiles");
    EXPECT_TRUE(view->row("profiles")->lit());
    key(Qt::Key_Up);
    EXPECT_EQ(view->model().state().highlighted, "settings") << "wraps to the last row";
    key(Qt::Key_Up);
    key(Qt::Key_Up);
    EXPECT_EQ(view->model().state().highlighted, "commands");
    key(Qt::Key_Return);
    // Return on this row opens the search in place and runs no command, which is why no dismissal
    // is counted yet.
    EXPECT_TRUE(view->model().state().commandsExpanded);
    ASSERT_TRUE(view->commandField()->isVisibleTo(view.get()));
    EXPECT_EQ(dismissals, 0);

    // Typing searches; the arrows still move from the field.
    type("stack");
    // The search keeps the matching command and hides one that does not match, so Down from the
    // field lands on "command-stack".
    EXPECT_TRUE(visible("popover.command-stack"));
    EXPECT_FALSE(visible("popover.command-focus-left"));
    key(Qt::Key_Down);
    EXPECT_EQ(view->model().state().highlighted, "command-stack");
    testing::saveToGallery(*view, "panel/searching");
    key(Qt::Key_Return);
    // The request to close is counted before the engine's call is checked, which needs a further
    // second to arrive.
    EXPECT_EQ(dismissals, 1) << "stack closes the panel first";
    settle(1s);
    EXPECT_EQ(engine->count("stack"), 1u);

    // The same view is still in use, because dismiss only counts here. No command matches "zzzz",
    // so the row that says so appears.
    type("zzzz");
    EXPECT_TRUE(visible("popover.commands-none"));
    key(Qt::Key_Escape);
    // One Escape closes the panel even though the search field still holds text.
    EXPECT_EQ(dismissals, 2);
}

TEST_F(PanelView, TheFocusedWindowSectionInAnOpenMore) {
    launchRunning(desktop());
    makeView();
    // The section stays hidden until "more" is opened, although a window is already focused.
    EXPECT_FALSE(view->focusedWindow()->isVisibleTo(view.get()));
    view->activate("more");
    settle();
    ASSERT_TRUE(view->focusedWindow()->isVisibleTo(view.get()));
    // Window 2 is Mail, the one desktop() marks as focused.
    EXPECT_EQ(view->focusedWindow()->target().id, 2);
    for (const char* id : {"popover.window.float", "popover.window.stack", "popover.window.minimize",
                           "popover.window.width"})
        EXPECT_TRUE(visible(id)) << id;
    EXPECT_EQ(find("popover.window.minimize")->toolTip(), "<qt>Minimize \u2014 Minimize</qt>");
    testing::saveToGallery(*view, "panel/focused-window");

    find<QAbstractButton>("popover.window.minimize")->click();
    settle(1s);
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(engine->count("minimize"), 1u);

    // A floating window: no width control, the strip-only tiles off.
    auto floating = desktop();
    // Index 1 is Mail. Its column is erased along with the flag, so the state does not show the
    // window both floating and in the strip.
    floating.windows[1].floating = true;
    floating.groups->erase(floating.groups->begin() + 1);
    store->apply(floating);
    // The open view must follow the applied state by itself; it is not built again.
    settle();
    EXPECT_FALSE(visible("popover.window.width"));
    EXPECT_FALSE(find("popover.window.stack")->isEnabled());
    EXPECT_TRUE(find("popover.window.float")->isEnabled());
    testing::saveToGallery(*view, "panel/focused-window-floating");
}

// A tile eases into its hover look and its press with the snappy spring;
// under reduced motion the hover shows at once and a press does not shrink it.
TEST_F(PanelView, ActionTilesEaseHoverAndPress) {
    // Runs the same gestures under both settings, and SCOPED_TRACE names the setting in any
    // failure.
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced" : "full motion");
        QWidget root;
        motion::setMotionRoot(&root, reduced);
        // The tile is owned by root, a local of the loop body, so each round starts with a fresh
        // tile at rest.
        auto* tile = new WindowActionTile(&root);
        tile->resize(40, WindowActionTile::height);
        root.show();
        controls::testing::hover(tile, true);
        controls::testing::press(tile, tile->rect().center());
        // Short enough to catch the animation under way. The strict bounds that follow prove that
        // full motion has started and not yet finished, while reduced motion is already at its end
        // value.
        settle(50ms);
        if (reduced) {
            EXPECT_EQ(tile->hoverShown(), 1);
            EXPECT_EQ(tile->pressScale(), 1);
        } else {
            EXPECT_GT(tile->hoverShown(), 0);
            EXPECT_LT(tile->hoverShown(), 1);
            EXPECT_GT(tile->pressScale(), 0.94);
            EXPECT_LT(tile->pressScale(), 1);
        }
        settle(1s);
        EXPECT_EQ(tile->hoverShown(), 1);
        // After a second the pressed tile rests at 0.94 of its size, or stays at 1 under reduced
        // motion. The comparison allows for rounding, since the value comes out of an animation.
        EXPECT_DOUBLE_EQ(tile->pressScale(), reduced ? 1 : 0.94);
        controls::testing::release(tile, tile->rect().center());
        controls::testing::hover(tile, false);
        // Release and leave are both given, so hover and scale have to return to their starting
        // values of 0 and 1.
        settle(1s);
        EXPECT_EQ(tile->hoverShown(), 0);
        EXPECT_EQ(tile->pressScale(), 1);
    }
}

TEST_F(PanelView, TheTipIsClosedForGood) {
    launchRunning(desktop());
    makeView();
    ASSERT_TRUE(visible("popover.tip"));
    find<QAbstractButton>("popover.tip.dismiss")->click();
    settle();
    EXPECT_FALSE(visible("popover.tip"));
    // Read back through tipSeen(), the same function the section uses, so the stored text and its
    // reading are checked together.
    EXPECT_TRUE(tipSeen(defaults));
    makeView();
    EXPECT_FALSE(visible("popover.tip")) << "a later panel (and launch) reads the same defaults";
}

TEST_F(PanelView, NoticesClearAfterSixSecondsAndWaitBehindABanner) {
    launchRunning(desktop());
    makeView();
    store->setNotice("Profile applied.");
    settle();
    ASSERT_NE(view->banner(), nullptr);
    EXPECT_TRUE(view->banner()->isVisibleTo(view.get()));
    // The first notice would end at 6 s. Replacing it at 4 s starts the count again, so at 8 s the
    // second one still stands, it ends at 10 s, and the check at 10.1 s finds it gone.
    settle(4s);
    store->setNotice("Another notice.");
    settle(4s);
    EXPECT_EQ(store->notice(), "Another notice.") << "six seconds from the replacement";
    settle(2s + 100ms);
    EXPECT_FALSE(store->notice());
    EXPECT_FALSE(view->banner()->isVisibleTo(view.get()));

    store->setNotice("Waiting.");
    store->reportRecoverable("The engine stopped.");
    // Longer than a notice's six seconds, so a count that ran behind the banner would have ended
    // by now.
    settle(10s);
    EXPECT_EQ(view->banner()->banner().message, "The engine stopped.");
    EXPECT_EQ(store->notice(), "Waiting.") << "not shown, so not timed";
    store->dismissBanner();
    settle();
    EXPECT_EQ(view->banner()->banner().message, "Waiting.");
    // The six seconds begin when the banner is dismissed and the notice first shows, not when it
    // was set.
    settle(6s + 100ms);
    EXPECT_FALSE(store->notice());
}

TEST_F(PanelView, APressTheBusyStoreDropsIsToldInThePanel) {
    launchRunning(desktop());
    makeView();
    // Both sections must be open first: the stack tile belongs to the one and the "window-1" row
    // to the other.
    view->activate("more");
    view->activate("windows");
    settle();
    // An enable that takes three seconds keeps the store busy.
    engine->script["start"] = {Scripted::answers(desktop(), 3s)};
    store->performRepairAction();
    settle();
    ASSERT_EQ(store->busyOperations(), 1);
    EXPECT_FALSE(find("popover.window.stack")->isEnabled()) << "tiles are off while busy";
    // A window row's command waits for the store, then gives up and says so.
    view->activate("window-1");
    // The message has to be there after 1.1 s, long before the engine's answer at 3 s, so it comes
    // from giving up and not from the operation ending.
    settle(1100ms);
    ASSERT_NE(view->banner(), nullptr);
    EXPECT_TRUE(view->banner()->isVisibleTo(view.get()));
    EXPECT_EQ(view->banner()->banner().message, "Korvix is busy. Try again in a moment.");
    // Lets the slow start finish before the fixture is taken down.
    settle(3s);
}

TEST_F(PanelView, AsTallAsItsContentUpToTheScreensLimit) {
    launchRunning(desktop());
    // The content fits well inside this screen, so the view takes its natural height and the
    // scroll bar has no range.
    makeView(1200);
    EXPECT_LT(view->height(), 900);
    EXPECT_EQ(view->scrollArea()->widget()->height(), view->height()) << "exactly as tall as its content";
    EXPECT_EQ(view->scrollArea()->verticalScrollBar()->maximum(), 0);
    // A low screen for the second half. The limit is the screen's height less 60, so 700 allows
    // the 640 checked below.
    makeView(700);

    std::vector<EngineState::ManagedWindow> windows;
    std::vector<EngineState::Group> columns;
    // Sixty rows are far more than 640 pixels can hold, which forces the view to its limit. Only
    // the first window is focused.
    for (int id = 1; id <= 60; ++id) {
        windows.push_back(window(id, "App " + std::to_string(id), "com.app", id == 1));
        columns.push_back(column("g" + std::to_string(id), {id}, id * 600.0));
    }
    store->apply(running(windows, columns));
    view->activate("windows");
    settle();
    EXPECT_EQ(view->height(), 640);
    // The bar stays hidden even though the content now scrolls.
    EXPECT_EQ(view->scrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The highlight walks out of sight: the panel scrolls to it.
    for (int i = 0; i < 30; ++i) view->moveHighlight(HighlightMove::down);
    settle();
    EXPECT_GT(view->scrollArea()->verticalScrollBar()->value(), 0);
}

TEST_F(PanelView, RowsShowOutsideTextAsPlainText) {
    auto state = desktop();
    // The name holds tags and an ampersand, so it covers both things that must be escaped.
    state.windows[0].appName = "<b>Evil</b> & <img src=x>";
    launchRunning(state);
    makeView();
    view->activate("windows");
    settle();
    auto* row = view->row("window-1");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->accessibleName(), "<b>Evil</b> & <img src=x>");
    // Qt renders tool tips as rich text when they look like it, so the name is escaped inside the
    // <qt> wrapper. The accessible name above is plain text and keeps the characters as they are.
    EXPECT_EQ(row->toolTip(), "<qt>&lt;b&gt;Evil&lt;/b&gt; &amp; &lt;img src=x&gt;</qt>") << "never read as markup";
}

TEST_F(PanelView, RowTitlesWithLineBreaksKeepToOneLine) {
    // A window title or an app name may hold any line break; the row keeps to one line.
    const auto drawn = [](const std::string& title, const std::string& detail) {
        korvix_app::menu_panel::MenuPopoverItem item{.id = "window-1", .title = title, .detail = detail};
        PanelRow row;
        row.resize(row.sizeHint());
        row.present(item, std::nullopt);
        return row.grab().toImage();
    };
    const QImage oneLine = drawn("Report Q3 draft", "Pages");
    // Covers a line feed, a carriage return with line feed, and the Unicode line and paragraph
    // separators. The pair "\r\n" must draw as one space, since the result has to equal the text
    // with single spaces.
    for (const char* title : {"Report\nQ3\ndraft", "Report\r\nQ3 draft", "Report\u2028Q3\u2029draft"})
        EXPECT_EQ(drawn(title, "Pages"), oneLine) << title;
    EXPECT_EQ(drawn("Report Q3 draft", "Pa\nges"), drawn("Report Q3 draft", "Pa ges")) << "the detail too";

    PanelRow row;
    row.resize(row.sizeHint());
    row.present({.id = "window-1", .title = "Report\nQ3\ndraft", .detail = "Pages"}, std::nullopt);
    testing::saveToGallery(row, "panel/row-title-with-line-breaks");
}

TEST_F(PanelView, RightToLeft) {
    launchRunning(desktop());
    // The language is set before the view is built, and the view has to take its direction from
    // it.
    store->updateSettings([](auto& s) { s.language = "ar"; });
    makeView();
    EXPECT_EQ(view->layoutDirection(), Qt::RightToLeft);
    testing::saveToGallery(*view, "panel/right-to-left");
}

TEST_F(PanelView, TakesTheApplicationsLanguageAsItsLocale) {
    auto& localizer = korvix_app::localization::Localizer::shared();
    // The localizer is shared by the whole process, so German is in force only while the store and
    // the view are built.
    localizer.setEnvironment({nullptr, [] { return std::vector<std::string>{"de"}; }, {}});
    launchRunning(desktop());
    makeView();
    // Put back before the checks, because a failing ASSERT leaves the test early and would
    // otherwise leave German to the tests after it. The view keeps the locale it took when it was
    // built.
    localizer.setEnvironment({});
    EXPECT_EQ(view->locale().language(), QLocale::German);
    // PanelRow has no meta-object of its own, so findChild<PanelRow*> would
    // take any button; look for a real row.
    const PanelRow* row = nullptr;
    for (QWidget* child : view->findChildren<QWidget*>())
        if ((row = dynamic_cast<const PanelRow*>(child))) break;
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->locale().language(), QLocale::German) << "the rows read it too";
}

TEST(MenuRowButton, FillAndOpacityFollowHighlightPressAndEnabled) {
    struct Case {
        bool lit, pressed, enabled;
        MenuRowButton::Look look;
    };
    // Each case gives lit, pressed and enabled, then the expected look. A press fills the row even
    // when it is not lit, and a disabled row loses its fill even when it is lit.
    for (const Case& c : std::vector<Case>{{true, false, true, {true, 1, 1}},
                                           {true, true, true, {true, 0.85, 1}},
                                           {false, true, true, {true, 0.85, 1}},
                                           {false, false, true, {false, 1, 1}},
                                           {true, false, false, {false, 1, 0.45}}})
        EXPECT_EQ(MenuRowButton::look(c.lit, c.pressed, c.enabled), c.look) << c.lit << c.pressed << c.enabled;
}

// A status item and screens where the tests want them.
struct FakeStatusItem final : korvix_app::ports::StatusItemPort {
    // Left empty, it stands for an item whose button has no frame, as when the menu bar is hidden.
    std::optional<korvix_app::geometry::Rect> frame;
    korvix_app::ports::StatusItemRef statusItemCreate(double) override { return korvix_app::ports::StatusItemRef{1}; }
    void statusItemRemove(korvix_app::ports::StatusItemRef) override {}
    void setImage(korvix_app::ports::StatusItemRef, const korvix_app::ports::StatusItemImage&) override {}
    void setAlphaValue(korvix_app::ports::StatusItemRef, double) override {}
    void setAccessibilityLabel(korvix_app::ports::StatusItemRef, std::string_view) override {}
    void setToolTip(korvix_app::ports::StatusItemRef, std::string_view) override {}
    void setAction(korvix_app::ports::StatusItemRef, korvix_app::ports::StatusItemAction, void*) override {}
    std::optional<korvix_app::geometry::Rect> buttonFrame(korvix_app::ports::StatusItemRef) override { return frame; }
};
struct FakeScreens final : korvix_app::ports::ScreensPort {
    // Coordinates run upwards from the bottom. The second rectangle ends at 958 of 982, which
    // leaves 24 at the top for the menu bar, where the item's frame is placed in the test below.
    std::vector<korvix_app::ports::Screen> list{{1, "Built-in", {0, 0, 1512, 982}, {0, 0, 1512, 958}, 2}};
    std::vector<korvix_app::ports::Screen> screens() override { return list; }
    korvix_app::ports::OnlineDisplays onlineDisplayList() override { return {0, {1}}; }
    korvix_app::geometry::Point mouseLocation() override { return {}; }
};

// The notifications the panel follows, delivered when the test says.
struct FakeNotificationsPort final : korvix_app::ports::NotificationsPort {
    struct Registration {
        korvix_app::ports::NotificationCenter center;
        std::string name;
        korvix_app::ports::NotificationCallback callback;
        void* observer;
    };
    std::vector<Registration> registrations;
    void addObserver(korvix_app::ports::NotificationCenter center, std::string_view name,
                     korvix_app::ports::NotificationCallback callback, void* observer) override {
        registrations.push_back({center, std::string(name), callback, observer});
    }
    void removeObserver(korvix_app::ports::NotificationCenter center, void* observer) override {
        // Both the center and the observer must match, so one observer's registrations with
        // another center stay in place.
        std::erase_if(registrations, [&](const Registration& r) { return r.center == center && r.observer == observer; });
    }
    void post(std::string_view name, std::string bundleID) {
        korvix_app::ports::Notification notification{std::string(name), 7, std::move(bundleID)};
        // Walks a copy, because a callback may close the panel and remove its observer, which
        // would invalidate iterators into the list itself.
        for (const auto& r : std::vector(registrations))
            if (r.name == name) r.callback(r.observer, notification);
    }
};

TEST_F(PanelView, AnotherApplicationInFrontClosesIt) {
    launchRunning(desktop());
    FakeNotificationsPort notifications;
    MenuPanel::Services services;
    services.defaults = &defaults;
    services.notifications = &notifications;
    // The panel compares an activated application with this id, so its own activation can be told
    // from another's.
    services.hostBundleID = "com.korvix.mac";
    {
        // The inner block ends the panel's life before the registrations are checked, since the
        // test is about what its destruction removes.
        MenuPanel panel(store, services);
        panel.open();
        notifications.post(korvix_app::ports::notification_name::didActivateApplication, "com.korvix.mac");
        EXPECT_TRUE(panel.isOpen()) << "its own activation";
        notifications.post(korvix_app::ports::notification_name::didActivateApplication, "com.apple.Safari");
        EXPECT_FALSE(panel.isOpen());
    }
    EXPECT_TRUE(notifications.registrations.empty()) << "a panel that goes stops listening";
    // Carries out deletions the closed panel left pending, while the store and the fakes still
    // exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(PanelView, OpensUnderTheStatusItemAndClosesOnce) {
    launchRunning(desktop());
    FakeStatusItem item;
    // A panel 300 wide starting at the item's 1300 would end at 1600, past the screen's 1512. It
    // has to be moved back, to start at 1212.
    item.frame = korvix_app::geometry::Rect{1300, 958, 28, 24};
    FakeScreens screens;
    std::vector<korvix_app::geometry::Rect> placed;
    MenuPanel::Services services;
    services.statusItem = &item;
    services.item = [] { return std::optional(korvix_app::ports::StatusItemRef{1}); };
    services.screens = &screens;
    services.defaults = &defaults;
    services.place = [&](QWidget&, const korvix_app::geometry::Rect& frame) { placed.push_back(frame); };
    MenuPanel panel(store, services);
    // Called before any view exists, so dismiss() has to cope with having nothing to close.
    panel.dismiss();
    EXPECT_FALSE(panel.isOpen()) << "closing a closed panel opens nothing";

    panel.toggle();
    settle();
    ASSERT_TRUE(panel.isOpen());
    EXPECT_EQ(panel.view()->objectName(), "popover");
    const auto frame = *panel.frame();
    EXPECT_EQ(frame.maxY(), 958) << "its top on the menu bar's lower edge";
    EXPECT_EQ(frame.maxX(), 1512) << "kept on the screen";
    EXPECT_EQ(frame.width, 300);
    EXPECT_EQ(frame.height, panel.view()->height());
    // The frame the panel reports must be the one last handed to place(), which is what puts the
    // window there.
    EXPECT_EQ(placed.back(), frame);

    // Growing keeps the top where it is.
    panel.view()->activate("more");
    settle();
    // With y running upwards the top is maxY, so a growing panel must lower its y by as much as
    // its height increases.
    EXPECT_EQ(panel.frame()->maxY(), 958);
    EXPECT_EQ(panel.frame()->height, panel.view()->height());

    QPointer<MenuPopoverView> gone = panel.view();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent straight to the view. The panel counts as closed as soon as this returns, but the view
    // itself goes only with the deferred deletion below.
    QApplication::sendEvent(gone.data(), &escape);
    EXPECT_FALSE(panel.isOpen());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(gone);
    // After Escape the next toggle opens at once. Only a press outside, tested further down, holds
    // back the toggle that follows it.
    panel.toggle();
    EXPECT_TRUE(panel.isOpen()) << "a fresh panel";
    panel.toggle();
    EXPECT_FALSE(panel.isOpen());

    // A press outside ends its key state on the way to the status item: it
    // closes, and that click must not open it again at once.
    panel.toggle();
    settle();
    ASSERT_TRUE(panel.isOpen());
    // Losing the active state is what closes the panel below, so it must really have it first or
    // the later steps would prove nothing.
    ASSERT_TRUE(panel.view()->isActiveWindow());
    // An overlay that takes no keys, activated for a moment as it shows, is
    // not a press outside: the panel stays.
    QWidget overlay(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    overlay.show();
    overlay.activateWindow();
    settle();
    ASSERT_TRUE(panel.isOpen());
    // Gives the activation back after the overlay, so the next window takes it from the panel and
    // not from the overlay.
    panel.view()->activateWindow();
    settle();
    ASSERT_TRUE(panel.view()->isActiveWindow());
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    settle();
    EXPECT_FALSE(panel.isOpen());
    panel.toggle();
    EXPECT_FALSE(panel.isOpen());
    // The click is ignored for a short time only: within this second the hold ends, and the toggle
    // after it opens the panel again.
    settle(1s);
    panel.toggle();
    EXPECT_TRUE(panel.isOpen());
    panel.dismiss();
}

// Without the item's button (the menu bar hidden) the panel stands at the top
// right of the main screen, and is as tall as that screen allows: the main
// screen is the one with the key window, not merely the first.
TEST_F(PanelView, WithoutTheItemsButtonItOpensOnTheKeyWindowsScreen) {
    launchRunning(desktop());
    FakeStatusItem item;  // no button frame
    FakeScreens screens;
    // Stands to the right of the first screen, from x 1512 to 2792, and is lower, with its usable
    // top at 775. Each screen therefore gives a different position and height limit.
    screens.list.push_back({2, "Studio", {1512, 0, 1280, 800}, {1512, 0, 1280, 775}, 2});
    MenuPanel::Services services;
    services.statusItem = &item;
    services.item = [] { return std::optional(korvix_app::ports::StatusItemRef{1}); };
    services.screens = &screens;
    services.defaults = &defaults;
    // As the program places it: the panel stands where it is placed.
    services.place = [](QWidget& window, const korvix_app::geometry::Rect& frame) {
        // Turns the upward y into Qt's downward one, measured from the top of the first screen,
        // which is 982 high: a top at 775 becomes y 207.
        window.setGeometry(QRect(int(frame.x), int(982 - frame.maxY()), int(frame.width), int(frame.height)));
    };
    // The settings window, key, on the second screen (desktop coordinates: y down from the first's top).
    QWidget key;
    // An x of 1700 lies beyond the first screen's 1512, so the window is on the second one.
    key.setGeometry(1700, 300, 500, 300);
    key.show();
    QApplication::setActiveWindow(&key);
    settle();

    MenuPanel panel(store, services);
    panel.open();
    settle();
    ASSERT_TRUE(panel.isOpen());
    // The panel's right edge is the second screen's, 2792. Choosing the first screen would have
    // given 1512.
    EXPECT_EQ(panel.frame()->maxX(), 1512 + 1280);
    EXPECT_EQ(panel.frame()->maxY(), 775);
    // The limit is 715, taken from the usable height of 775 and not from the screen's full 800.
    EXPECT_EQ(panel.view()->maxHeight(), 775 - 60) << "the second screen's limit";
    panel.view()->activate("more");  // it grows, and stays where it is
    settle();
    EXPECT_EQ(panel.frame()->maxX(), 1512 + 1280);
    panel.dismiss();
    // Leaves no active window behind for the tests that follow, since the active window belongs to
    // the whole application.
    QApplication::setActiveWindow(nullptr);
}

}  // namespace
}  // namespace korvix_ui::panel
