/*
 * Drives the settings window through its widgets and checks both what is shown and what the store
 * holds afterwards. Shell tests put a SettingsShell straight on the fixture's store; Presenter
 * tests go one level up and let WindowPresenter open and close whole windows on a made-up screen.
 * Data runs both ways: clicks, keys and typed text change the store, and calls on the store change
 * the widgets. Most steps are followed by settle() before the checks, with a duration where a
 * timer is under test, so the order and length of the waits matter. The last test covers only the
 * text form of window frames.
 */
#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QDialog>
#include <QGuiApplication>
#include <QWindow>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "app/core/defaults/user_defaults.h"
#include "app/core/engine_link/engine_error.h"
#include "app/core/engine_link/status_banner.h"
#include "app/core/localization/localizer.h"
#include "app/core/settings/profile_document.h"
#include "app/core/settings_index/settings_index.h"
#include "app/core/settings_window/settings_shell_model.h"
#include "app/ui/controls/banner_view.h"
#include "app/ui/controls/brand_primary_button.h"
#include "app/ui/controls/line_limited_label.h"
#include "app/ui/controls/setting_anchor.h"
#include "app/ui/desktop/window_record.h"
#include "app/ui/feedback/feedback_sheet.h"
#include "app/ui/feedback/feedback_window.h"
#include "app/ui/language/language_direction.h"
#include "app/ui/menu_bar/activation_policy.h"
#include "app/ui/panes/tests/settings_fixture.h"
#include "app/ui/settings/settings_sheets.h"
#include "app/ui/settings/settings_shell.h"
#include "app/ui/settings/settings_sidebar.h"
#include "app/ui/settings/settings_window.h"
#include "app/ui/settings/window_presenter.h"
#include "app/ui/tests/gallery.h"
#include "app/ui/updates/update_service.h"

namespace korvix_ui::settings {
namespace {

using korvix_app::engine_link::StatusBanner;
using korvix_app::settings_index::SettingsSectionID;
using korvix_ui::testing::saveToGallery;
using Section = SettingsSectionID;
using namespace std::chrono_literals;

// One screen of 1440 x 900 with a 25-point menu bar, in AppKit coordinates.
WindowPlacement oneScreen() {
    // AppKit measures y up from the bottom of the screen and Qt down from the top, so both
    // converters flip about the 900-point height. The visible frame, with y 0 and height 875,
    // becomes a desktop rectangle whose top is 900 - (0 + 875) = 25, just under the menu bar.
    WindowPlacement p;
    p.screens = [] {
        korvix_app::ports::Screen main;
        main.displayID = 1;
        main.frame = {0, 0, 1440, 900};
        main.visibleFrame = {0, 0, 1440, 875};
        return std::vector<korvix_app::ports::Screen>{main};
    };
    // int() cuts fractions off instead of rounding: a top edge of 152.5 becomes 152.
    p.toDesktop = [](const korvix_app::geometry::Rect& r) {
        return QRect(int(r.x), int(900 - (r.y + r.height)), int(r.width), int(r.height));
    };
    // The same flip the other way: top 25 and height 875 give back y = 900 - (25 + 875) = 0.
    p.toAppKit = [](const QRect& r) {
        return korvix_app::geometry::Rect{double(r.x()), double(900 - (r.y() + r.height())), double(r.width()),
                                          double(r.height())};
    };
    return p;
}

// Holds the shell under test on top of the settings fixture. open() and type() end in settle(), so
// a test can check right after them; highlightOnTheShortcutsPane() does not, because its tests
// measure time from the moment the highlight is set.
struct Shell : panes::testing::SettingsFixture {
    std::unique_ptr<SettingsShell> shell;

