// The General pane on a store in virtual time: the status and switch, the
// blocked state, floating applications, the Mac setup findings with their
// fixes, startup and interface, ideas, learn and the Advanced disclosure.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>

#include "app/core/preferences/preference_domains.h"
#include "app/ui/controls/bordered_button.h"
#include "app/ui/controls/brand_primary_button.h"
#include "app/ui/controls/disclosure_button.h"
#include "app/ui/controls/pop_up_button.h"
#include "app/ui/controls/setting_row.h"
#include "app/ui/controls/symbol_view.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/controls/toggle.h"
#include "app/ui/general/advanced_section.h"
#include "app/ui/general/floating_section.h"
#include "app/ui/general/general_pane.h"
#include "app/ui/general/ideas_section.h"
#include "app/ui/general/learn_section.h"
#include "app/ui/general/mac_setup_section.h"
#include "app/ui/general/setup_finding_row.h"
#include "app/ui/general/startup_sections.h"
#include "app/ui/general/status_section.h"
#include "app/ui/motion/motion.h"
#include "app/ui/panes/tests/settings_fixture.h"
#include "app/ui/tests/gallery.h"

namespace korvix_ui::general {
namespace {

namespace core = korvix_app;
using core::engine_link::testing::running;
using core::engine_link::testing::window;
using core::setup_check::MacSetupSnapshot;
using korvix_ui::testing::saveToGallery;
using namespace std::chrono_literals;

// Keeps the copied string in memory, whatever type it is given, so a test can read what was copied
// without touching the system's pasteboard.
class Pasteboard final : public core::ports::PasteboardPort {
public:
    // Empty optional means cleared or never written, which a test can tell apart from a copied
    // empty string.
    std::optional<std::string> text;
    std::int64_t clearContents() override {
        text.reset();
        return 1;
    }
    bool setString(std::string_view s, std::string_view) override {
        text = std::string(s);
        return true;
    }
    std::optional<std::string> stringForType(std::string_view) override { return text; }
};

// Builds the pane on a store whose system calls are answered from the members below. The lambdas
// in environment() read those members when they are called, so a test can change login, macs or
// loginRefused after the store exists. A test makes the store first, with launchRunning() or
// makeStore(), and then calls open().
struct General : panes::testing::SettingsFixture {
    std::unique_ptr<QScrollArea> scroll;
    GeneralPane* pane = nullptr;
    // Setup snapshots in the order they are read; the last one is kept and repeats. With {A, B}
    // the reads give A, B, B and so on. It must hold at least one, because readSetup takes the
    // front without asking.
    std::deque<MacSetupSnapshot> macs{MacSetupSnapshot{}};
    core::preferences::MemoryPreferenceDomains domains;
    core::store::LoginItemStatus login = core::store::LoginItemStatus::notRegistered;
    bool loginRefused = false;
    Pasteboard pasteboard;
    std::vector<std::string> quitRequests;

    core::store::AppEnvironment environment() override {
        auto e = SettingsFixture::environment();
        e.readSetup = [this](std::vector<std::string>) -> core::runtime::Task<MacSetupSnapshot> {
            MacSetupSnapshot mac = macs.front();
            if (macs.size() > 1) macs.pop_front();
            co_return mac;
        };
        e.preferenceDomains = &domains;
        e.dockStore = std::make_shared<core::dock::InertDockStore>();
        // The base fixture's runner is captured before this assignment replaces it, so the inner
        // call reaches that runner and not this lambda again.
        e.runTool = [this, run = e.runTool](std::filesystem::path program,
                                            std::vector<std::string> arguments) -> core::runtime::Task<core::store::ToolResult> {
            // Two seconds of virtual time keep a tool in progress: a bare settle() still finds the
            // row working, and settle(3s) finds the tool finished.
            co_await core::runtime::sleepFor(2s);
            co_return co_await run(std::move(program), std::move(arguments));
        };
        e.desk.terminate = [this](const std::string& id) { quitRequests.push_back(id); };
        e.loginItemStatus = [this] { return login; };
        e.setLoginItem = [this](bool on) -> korvix::Status {
            // A refusal returns before login is touched, so reading the state back gives the old
            // value.
            if (loginRefused) return korvix::fail(korvix::Error{"The login item could not be registered."});
            // Switching on leads to requiresApproval, never straight to enabled; a test that needs
            // enabled sets login itself.
            login = on ? core::store::LoginItemStatus::requiresApproval : core::store::LoginItemStatus::notRegistered;
            return {};
        };
        e.pasteboard = &pasteboard;
        e.operatingSystemVersion = [] { return core::ports::OsVersion{14, 6, 1}; };
        return e;
    }

    // Needs the store to exist already, since the pane takes a reference to it.
    void open() {
        pane = new GeneralPane(*store, services());
        scroll = std::make_unique<QScrollArea>();
        scroll->setWidgetResizable(true);
        // The scroll area takes ownership of the pane, so the raw pointer is good only until
        // scroll is reset.
        scroll->setWidget(pane);
        scroll->resize(680, 1400);
        scroll->show();
        // The idea miniatures step only in the key window, so the window is made active, after it
        // has been shown.
        QApplication::setActiveWindow(scroll.get());
        settle();
    }
    // The pane's sections hold references to the store, so the widgets go first, and settle() lets
    // pending work finish before the base fixture tears down.
    void TearDown() override {
        scroll.reset();
        settle();
        SettingsFixture::TearDown();
    }
    std::string text(const QLabel* label) { return label->text().toStdString(); }
};

// Flips the switch twice. After each click the engine has to answer before the switch, the title
// and the notice change.
TEST_F(General, TheSwitchShowsTheEngineAndPausesAndResumesIt) {
    // Three windows, the third of them floating, so the detail line must count 2.
    launchRunning(running({window(1, "Mail", "com.apple.mail"), window(2, "Notes", "com.apple.Notes"),
                           window(3, "Calculator", "com.apple.calculator", false, true)}));
    open();
    StatusSection* status = pane->status();
    ASSERT_FALSE(status->blocked());
    EXPECT_EQ(text(status->label()->title()), "Korvix is on");
    EXPECT_EQ(text(status->label()->detail()), "Arranging 2 windows") << "the floating window is not counted";
    EXPECT_TRUE(status->toggle()->isChecked());
    EXPECT_EQ(status->toggle()->objectName(), "general.switch");
    saveToGallery(*scroll, "general-pane-running");

    // The click handler sets the switch back to running() before click() returns, which is why it
    // still reads on without any settle().
    status->toggle()->click();
    EXPECT_TRUE(status->toggle()->isChecked()) << "the switch shows the engine, not the click";
    settle(1s);
    // Pausing gives the windows back through the engine's restore command; at least one such call
    // is asked for, not an exact number.
    EXPECT_GE(engine->count("restore"), 1u);
    EXPECT_FALSE(store->live().running());
    EXPECT_FALSE(status->toggle()->isChecked());
    EXPECT_EQ(text(status->label()->title()), "Paused");
    // One notice for the pause, and below one for the resume: a flip is announced once, not again
    // by later states.
    EXPECT_EQ(shown<core::notices::ChangeHUDEvent::Paused>(), 1u);

    status->toggle()->click();
    settle(1s);
    EXPECT_TRUE(store->live().running());
    EXPECT_TRUE(status->toggle()->isChecked());
    EXPECT_EQ(shown<core::notices::ChangeHUDEvent::Resumed>(), 1u);
}

// An onboarded store whose engine does not run is off but not blocked, so the switch is there to
// be clicked.
TEST_F(General, AFailedStartAnnouncesNothingAndLeavesTheSwitchOff) {
    writeSettings(onboarded());
    makeStore();
    // Makes the engine answer the start command with a notRunning failure.
    engine->script["start"] = {core::store::testing::Scripted::fails(core::engine_link::EngineError(
        core::engine_link::EngineFailure::notRunning()))};
    open();
    EXPECT_EQ(text(pane->status()->label()->title()), "Korvix is off");
    pane->status()->toggle()->click();
    // Ten virtual seconds give a late notice time to appear, so the zero below does not come from
    // looking too early.
    settle(10s);
    EXPECT_FALSE(pane->status()->toggle()->isChecked());
    EXPECT_EQ(shownCount(), 0u);
}

// Goes through the readiness states in order: permission missing, then granted but refused by the
// engine once, then refused again. Title, button and help row have to follow each step.
TEST_F(General, WithoutThePermissionTheBlockedStateAsksForItAndWaits) {
    // Set before makeStore(), so the store finds the permission missing from the beginning.
    trusted = false;
    writeSettings(onboarded());
    makeStore();
    open();
    StatusSection* status = pane->status();
    ASSERT_TRUE(status->blocked());
    EXPECT_EQ(text(status->label()->title()), "Allow Korvix to arrange your windows");
    EXPECT_EQ(status->blockedButton()->title(), "Grant Access");
    EXPECT_FALSE(status->waiting()->isVisibleTo(pane)) << "onboarded, and Grant Access not clicked yet";
    EXPECT_TRUE(status->resetLink()->isVisibleTo(pane));
    status->blockedButton()->click();
    settle();
    // The click asks for the permission exactly once, and it also records the wish to start when
    // it arrives, which brings up the waiting line.
    EXPECT_EQ(prompts, 1);
    EXPECT_TRUE(store->enableWhenTrusted());
    EXPECT_TRUE(status->waiting()->isVisibleTo(pane));
    saveToGallery(*scroll, "general-pane-blocked");

    // Granted, but the engine refused it: a stale permission.
    trusted = true;
    // The refusal is reported by hand while trusted is true; that pair is what makes the
    // permission stale and not missing.
    store->permissionDenied();
    settle();
    ASSERT_TRUE(status->blocked());
    EXPECT_EQ(text(status->label()->title()), "macOS is holding an old permission");
    EXPECT_EQ(status->blockedButton()->title(), "Try Again");
    EXPECT_FALSE(status->resetLink()->isVisibleTo(pane)) << "the help row is for a missing permission only";
    // A second refusal moves the repair action on: after the first the button offers another try,
    // after this one the reset.
    store->permissionDenied();
    settle();
    EXPECT_EQ(status->blockedButton()->title(), "Reset Permission");
    saveToGallery(*scroll, "general-pane-stale-permission");
}

// Five windows float, yet two names are listed: the two Notes windows merge into one, and the
// panel floated by the engine and the window with an empty bundle identifier are left out.
TEST_F(General, FloatingApplicationsGoBackIntoTheStrip) {
    auto notes = window(2, "Notes", "com.apple.Notes", false, true);
    auto notesAgain = window(3, "Notes", "com.apple.Notes", false, true);
    auto byEngine = window(4, "Panel", "com.panel", false, true);
    byEngine.floatedByEngine = true;
    auto nameless = window(5, "Odd", "", false, true);
    launchRunning(running({window(1, "Mail", "com.apple.mail"), notes, notesAgain, byEngine, nameless,
                           window(6, "alpha", "com.alpha", false, true)}));
    open();
    FloatingSection* floating = pane->floating();
    ASSERT_TRUE(floating->isVisibleTo(pane));
    // Sorted without regard to case: by character code "Notes" would come before "alpha".
    EXPECT_EQ(floating->names(), (std::vector<std::string>{"alpha", "Notes"}));
    ASSERT_EQ(floating->addButtons().size(), 2u);
    EXPECT_EQ(floating->addButtons()[1]->objectName(), "general.add-app.com.apple.Notes");
    saveToGallery(*floating, "general-floating");

    // The buttons follow the order of names(), so index 1 is Notes.
    floating->addButtons()[1]->click();
    settle(1s);
    const auto& rules = store->settings().configuration.rules;
    ASSERT_FALSE(rules.empty());
    // Going back into the strip is saved as a rule at the end of the list that says not floating,
    // so the choice outlasts the present windows.
    EXPECT_EQ(rules.back().bundleIdentifier, "com.apple.Notes");
    EXPECT_FALSE(rules.back().floating);

    // With the engine stopped, the section goes whatever the last state listed.
    run(store->pauseAndRestore());
    settle();
    EXPECT_FALSE(floating->isVisibleTo(pane));
}

// Follows one finding from open through working and fixed to undone, and beside it one whose fix
// is cancelled. Each stage swaps in the snapshot that the next setup check is to read.
TEST_F(General, AFindingsFixRunsThroughTheStoreAndTheRowTurnsFixedWithUndo) {
    // The preference starts as true, and the undo at the end has to write that same value back.
    domains.set("com.apple.WindowManager", "EnableTilingByEdgeDrag", korvix::json::Value(true));
    MacSetupSnapshot edge;
    edge.edgeTilingEnabled = true;
    edge.stageManagerEnabled = true;
    // A single snapshot repeats, so both findings stay open however often the setup is read.
    macs = {edge};
    launchRunning();
    store->immediateSetupChecks = true;
    store->refreshSetupFindings();
    settle();
    open();
    MacSetupSection* section = pane->macSetup();
    ASSERT_TRUE(section->isVisibleTo(pane));
    EXPECT_EQ(section->objectName(), "general.mac-setup");
    ASSERT_EQ(section->rows().size(), 2u);
    SetupFindingRow* tiling = section->rows()[0];
    SetupFindingRow* stage = section->rows()[1];
    ASSERT_FALSE(tiling->fixButtons().empty());
    saveToGallery(*section, "general-mac-setup-open");

    // A fix that asks first runs only when confirmed.
    ASSERT_FALSE(stage->fixButtons().empty());
    stage->fixButtons()[0]->click();
    settle();
    ASSERT_NE(stage->confirmation(), nullptr);
    saveToGallery(*stage->confirmation(), "general-mac-setup-confirmation");
    stage->confirmation()->reject();
    // Longer than the two seconds a tool takes, so a command started in spite of the cancel would
    // have reached toolRuns by now.
    settle(3s);
    EXPECT_TRUE(toolRuns.empty()) << "Cancel runs nothing";

    // Edge tiling is off here and Stage Manager still on. It is put in place before the click, so
    // that the check after the write finds only the first one settled.
    MacSetupSnapshot fixed;
    fixed.stageManagerEnabled = true;
    macs = {fixed};
    tiling->fixButtons()[0]->click();
    // Too short for the two-second tool, which leaves the row in its working state: a progress
    // mark and no buttons.
    settle();
    EXPECT_NE(tiling->busyMark(), nullptr) << "the write runs";
    EXPECT_TRUE(tiling->fixButtons().empty());
    saveToGallery(*section, "general-mac-setup-working");
    settle(3s);
    ASSERT_EQ(toolRuns.size(), 1u);
    EXPECT_EQ(toolRuns[0], (std::vector<std::string>{"/usr/bin/defaults", "write", "com.apple.WindowManager",
                                                      "EnableTilingByEdgeDrag", "-bool", "false"}));
    ASSERT_EQ(section->rows().size(), 2u);
    // The row is looked up again by its kind, so the test depends neither on the earlier pointer,
    // which a redraw may have replaced, nor on where a fixed row is placed.
    SetupFindingRow* fixedRow = nullptr;
    for (auto* row : section->rows())
        if (row->finding().kind == core::setup_check::SetupFinding::Kind::edgeTiling) fixedRow = row;
    ASSERT_NE(fixedRow, nullptr);
    EXPECT_NE(fixedRow->fixedMark(), nullptr);
    EXPECT_FALSE(fixedRow->detail()->isVisibleTo(fixedRow));
    ASSERT_NE(fixedRow->undoButton(), nullptr);
    saveToGallery(*section, "general-mac-setup-fixed");

    // The setup reads as tiling again once the undo has been written, so the finding must leave
    // the list of fixed ones.
    macs = {edge};
    fixedRow->undoButton()->click();
    settle(3s);
    EXPECT_EQ(toolRuns.back(), (std::vector<std::string>{"/usr/bin/defaults", "write", "com.apple.WindowManager",
                                                          "EnableTilingByEdgeDrag", "-bool", "true"}));
    EXPECT_TRUE(store->setupOutcomes().fixed.empty());
}

// The "Fixed" mark bounces once when it arrives, not when shown again, and
// not at all under reduced motion.
TEST_F(General, TheFixedMarkBouncesWhenItArrives) {
    // Each round builds its own root, and sets its motion preference before the label is made and
    // shown, because the bounce starts on arrival.
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced" : "full motion");
        QWidget root;
        motion::setMotionRoot(&root, reduced);
        auto* label = new FixedLabel(&root);
        root.show();
        // 150 ms falls in the middle of the bounce, where the scale is below 1; under reduced
        // motion it is exactly 1 at the same moment.
        settle(std::chrono::milliseconds(150));
        if (reduced)
            EXPECT_EQ(label->check()->bounceScale(), 1);
        else
            EXPECT_LT(label->check()->bounceScale(), 1);
        // A second is enough for the bounce to end, and it must end at exactly 1.
        settle(1s);
        EXPECT_EQ(label->check()->bounceScale(), 1);
        // Hiding and showing sends a new show event, which is what would start a second bounce if
        // the first were not remembered.
        label->hide();
        label->show();
        settle(std::chrono::milliseconds(150));
        EXPECT_EQ(label->check()->bounceScale(), 1) << "once";
    }
}

// The login switch follows the status read back, not the request: a click that ends in
// requiresApproval leaves it off, and a refused one leaves it as it was.
TEST_F(General, StartupRowsShowWhatTheSystemReadsBack) {
    launchRunning();
    open();
    StartupSection* startup = pane->startup();
    EXPECT_FALSE(startup->launchAtLogin()->isChecked());
    EXPECT_FALSE(startup->approvalLine()->isVisibleTo(pane));
    startup->launchAtLogin()->click();
    settle();
    // Registered but waiting for approval: off, with the approval line, and Login Items opened.
    EXPECT_FALSE(startup->launchAtLogin()->isChecked());
    EXPECT_TRUE(store->loginItemNeedsApproval());
    EXPECT_TRUE(startup->approvalLine()->isVisibleTo(pane));
    EXPECT_TRUE(startup->openLoginItems()->isVisibleTo(pane));
    saveToGallery(*startup, "general-startup-approval");

    // One click ends at false, so this setting starts switched on.
    startup->manageAtLaunch()->click();
    settle(1s);
    EXPECT_FALSE(store->settings().manageAtLaunch);

    // A refusal reads the state back and says why.
    login = core::store::LoginItemStatus::enabled;
    // login was changed behind the store's back, so the store has to be told to read it again
    // before the switch can follow.
    store->refreshLoginItem();
    settle();
    EXPECT_TRUE(startup->launchAtLogin()->isChecked());
    loginRefused = true;
    // The switch is on, so this click asks to unregister. The refusal leaves login at enabled, the
    // switch goes back on, and the reason arrives as a banner.
    startup->launchAtLogin()->click();
    settle();
    EXPECT_TRUE(startup->launchAtLogin()->isChecked());
    ASSERT_TRUE(store->banner());
}

// Changes settings through the controls and checks the stored values. The language goes last,
// because it replaces the sections that the test holds pointers to.
TEST_F(General, InterfaceChoicesAreSavedAndTheLanguageRedrawsThePane) {
    launchRunning();
    open();
    InterfaceSection* interface = pane->interface();
    interface->changeNotices()->click();
    settle(1s);
    EXPECT_FALSE(store->settings().showChangeHUD);
    interface->showInDock()->click();
    settle(1s);
    EXPECT_TRUE(store->settings().showInDock);

    auto* language = interface->language();
    // System at index 0 and the 25 languages after it, set apart by the separator before index 1.
    ASSERT_EQ(language->options().size(), 26u);
    EXPECT_EQ(language->options()[0].title, "System");
    EXPECT_EQ(language->options()[4].title, "Deutsch");
    EXPECT_TRUE(language->options()[1].separatorBefore);
    saveToGallery(*interface, "general-interface");
    // Index 4 is Deutsch, so the setting becomes "de". This redraws the pane, and the section is
    // from now on fetched from the pane afresh.
    language->choose(4);
    settle();
    EXPECT_EQ(store->settings().language, "de");
    EXPECT_NE(pane->interface(), interface) << "the pane is drawn again in the new language";
    EXPECT_EQ(pane->interface()->language()->selection(), 4);
    // Index 0 is stored as the word "system", not as the language the system happens to use.
    pane->interface()->language()->choose(0);
    settle();
    EXPECT_EQ(store->settings().language, "system");
}

// The mark is worked out from the configuration: with the starting settings the first of six cards
// has it, and after trying the third the grid layout moves it there.
TEST_F(General, TryingAnIdeaMovesTheInUseMark) {
    launchRunning();
    open();
    IdeasSection* ideas = pane->ideas();
    ASSERT_EQ(ideas->cards().size(), 6u);
    std::vector<bool> inUse;
    for (auto* card : ideas->cards()) inUse.push_back(card->current());
    EXPECT_EQ(inUse, (std::vector<bool>{true, false, false, false, false, false}));
    EXPECT_EQ(ideas->cards()[2]->tryButton()->objectName(), "ideas.try.research");
    saveToGallery(*ideas, "general-ideas");

    ideas->cards()[2]->tryButton()->click();
    settle();
    EXPECT_EQ(store->settings().configuration.layoutMode, core::settings::LayoutMode::grid);
    EXPECT_EQ(store->notice(), "\u201cResearch\u201d is set. Undo takes it back.");
    EXPECT_TRUE(ideas->cards()[2]->current());
    EXPECT_FALSE(ideas->cards()[0]->current());
    // The card in use has no button to try it; visibility is asked relative to the card, so the
    // window around it plays no part.
    EXPECT_FALSE(ideas->cards()[2]->tryButton()->isVisibleTo(ideas->cards()[2]));
}

// Checks three conditions in turn: at rest when shown before the window is key, stepping once the
// pointer enters, and at rest again under reduced motion.
TEST_F(General, AMiniatureStepsOnlyInTheKeyWindowAndWithoutReducedMotion) {
    launchRunning();
    open();
    IdeaDiagram* diagram = pane->ideas()->cards()[4]->diagram();  // three columns
    // Shown before its window became key: it rests.
    settle(IdeaDiagram::stepInterval * 2);
    EXPECT_EQ(diagram->tick(), 0);
    // The pointer enters it in the key window.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // sendEvent() delivers at once, so the first entry of the path is read before any interval has
    // passed.
    QApplication::sendEvent(diagram, &enter);
    std::vector<std::size_t> path{diagram->highlighted()};
    for (int k = 0; k < 3; ++k) {
        settle(IdeaDiagram::stepInterval);
        path.push_back(diagram->highlighted());
    }
    // The start and three steps over three rectangles: 0, 1, 2 and then round to 0.
    EXPECT_EQ(path, (std::vector<std::size_t>{0, 1, 2, 0}));

    motion::setMotionRoot(pane, true);
    diagram->play();
    // The path ended at 0, so two intervals in full motion would have led to 2; staying at 0 shows
    // that play() did not start the steps.
    settle(IdeaDiagram::stepInterval * 2);
    EXPECT_EQ(diagram->highlighted(), 0u) << "reduced motion rests on the first rectangle";
}

// The same button starts the tutorial in the first layout and opens practice in the grid; its
// object name tells which of the two it is at the moment.
TEST_F(General, LearnOffersTheTutorialOrPracticeByLayout) {
    launchRunning();
    open();
    LearnSection* learn = pane->learn();
    EXPECT_EQ(learn->tutorialButton()->objectName(), "general.tutorial.start");
    ASSERT_NE(learn->browseMenu(), nullptr);
    QStringList items;
    // Separators are written as "-" and keep their place, so positions in this list are also
    // indexes into actions().
    for (QAction* a : learn->browseMenu()->actions()) items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items, (QStringList{"Getting started", "Keyboard shortcuts", "Stacks and tabs", "Multiple displays",
                                  "Trackpad gestures", "Troubleshooting", "-", QString::fromUtf8("What\u2019s new"),
                                  QString::fromUtf8("Send Feedback\u2026")}));
    EXPECT_FALSE(learn->updatesButton()->isEnabled()) << "no updater here";