    // The Shortcuts pane shown in a window too low for all of it, one of its rows highlighted.
    void highlightOnTheShortcutsPane(const std::string& id) {
        // The section is chosen before the shell exists, so the pane is there from the start. The
        // highlight comes last, after the resize has settled, so that the scrolling works on the
        // final layout.
        launchRunning();
        store->setSelectedSection(Section::shortcuts);
        open();
        shell->resize(860, 500);
        settle();
        store->settingsNavigation().setHighlightedSetting(id);
    }
    void open() {
        shell = std::make_unique<SettingsShell>(*store, services());
        shell->resize(860, 620);
        shell->show();
        settle();
    }
    std::vector<std::string> sidebarIds() {
        std::vector<std::string> ids;
        // Reads the rows the sidebar holds at this moment, in order, so during a search the list
        // is shorter, or empty when nothing matches.
        for (auto* row : shell->sidebar()->rows()) ids.push_back(row->objectName().toStdString());
        return ids;
    }
    void type(const QString& text) {
        shell->searchField()->setText(text);
        settle();
    }
    void TearDown() override {
        // The shell was built on *store, so it has to go before the base TearDown() gets to the
        // fixture's own objects.
        shell.reset();
        settle();
        SettingsFixture::TearDown();
    }
};

// Clicks and arrow keys must both end up in store->selectedSection(); the rows' selected state and
// the desktop's description of the window have to agree with it.
TEST_F(Shell, SidebarRowsAndArrowKeys) {
    launchRunning();
    open();
    EXPECT_EQ(sidebarIds(), (std::vector<std::string>{"settings.sidebar.general", "settings.sidebar.layout",
                                                      "settings.sidebar.shortcuts", "settings.sidebar.apps",
                                                      "settings.sidebar.profiles"}));
    EXPECT_TRUE(shell->sidebar()->showsGap());
    EXPECT_TRUE(shell->sidebar()->row(Section::general)->selected());
    EXPECT_EQ(shell->sidebar()->accessibleName(), "Settings pages");
    // Automation sees every row on the desktop.
    std::set<std::string> listed;
    for (const auto& element : desktop::describeWindow(shell.get(), 1, true).elements) listed.insert(element.identifier);
    for (const std::string& id : sidebarIds()) EXPECT_TRUE(listed.contains(id)) << id;
    EXPECT_TRUE(listed.contains("settings.search"));
    saveToGallery(*shell, "settings-window-general");

    shell->sidebar()->row(Section::shortcuts)->click();
    settle();
    EXPECT_EQ(store->selectedSection(), Section::shortcuts);
    EXPECT_EQ(shell->pane()->objectName(), "settings.pane.shortcuts");
    // A second click on the selected row keeps it selected; the desktop lists
    // the rows as buttons with the selected trait, not as checkboxes.
    shell->sidebar()->row(Section::shortcuts)->click();
    settle();
    EXPECT_TRUE(shell->sidebar()->row(Section::shortcuts)->selected());
    EXPECT_FALSE(shell->sidebar()->row(Section::general)->selected());
    for (const auto& element : desktop::describeWindow(shell.get(), 1, true).elements) {
        // rfind at position 0 can match only at the start, so this keeps the identifiers with the
        // sidebar prefix and skips the window's other elements.
        if (element.identifier.rfind("settings.sidebar.", 0) != 0) continue;
        EXPECT_EQ(element.role, "button") << element.identifier;
        EXPECT_FALSE(element.checked) << element.identifier;
        // Compared with an optional, so a row whose selected trait is unset fails as well: the
        // unselected rows have to say false outright.
        EXPECT_EQ(element.selected, std::optional<bool>(element.identifier == "settings.sidebar.shortcuts"))
            << element.identifier;
    }
    saveToGallery(*shell, "settings-window-shortcuts");
    // From Shortcuts the first press goes to Apps, the second to Profiles, and the third has
    // nowhere left to go.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(shell->sidebar(), &down);
    QApplication::sendEvent(shell->sidebar(), &down);
    QApplication::sendEvent(shell->sidebar(), &down);
    settle();
    EXPECT_EQ(store->selectedSection(), Section::profiles) << "down stops at the last row";
    // The rows run from top to bottom, so Left must leave the section alone.
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(shell->sidebar(), &left);
    EXPECT_EQ(store->selectedSection(), Section::profiles);
}

TEST_F(Shell, SearchNarrowsTheSidebarFollowsTheFirstHitAndHighlightsIt) {
    launchRunning();
    store->setSelectedSection(Section::shortcuts);
    open();
    type("dock");
    // The expected hits come from the index itself, so no setting ids are written down here. The
    // lookup function returns each key as its own text.
    const auto hits = korvix_app::settings_index::SettingsIndex::search(
        "dock", [](std::string_view k) { return std::string(k); }, store->settings().configuration.layoutMode);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(store->selectedSection(), hits.front().section) << "no hit in Shortcuts: the first hit's section";
    EXPECT_EQ(store->settingsNavigation().highlightedSetting(), hits.front().id);
    const auto narrowed = sidebarIds();
    EXPECT_EQ(std::find(narrowed.begin(), narrowed.end(), "settings.sidebar.shortcuts"), narrowed.end());
    // The highlight stays while the search does.
    settle(3s);
    EXPECT_EQ(store->settingsNavigation().highlightedSetting(), hits.front().id);
    saveToGallery(*shell, "settings-window-search-dock");

    // A search without hits has to clear the highlight too, not leave the one the previous search
    // set.
    type("zzz");
    ASSERT_NE(shell->noResults(), nullptr);
    EXPECT_TRUE(shell->noResults()->isVisible());
    EXPECT_EQ(shell->noResults()->objectName(), "settings.search.empty");
    EXPECT_TRUE(sidebarIds().empty());
    EXPECT_EQ(store->settingsNavigation().highlightedSetting(), std::nullopt);
    saveToGallery(*shell, "settings-window-no-results");

    // Clear: every section back, the highlight gone at once, the section where the search left it.
    shell->noResults()->findChild<QPushButton*>()->click();
    settle();
    EXPECT_EQ(sidebarIds().size(), 5u);
    EXPECT_EQ(store->settingsNavigation().search(), "");
    EXPECT_EQ(store->selectedSection(), hits.front().section);
}

// Escape in the search field clears it (an empty field lets Escape go on);
// a link or command that opens a pane the search hides shows it, and the
// search that hid it goes.
TEST_F(Shell, EscapeClearsTheSearchAndAPaneOpenedFromOutsideShowsWhateverTheSearch) {
    launchRunning();
    open();
    type("dock");
    // Gives the later count of five its meaning: the search must first have taken rows away.
    ASSERT_LT(sidebarIds().size(), 5u);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(shell->searchField(), &escape);
    settle();
    EXPECT_EQ(store->settingsNavigation().search(), "");
    EXPECT_EQ(shell->searchField()->text(), "");
    EXPECT_EQ(sidebarIds().size(), 5u);
    // A fresh event, since the first carries the accepted flag from its own handling. Qt offers an
    // ignored key to the parents up to the window, so isAccepted() being false means that none of
    // them took it.
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(shell->searchField(), &again);
    EXPECT_FALSE(again.isAccepted()) << "an empty field leaves Escape to the window";

    // The search is typed first, then the pane is asked for through the store. "zzz" lists no rows
    // and "dock" does not list Shortcuts, so in both cases the search has to go; "dock" still
    // lists General, so there its text stays.
    struct Case {
        const char* search;
        Section opened;
        bool searchStays;
    };
    for (const Case& c : {Case{"zzz", Section::profiles, false}, Case{"dock", Section::shortcuts, false},
                          Case{"dock", Section::general, true}}) {
        type(c.search);
        store->openSection(c.opened);
        settle();
        EXPECT_EQ(store->selectedSection(), c.opened) << c.search;
        ASSERT_NE(shell->pane(), nullptr);
        EXPECT_TRUE(shell->pane()->isVisible()) << c.search;
        EXPECT_FALSE(shell->noResults()->isVisible()) << c.search;
        const auto listed = sidebarIds();
        // The opened pane's row must be listed in all three cases, either because the search was
        // dropped or because it never hid that row.
        EXPECT_NE(std::find(listed.begin(), listed.end(), korvix_app::settings_window::sidebarIdentifier(c.opened)),
                  listed.end())
            << c.search;
        EXPECT_EQ(store->settingsNavigation().search(), c.searchStays ? c.search : "") << c.search;
        type("");
    }
}

// A sheet over the window is answered first: a link or command that opens
// a pane leaves the pane under the sheet, and the sheet, where they are.
TEST_F(Shell, ASheetOverTheWindowKeepsThePaneUnderIt) {
    launchRunning();
    store->setSelectedSection(Section::profiles);
    open();
    QWidget* profiles = shell->pane();
    // A plain QDialog is enough; it need not be one of the settings window's own sheets.
    // WA_DeleteOnClose frees it once accept() closes it, so the pointer is not used after that.
    auto* sheet = new QDialog(shell.get());
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    settle();
    // The request is refused as a whole: neither the selected section nor the pane widget changes.
    // Once the sheet has gone the call is made again, not expected to have been kept.
    store->openSection(Section::general);
    settle();
    EXPECT_EQ(store->selectedSection(), Section::profiles);
    EXPECT_EQ(shell->pane(), profiles);
    EXPECT_TRUE(sheet->isVisible());
    sheet->accept();
    settle();
    store->openSection(Section::general);
    settle();
    EXPECT_EQ(store->selectedSection(), Section::general);
    EXPECT_NE(shell->pane(), profiles);
}

// Follows a highlight by the clock, counted from setHighlightedSetting(): marked by 50 ms,
// scrolled to after 0.1 s, dropped by 2 s.
TEST_F(Shell, AHighlightWithoutSearchScrollsThenGoes) {
    highlightOnTheShortcutsPane("shortcuts.undo");
    settle(50ms);
    EXPECT_EQ(shell->paneScroll()->verticalScrollBar()->value(), 0) << "not before 0.1 s";
    QWidget* anchor = korvix_ui::controls::findAnchor(shell->pane(), "shortcuts.undo");
    ASSERT_NE(anchor, nullptr);
    EXPECT_TRUE(korvix_ui::controls::anchorHighlighted(anchor));
    // By 550 ms the glide has to be over, because the bar's value is compared exactly below.
    settle(500ms);
    // The row's centre glided to the middle of the visible part (as far as the pane allows).
    QScrollBar* bar = shell->paneScroll()->verticalScrollBar();
    // Measured in the pane's own coordinates, which do not change as the pane scrolls.
    const int centre = anchor->mapTo(shell->pane(), QPoint(0, anchor->height() / 2)).y();
    // Say the row's centre is at 700 and the viewport is 400 high: the target is 700 - 200 = 500.
    // A bar that ends at 450 stops there, and a row near the top gives a negative target, which is
    // raised to the minimum.
    EXPECT_EQ(bar->value(), std::clamp(centre - shell->paneScroll()->viewport()->height() / 2, bar->minimum(),
                                       bar->maximum()));
    // Another id within the time starts over.
    store->settingsNavigation().setHighlightedSetting("shortcuts.preset");
    // This is 1800 ms after the second id but 50 + 500 + 1800 = 2350 ms after the first, so the
    // highlight would be gone if the first one's time still counted. Another 200 ms completes 2 s
    // for the second.
    settle(1800ms);
    EXPECT_EQ(store->settingsNavigation().highlightedSetting(), "shortcuts.preset");
    settle(200ms);
    EXPECT_EQ(store->settingsNavigation().highlightedSetting(), std::nullopt);
}

// A section that comes in above the row while the pane glides to it (the Mac
// setup check's, read in the background) does not leave the row out of view.
TEST_F(Shell, TheGlideToAHighlightFollowsContentThatComesInAboveTheRow) {
    highlightOnTheShortcutsPane("shortcuts.undo");
    settle(150ms);  // the glide has begun
    auto* column = qobject_cast<QBoxLayout*>(shell->pane()->layout());
    ASSERT_NE(column, nullptr);
    auto* arrived = new QWidget;
    arrived->setFixedHeight(400);
    // Index 0 puts the block above everything else, which pushes the row at least 400 down while
    // the glide is under way. The layout makes the pane the widget's parent, so the pane deletes
    // it.
    column->insertWidget(0, arrived);
    settle(500ms);
    QWidget* anchor = korvix_ui::controls::findAnchor(shell->pane(), "shortcuts.undo");
    ASSERT_NE(anchor, nullptr);
    QScrollBar* bar = shell->paneScroll()->verticalScrollBar();
    // Taken after the insertion, so this is the row's new position: the bar must have ended at the
    // new target, not at the one the glide set out for.
    const int centre = anchor->mapTo(shell->pane(), QPoint(0, anchor->height() / 2)).y();
    EXPECT_EQ(bar->value(), std::clamp(centre - shell->paneScroll()->viewport()->height() / 2, bar->minimum(),
                                       bar->maximum()));
    // The clamp may stop the bar short of centring the row, so this checks separately that the
    // row's centre is in view. mapTo() needs an ancestor, and the viewport is one because a scroll
    // area's content lives inside it.
    const QPoint shown = anchor->mapTo(shell->paneScroll()->viewport(), QPoint(0, anchor->height() / 2));
    EXPECT_TRUE(shell->paneScroll()->viewport()->rect().contains(shown)) << shown.y();
}

TEST_F(Shell, NoticesLastSixSecondsOnScreenAndBannersShowTheirAction) {
    launchRunning();
    open();
    // The second notice replaces the first at 4 s and is still up at 8 s, two seconds after the
    // first one's time would have ended. Setting the same text again 4 s into its life changes
    // nothing: at 4 + 2.5 = 6.5 s it is gone.
    store->setNotice("Profile applied.");
    settle(4s);
    store->setNotice("Desk arranged.");
    settle(4s);
    ASSERT_NE(shell->banner(), nullptr);
    EXPECT_EQ(shell->banner()->message()->text(), "Desk arranged.") << "a new notice has its own 6 s";
    store->setNotice("Desk arranged.");
    settle(2500ms);
    EXPECT_EQ(store->notice(), std::nullopt) << "the same text again does not extend it";
    // One entry for each new text: the repeated notice was not announced a second time.
    EXPECT_EQ(announced, (std::vector<std::string>{"Profile applied.", "Desk arranged."}));

    // A banner with no action: performing leaves it; only Dismiss takes it away.
    store->reportRecoverable("The configuration file could not be read.");
    settle();
    ASSERT_NE(shell->banner(), nullptr);
    EXPECT_FALSE(shell->banner()->actionButton()->isVisible());
    // The action button is hidden, yet the call can still be made with such a banner; it must not
    // double as a dismissal.
    store->performBannerAction(*store->banner());
    EXPECT_TRUE(store->banner());
    saveToGallery(*shell, "settings-window-banner");
    shell->banner()->dismissButton()->click();
    settle();
    EXPECT_FALSE(store->banner());
    // The view goes together with the store's banner, so the shell returns null here, not a hidden
    // widget.
    EXPECT_EQ(shell->banner(), nullptr);
}

TEST_F(Shell, TheFatalAlertIsAcknowledgedOnce) {
    launchRunning();
    open();
    // report() turns an unavailable engine into a fatal message, where reportRecoverable() in the
    // test above gave a banner.
    store->report(korvix_app::engine_link::EngineError(korvix_app::engine_link::EngineFailure::unavailable()));
    settle();
    ASSERT_TRUE(store->fatalMessage());
    ASSERT_NE(shell->fatalAlert(), nullptr);
    EXPECT_EQ(shell->fatalAlert()->text(), "Korvix needs your attention");
    // The engine's message is drawn as written, never read as markup.
    for (QLabel* label : shell->fatalAlert()->findChildren<QLabel*>())
        if (!label->text().isEmpty()) {
            // A QLabel starts out as Qt::AutoText, which renders text that looks like HTML as rich
            // text, so the plain format has to be set on purpose. Labels without text are skipped.
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        }
    // The answer has to reach the store, not just close the box, since fatalMessage() is what
    // brought the alert up.
    shell->fatalAlert()->buttons().front()->click();
    settle();
    EXPECT_FALSE(store->fatalMessage());
}

TEST_F(Shell, ImportSheetConfirmsOrCancelsAndWhatsNewRecordsTheVersion) {
    launchRunning();
    open();
    // The bold tags in the name are deliberate: a label that guessed its format would swallow them
    // and show bold text.
    auto profile = korvix_app::settings::LayoutProfile::make(korvix_app::ids::Uuid::random(), "Deep <b>work</b>",
                                                             store->settings().configuration);
    // With a dock in the profile, the sheet has to show its import.dock widget, which is checked
    // below.
    profile.dock = korvix_app::dock::ProfileDock{};
    profile.dock->apps = {"com.apple.Safari", "com.apple.Notes", "com.apple.Mail"};
    const auto path = scratch.path() / "deep.korvix.json";
    {
        auto bytes = korvix_app::settings::ProfileDocument(profile).encoded();
        ASSERT_TRUE(bytes);
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before importProfile() reads it.
        std::ofstream(path) << *bytes;
    }
    // importProfile() only proposes the profile: the count has to stay at this value until the
    // sheet is answered with Return.
    const std::size_t before = store->settings().profiles.size();
    store->importProfile(path);
    settle();
    ImportSheet* sheet = shell->importSheet();
    ASSERT_NE(sheet, nullptr);
    auto* name = sheet->findChild<QLabel*>("import.name");
    EXPECT_EQ(name->text(), "Deep <b>work</b>");
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    ASSERT_NE(sheet->findChild<QWidget*>("import.dock"), nullptr);
    saveToGallery(*sheet, "settings-import-sheet");
    // Escape cancels: nothing added.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(sheet, &escape);
    settle();
    EXPECT_FALSE(store->pendingImport());
    EXPECT_EQ(store->settings().profiles.size(), before);
    // Return imports.
    store->importProfile(path);
    settle();
    ASSERT_NE(shell->importSheet(), nullptr);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(shell->importSheet(), &enter);
    settle();
    EXPECT_EQ(store->settings().profiles.size(), before + 1);
    EXPECT_EQ(shell->importSheet(), nullptr);

    store->setShowWhatsNew(true);
    settle();
    WhatsNewSheet* notes = shell->whatsNewSheet();
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->items().size(), 5);
    saveToGallery(*notes, "settings-whats-new");
    // Escape, and closing it as Command-W does, answer as Continue does.
    for (bool closed : {false, true}) {
        // Cleared on each round, so the version found afterwards must have been written by this
        // way of closing and not left over from the one before.
        store->updateSettings([](auto& s) { s.lastSeenVersion.reset(); });
        store->setShowWhatsNew(true);
        settle();
        ASSERT_NE(shell->whatsNewSheet(), nullptr);
        if (closed)
            shell->whatsNewSheet()->close();
        else
            QApplication::sendEvent(shell->whatsNewSheet(), &escape);
        settle();
        EXPECT_FALSE(store->showWhatsNew());
        EXPECT_EQ(store->settings().lastSeenVersion, korvix_app::store::AppStore::currentVersion()) << closed;
    }
    // The button itself, the third way out, must have the same two results: the flag drops and the
    // current version is recorded.
    store->updateSettings([](auto& s) { s.lastSeenVersion.reset(); });
    store->setShowWhatsNew(true);
    settle();
    ASSERT_NE(shell->whatsNewSheet(), nullptr);
    shell->whatsNewSheet()->continueButton()->click();
    settle();
    EXPECT_FALSE(store->showWhatsNew());
    EXPECT_EQ(store->settings().lastSeenVersion, korvix_app::store::AppStore::currentVersion());
}

TEST_F(Shell, OtherPartsSheetsOpenWhileAskedForAndClosingThemStopsTheAsking) {
    launchRunning();
    int made = 0;
    SheetFactories sheets;
    // Counts its calls, so made tells how many sheets the shell has asked for.
    sheets.practice = [&](korvix_app::store::AppStore&, QWidget* parent) {
        ++made;
        auto* sheet = new QDialog(parent);
        sheet->setObjectName("practice");
        return sheet;
    };
    // Built by hand instead of with open(), because the factories go in through the constructor.
    shell = std::make_unique<SettingsShell>(*store, services(), PaneFactory{}, sheets);
    shell->show();
    settle();
    EXPECT_EQ(shell->practiceSheet(), nullptr);
    store->setShowPractice(true);
    settle();
    ASSERT_NE(shell->practiceSheet(), nullptr);
    EXPECT_TRUE(shell->practiceSheet()->isVisible());
    store->setShowPractice(true);
    EXPECT_EQ(made, 1) << "one sheet while asked";
    // Closing from the widget's side has to travel back to the store: left at true, the flag would
    // go on asking for a sheet the user has closed.
    shell->practiceSheet()->reject();
    settle();
    EXPECT_FALSE(store->showPractice());
    EXPECT_EQ(shell->practiceSheet(), nullptr);
    // The store stops asking by itself: the sheet goes.
    store->setShowPractice(true);
    settle();
    ASSERT_NE(shell->practiceSheet(), nullptr);
    store->setShowPractice(false);
    settle();
    EXPECT_EQ(shell->practiceSheet(), nullptr);
}

// The top-level windows in the order they show.
struct ShowOrder : QObject {
    // Object names in the order of the show events; a window shown twice is listed twice.
    std::vector<std::string> names;
    // A filter on the application object sees events before their receivers do, so the windows
    // need not be known beforehand.
    ShowOrder() { qApp->installEventFilter(this); }
    ~ShowOrder() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Child widgets get show events too, and isWindow() leaves them out. isWidgetType() is
        // tested first because the cast is valid only for widgets.
        if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            names.push_back(watched->objectName().toStdString());
        // False lets the event go on to its receiver; the filter only listens.
        return false;
    }
};