    learn->tutorialButton()->click();
    settle(1s);
    EXPECT_TRUE(store->tutorialActive());

    // Starts from a copy of the whole current configuration, so that only the layout differs when
    // it is handed back.
    core::settings::AppConfiguration grid = store->settings().configuration;
    grid.layoutMode = core::settings::LayoutMode::grid;
    store->updateConfiguration(grid);
    settle();
    ASSERT_EQ(learn->tutorialButton()->objectName(), "general.tutorial.practice");
    saveToGallery(*learn, "general-learn-practice");
    learn->tutorialButton()->click();
    // No settle() is needed: the click sets this flag directly, while the tutorial above has to be
    // given time.
    EXPECT_TRUE(store->showPractice());

    // Counted with the separator at 6, index 7 is "What's new".
    learn->browseMenu()->actions()[7]->trigger();
    EXPECT_TRUE(store->showWhatsNew());
}

// Clicks the tutorial button with no permission. After ten virtual seconds neither the engine, the
// tutorial nor practice may have started, not even late.
TEST_F(General, StartWithoutThePermissionStartsNoTutorial) {
    trusted = false;
    writeSettings(onboarded());
    makeStore();
    open();
    pane->learn()->tutorialButton()->click();
    settle(10s);
    EXPECT_FALSE(store->live().running());
    EXPECT_FALSE(store->tutorialActive());
    EXPECT_FALSE(store->showPractice());
}