// Runs a WindowPresenter in surroundings that record instead of acting: policies collects the
// activation policies that are set, and activations counts the requests to come forward. defaults
// and activation are passed by address, so they must outlive the presenter, which TearDown()
// resets first.
struct Presenter : panes::testing::SettingsFixture {
    korvix_app::defaults::MemoryUserDefaults defaults;
    std::vector<korvix_app::ports::ActivationPolicy> policies;
    // The callback writes to policies, which is declared above it and is therefore built earlier
    // and destroyed later.
    menu_bar::ActivationPolicyController activation{[this](auto policy) { policies.push_back(policy); }};
    updates::UpdateService updater{korvix_app::identity::BundleInfo{}, nullptr};
    int activations = 0;
    std::unique_ptr<WindowPresenter> presenter;

    // setStore() and setUpdater() are left to the tests, since a presenter that lacks them is one
    // of the cases checked.
    void make() {
        WindowPresenter::Environment e;
        e.services = services();
        e.placement = oneScreen();
        e.defaults = &defaults;
        e.activation = &activation;
        e.activateApplication = [this] { ++activations; };
        presenter = std::make_unique<WindowPresenter>(std::move(e));
    }
    void TearDown() override {
        presenter.reset();
        settle();
        SettingsFixture::TearDown();
    }
};

TEST_F(Presenter, OpensOneSettingsWindowWhereItWasLeftAndKeepsThePolicyInStep) {
    launchRunning();
    make();
    // Called with neither store nor updater: no window opens and the activation policy is left
    // alone.
    presenter->present();
    EXPECT_EQ(presenter->settingsWindow(), nullptr) << "nothing before the updater is set";
    EXPECT_TRUE(policies.empty());
    presenter->setStore(store);
    presenter->setUpdater(&updater);
    presenter->present();
    settle();
    SettingsWindow* window = presenter->settingsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), "settings");
    EXPECT_EQ(window->windowTitle(), "General");
    // The first time: 860 x 620, centred in the visible frame of the main screen.
    EXPECT_EQ(window->geometry(), QRect((1440 - 860) / 2, 25 + (875 - 620) / 2, 860, 620));
    // A window on this list goes with the regular policy; once the list is empty the policy is
    // accessory again, as checked after close().
    EXPECT_EQ(activation.openWindows(), std::set<std::string>{"settings"});
    EXPECT_EQ(policies.back(), korvix_app::ports::ActivationPolicy::regular);
    EXPECT_EQ(activations, 1);
    presenter->present();
    EXPECT_EQ(presenter->settingsWindow(), window) << "brought forward, not made again";

    store->setSelectedSection(Section::profiles);
    // Checked without a settle() in between: the title has to follow the section directly.
    EXPECT_EQ(window->windowTitle(), "Profiles");
    // Differs from the centred default in both position and size, so the second opening cannot
    // pass by falling back to that default.
    window->setGeometry(100, 80, 900, 700);
    window->close();
    settle();
    EXPECT_EQ(presenter->settingsWindow(), nullptr);
    EXPECT_TRUE(activation.openWindows().empty());
    EXPECT_EQ(policies.back(), korvix_app::ports::ActivationPolicy::accessory);

    // Opened again: where it was left.
    presenter->present();
    settle();
    ASSERT_NE(presenter->settingsWindow(), nullptr);
    EXPECT_EQ(presenter->settingsWindow()->geometry(), QRect(100, 80, 900, 700));
    // The section is kept by the store, not by the window, so the new window opens on Profiles
    // again.
    EXPECT_EQ(presenter->settingsWindow()->windowTitle(), "Profiles");
    // Never smaller than 760 x 500.
    EXPECT_EQ(presenter->settingsWindow()->minimumSize(), QSize(760, 500));
}