// Opens the disclosure by jumping to one of its settings, then checks its readings and its buttons
// while displays, engine and settings change under it.
TEST_F(General, AdvancedOpensForItsSearchHitsAndShowsTheMachinesHealth) {
    launchRunning(running({window(1, "Mail", "com.apple.mail"), window(2, "Notes", "com.apple.Notes")}));
    open();
    AdvancedSection* advanced = pane->advanced();
    EXPECT_FALSE(advanced->isOpen());
    EXPECT_TRUE(advanced->shownRows().empty());
    EXPECT_FALSE(advanced->footer()->isVisibleTo(pane));

    // The updates row is Learn's: the disclosure stays closed.
    store->settingsNavigation().setHighlightedSetting("diagnostics.updates");
    settle();
    EXPECT_FALSE(advanced->isOpen());
    // This setting lies inside the section, so the jump has to open it for the row to be seen.
    store->settingsNavigation().setHighlightedSetting("diagnostics.log");
    settle();
    ASSERT_TRUE(advanced->isOpen());
    store->settingsNavigation().setHighlightedSetting("general.launch-login");
    settle();
    EXPECT_TRUE(advanced->isOpen()) << "a later jump elsewhere does not close it";
    EXPECT_TRUE(advanced->footer()->isVisibleTo(pane));
    EXPECT_EQ(advanced->shownRows().size(), 12u) << "no rival tool runs: its row is left out";

    EXPECT_EQ(advanced->accessibility()->text(), "Granted");
    EXPECT_EQ(advanced->engine()->text(), "Active");
    EXPECT_EQ(advanced->windows()->text(), "2");
    EXPECT_EQ(advanced->displays()->text(), "1");
    // The version comes from the fixture's operatingSystemVersion: 14, 6 and 1 joined with dots.
    EXPECT_EQ(advanced->macOS()->text(), "14.6.1");
    // Restart and pause exclude each other: while the engine runs only pause can be clicked, and
    // after the pause below restart becomes available.
    EXPECT_FALSE(advanced->restartEngine()->isEnabled());
    EXPECT_TRUE(advanced->pauseAndRestore()->isEnabled());
    saveToGallery(*advanced, "general-advanced");

    // A display plugged in while the section shows: counted once the store has taken the change in.
    screens.push_back({2560, 1440});
    // Adding to screens changes only what the system would report; this call tells the store to
    // look, and the two seconds let it take the change in.
    store->screensChanged();
    settle(2s);
    EXPECT_EQ(advanced->displays()->text(), "2");

    advanced->copyDiagnostics()->click();
    // Read straight after the click, so copying has to be finished by the time click() returns.
    ASSERT_TRUE(pasteboard.text);
    EXPECT_NE(pasteboard.text->find("\"managedWindowCount\""), std::string::npos);
    EXPECT_EQ(store->notice(), "Diagnostics copied.");

    // The enum value is used as the option's index, so the menu has to list the modes in the order
    // of the enum.
    advanced->minimap()->choose(int(core::settings::MinimapMode::off));
    settle(1s);
    EXPECT_EQ(store->settings().minimapMode, core::settings::MinimapMode::off);

    advanced->pauseAndRestore()->click();
    settle(1s);
    EXPECT_EQ(advanced->engine()->text(), "Paused");
    // A pause the user asked for is a normal state, so its reading is not marked as a warning.
    EXPECT_FALSE(advanced->engine()->caution());
    EXPECT_TRUE(advanced->restartEngine()->isEnabled());
    advanced->restartEngine()->click();
    settle(1s);
    EXPECT_TRUE(store->live().running());
}

// A new engine state only updates the texts: the status section must be the same object before and
// after, unlike a change of language, which builds the sections again.
TEST_F(General, AnEngineStateRedrawsThePaneInPlace) {
    launchRunning(running({window(1, "Mail", "com.apple.mail")}));
    open();
    StatusSection* status = pane->status();
    // Three windows, none of them floating, so the count goes from 1 to 3.
    store->apply(running({window(1, "Mail", "com.apple.mail"), window(2, "Notes", "com.apple.Notes"),
                          window(3, "Music", "com.apple.Music")}));
    settle();
    EXPECT_EQ(pane->status(), status);
    EXPECT_EQ(text(status->label()->detail()), "Arranging 3 windows");
}

}  // namespace
}  // namespace korvix_ui::general