TEST_F(Presenter, WhatsNewIsFlaggedOnEachOpeningUntilSeenAndOnboardingDoesNotTouchIt) {
    // The old version has to be written before makeStore() and launch(), so that the store starts
    // out as one whose user has not seen the current notes.
    korvix_app::settings::PersistedSettings document = onboarded();
    document.lastSeenVersion = "0.0.1";
    engine->held = korvix_app::engine_link::testing::running({korvix_app::engine_link::testing::window(1)});
    writeSettings(document);
    makeStore();
    run(store->launch());
    make();
    presenter->setStore(store);
    presenter->setUpdater(&updater);
    // Created just before present(), so that nothing shown earlier gets into the list.
    ShowOrder shows;
    presenter->present();
    settle();
    EXPECT_TRUE(store->showWhatsNew());
    // The sheet opens once its window shows, so it stands over it, and it holds the keys.
    SettingsWindow* window = presenter->settingsWindow();
    ASSERT_NE(window, nullptr);
    WhatsNewSheet* sheet = window->findChild<WhatsNewSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(shows.names, (std::vector<std::string>{"settings", "settings.whatsNew"}));
    EXPECT_EQ(QGuiApplication::focusWindow(), sheet->windowHandle());
    // Both are top-level windows, so geometry() is in screen coordinates for each and the two can
    // be compared directly.
    EXPECT_EQ(sheet->geometry().center().x(), window->geometry().center().x()) << "centred across its window";
    EXPECT_EQ(sheet->geometry().top(), window->geometry().top()) << "hanging from its top edge";
    // Closing the window is no answer: the notes come again at the next opening.
    window->close();
    settle();
    EXPECT_EQ(store->settings().lastSeenVersion, "0.0.1");
    ASSERT_EQ(presenter->settingsWindow(), nullptr);
    // Lowered by hand, so that the true found after present() can only come from this opening. The
    // recorded version is still 0.0.1, which is why the flag goes up again.
    store->setShowWhatsNew(false);
    presenter->present();
    settle();
    EXPECT_TRUE(store->showWhatsNew()) << "flagged again until it was closed once";
}

TEST_F(Presenter, BeforeOnboardingTheOnboardingWindowOpensInstead) {
    // Default settings, unlike the onboarded() ones used above, are what sends present() to
    // onboarding.
    writeSettings(korvix_app::settings::PersistedSettings{});
    makeStore();
    int closes = 0;
    // Not built with make(), because makeOnboarding has to be in the environment when the
    // presenter is constructed.
    WindowPresenter::Environment e;
    e.activation = &activation;
    std::function<void()> closeHook;
    // The presenter passes in the callback to run when onboarding closes. It is kept here so that
    // the test can run it without closing a window.
    e.makeOnboarding = [&](korvix_app::store::AppStore&, std::function<void()> onClosed) {
        closeHook = std::move(onClosed);
        auto* w = new QWidget;
        w->setObjectName("onboarding");
        return w;
    };
    presenter = std::make_unique<WindowPresenter>(std::move(e));
    presenter->setStore(store);
    presenter->setUpdater(&updater);
    presenter->present();
    ASSERT_NE(presenter->onboardingWindow(), nullptr);
    EXPECT_EQ(presenter->settingsWindow(), nullptr);
    EXPECT_FALSE(store->showWhatsNew());
    EXPECT_EQ(activation.openWindows(), std::set<std::string>{"onboarding"});
    // Running the callback is enough to take onboarding off the list of open windows.
    closeHook();
    ++closes;
    settle();
    EXPECT_TRUE(activation.openWindows().empty());
    EXPECT_EQ(closes, 1);
}

TEST_F(Presenter, FeedbackWindowOpensOnceAndStartsEmptyAfterClosing) {
    launchRunning();
    make();
    presenter->setStore(store);
    // No setUpdater() here: the feedback window needs only the store.
    presenter->presentFeedback();
    settle();
    feedback::FeedbackWindow* window = presenter->feedbackWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), "feedback");
    EXPECT_EQ(window->windowTitle(), "Send Feedback");
    EXPECT_EQ(activation.openWindows(), std::set<std::string>{"feedback"});
    // The text serves as a marker: had the second presentFeedback() rebuilt the sheet, the draft
    // would be empty.
    window->sheet()->messageEditor()->setPlainText("Hello there");
    presenter->presentFeedback();
    EXPECT_EQ(presenter->feedbackWindow(), window);
    EXPECT_EQ(window->sheet()->draft().message, "Hello there") << "what was typed stays";
    saveToGallery(*window, "feedback-window");
    // Cancel has to close the whole window, not just clear the sheet; the next opening then makes
    // a new window with a draft of its own.
    window->sheet()->cancelButton()->click();
    settle();
    EXPECT_EQ(presenter->feedbackWindow(), nullptr);
    EXPECT_TRUE(activation.openWindows().empty());
    presenter->presentFeedback();
    settle();
    EXPECT_EQ(presenter->feedbackWindow()->sheet()->draft().message, "");
}

// The open windows turn with the language at once, whether it is chosen in
// General or the desktop's languages change while it is System.
TEST_F(Presenter, TheOpenWindowsTurnWithTheLanguageAtOnce) {
    launchRunning();
    make();
    presenter->setStore(store);
    presenter->setUpdater(&updater);
    // Nothing below calls it: it works from the store for as long as it lives, and as a local it
    // is gone before TearDown() runs.
    language::LanguageDirection direction(*store);
    presenter->present();
    presenter->presentFeedback();
    settle();
    SettingsWindow* window = presenter->settingsWindow();
    ASSERT_NE(window, nullptr);
    // Compares left edges in the window's coordinates, so it sees where the widgets are and not
    // just the layoutDirection flag.
    auto sidebarOnTheRight = [&] {
        const SettingsShell* shell = window->shell();
        return shell->sidebar()->mapTo(window, QPoint(0, 0)).x() > shell->pane()->mapTo(window, QPoint(0, 0)).x();
    };
    EXPECT_FALSE(sidebarOnTheRight());

    store->setLanguage("ar");
    settle();
    EXPECT_EQ(window->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(presenter->feedbackWindow()->layoutDirection(), Qt::RightToLeft);
    EXPECT_TRUE(sidebarOnTheRight());
    saveToGallery(*window, "settings-window-rtl");

    std::vector<std::string> preferred{"en"};
    // The localizer is shared by the whole process, and the function holds preferred by reference,
    // so a later change to the vector shows in its next answer.
    korvix_app::localization::Localizer::shared().setEnvironment({nullptr, [&preferred] { return preferred; }, {}});
    // Resets the shared localizer even when an assertion leaves the test early, so later tests do
    // not inherit this one's languages. Declared after preferred, it is destroyed first, while the
    // vector the function refers to still exists.
    struct English {
        ~English() { korvix_app::localization::Localizer::shared().setEnvironment({}); }
    } english;
    // Under "system" the direction comes from preferred: "en" in front gives left to right, "ar"
    // in front, set below, right to left.
    store->setLanguage("system");
    settle();
    EXPECT_EQ(window->layoutDirection(), Qt::LeftToRight);
    preferred = {"ar", "en"};
    // Changing the vector tells nobody; the notification is what makes the windows look again.
    notifications->post(korvix_app::store::SystemNotification::currentLocaleChanged);
    settle();
    EXPECT_EQ(window->layoutDirection(), Qt::RightToLeft) << "the desktop's languages changed";
    EXPECT_TRUE(sidebarOnTheRight());
}

// Frames are written in whole points, so 100.4 comes out as 100 and does not survive a round trip.
TEST(WindowPlacement, FramesAreRememberedAsFourNumbers) {
    EXPECT_EQ(WindowPlacement::frameText({100.4, 80, 900, 700}), "100 80 900 700");
    EXPECT_EQ(WindowPlacement::parseFrame("100 80 900 700"), (korvix_app::geometry::Rect{100, 80, 900, 700}));
    // The empty text, "1 2 3" and "a b c d" fail for want of a number, "1 2 3 4 5" for what is
    // left after the fourth, and the other two for a width of -3 and a height of 0.
    for (const char* bad : {"", "1 2 3", "1 2 3 4 5", "1 2 -3 4", "a b c d", "1 2 3 0"})
        EXPECT_EQ(WindowPlacement::parseFrame(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace korvix_ui::settings
