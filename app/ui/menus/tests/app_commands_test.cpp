// The application's menus follow the store: undo, the strip overview and
// Pause or Turn On by the engine's state, the catalog's entries with their
// chords and enabled states, the minimap toggle that never chooses "always",
// the configuration's layout modes, and plain texts.

#include <gmock/gmock.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <filesystem>

#include "app/core/catalog/command_catalog.h"
#include "app/core/catalog/command_menus.h"
#include "app/core/catalog/menu_key_equivalent.h"
#include "app/core/engine_link/tests/state_builder.h"
#include "app/core/identity/guide_links.h"
#include "app/core/localization/localizer.h"
#include "app/core/store/app_store.h"
#include "app/ui/delegate/app_delegate.h"
#include "app/ui/about/about_window.h"
#include "app/ui/menus/app_commands.h"
#include "app/ui/settings/window_presenter.h"
#include "app/ui/theme/action_text.h"
#include "sim/app/in_process_app_ports.h"
#include "sim/sim_desktop.h"
#include "sim/world.h"
#include "base/testing/patience.h"

namespace korvix_ui::menus {
namespace {

namespace core = korvix_app;
namespace settings = korvix_app::settings;
using core::catalog::MenuKeyEquivalent;

// Each test gets a complete AppDelegate wired to a simulated desktop in the same process, with its
// data in a temporary folder. The engine starts out stopped, because the path given for its
// program leads to nothing; a test that needs another state hands one to the store with run(). The
// tests then read the QActions of the menus, so they see what a user would see there.
class AppCommandsTest : public ::testing::Test {
protected:
    // The process id in the folder's name keeps test programs running at the same time apart.
    // Tests within one process share the name, which is why the destructor has to remove the
    // folder again.
    AppCommandsTest()
        : folder(std::filesystem::temp_directory_path() / ("korvix-menus-" + std::to_string(::getpid()))),
          desktop(std::make_shared<korvix::sim::SimDesktop>(korvix::sim::default_world())),
          ports(korvix::sim::connect_app_in_process(desktop)) {
        std::filesystem::create_directories(folder);
        // Built in the body and not in the initializer list, so that the folder already exists
        // when the delegate receives paths inside it.
        delegate = std::make_unique<delegate::AppDelegate>(
            *ports, delegate::AppDelegate::Places{folder / "data", folder / "engine.sock", folder / "engine.log",
                                                  folder / "no-engine-here"});
    }
    // The explicit reset ends the delegate while its folder still exists. Left to the members' own
    // destruction, it would go after this body, when the files have been removed.
    ~AppCommandsTest() override {
        delegate.reset();
        std::filesystem::remove_all(folder);
    }
    AppCommands& commands() { return delegate->commands(); }
    core::store::AppStore& store() { return delegate->store(); }
    // Searches the menu's direct entries and compares the whole text; submenus are not entered.
    // Null means there is no such title, which some tests use to prove that an item is absent.
    static QAction* item(QMenu& menu, const QString& title) {
        for (QAction* action : menu.actions())
            if (action->text() == title) return action;
        return nullptr;
    }
    // The catalog command's action, wherever it is listed.
    QAction* command(std::string_view id) {
        // The id must be one the catalog knows, as the result is dereferenced on the next line.
        const auto* found = core::catalog::CommandCatalog::command(id);
        // The title takes the same path through theme::actionText as the expected titles elsewhere
        // in these tests, so that it can be compared with an action's text directly.
        const QString title = theme::actionText(found->title(core::localization::L));
        for (QMenu* menu : commands().menus()) {
            // A walk with a stack of menus still to search. All direct entries of a menu are
            // compared before any of its submenus is taken up, so of two equal titles the outer
            // one is returned. An action that opens a submenu is not itself a match.
            std::vector<QMenu*> pending{menu};
            while (!pending.empty()) {
                QMenu* current = pending.back();
                pending.pop_back();
                for (QAction* action : current->actions()) {
                    if (action->menu()) pending.push_back(action->menu());
                    else if (action->text() == title) return action;
                }
            }
        }
        return nullptr;
    }
    // Separators are left out, but an action that opens a submenu counts with its title. That lets
    // a test compare plain entries and families in a single list.
    static std::vector<QString> titles(QMenu& menu) {
        std::vector<QString> texts;
        for (QAction* action : menu.actions())
            if (!action->isSeparator()) texts.push_back(action->text());
        return texts;
    }
    // Puts an engine state into the store directly, so a test can have a running or paused engine
    // without any process or socket.
    void run(core::engine_link::EngineState state) { store().apply(std::move(state)); }

    // The order of these members matters: the ports are connected to the desktop and the delegate
    // uses the ports, and members are destroyed in reverse order.
    std::filesystem::path folder;
    std::shared_ptr<korvix::sim::SimDesktop> desktop;
    std::unique_ptr<korvix::sim::InProcessAppPorts> ports;
    std::unique_ptr<delegate::AppDelegate> delegate;
};

TEST_F(AppCommandsTest, WithTheEngineStoppedTheItemsThatNeedItAreOff) {
    QAction* undo = item(commands().edit(), "Undo layout change");
    ASSERT_NE(undo, nullptr);
    EXPECT_FALSE(undo->isEnabled());
    // On macOS Qt names the Command key CTRL and the Control key META, so this is Option Command
    // Z.
    EXPECT_EQ(undo->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Z));
    ASSERT_NE(item(commands().view(), "Strip Overview"), nullptr);
    EXPECT_FALSE(item(commands().view(), "Strip Overview")->isEnabled());
    QAction* turnOn = item(commands().window(), "Turn On");
    ASSERT_NE(turnOn, nullptr);
    EXPECT_TRUE(turnOn->isEnabled());
    // Turn On and Pause stand in for each other: a stopped engine shows the first and must not
    // show the second.
    EXPECT_EQ(item(commands().window(), "Pause"), nullptr);
    ASSERT_NE(command("focus-left"), nullptr);
    EXPECT_FALSE(command("focus-left")->isEnabled());
    // Without an update configuration the check stays off; settings are always there.
    EXPECT_FALSE(item(commands().application(), "Check for Updates…")->isEnabled());
    QAction* settingsItem = item(commands().application(), "Settings…");
    ASSERT_NE(settingsItem, nullptr);
    EXPECT_TRUE(settingsItem->isEnabled());
    EXPECT_EQ(settingsItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
}

TEST_F(AppCommandsTest, WhileTheEngineRunsTheyFollowItsState) {
    // One window, built with its last argument true, is enough for the commands that move the
    // focus to be enabled.
    run(core::engine_link::testing::running({core::engine_link::testing::window(1, "App", "com.app", true)}));
    ASSERT_TRUE(store().live().running());
    // The items are looked up again after the state has changed, since Pause and Turn On are told
    // apart by their titles.
    EXPECT_TRUE(item(commands().view(), "Strip Overview")->isEnabled());
    EXPECT_NE(item(commands().window(), "Pause"), nullptr);
    EXPECT_EQ(item(commands().window(), "Turn On"), nullptr);
    EXPECT_TRUE(command("focus-left")->isEnabled());

    // A paused engine still counts as a state of its own: the menu offers Turn On again, as it
    // does when stopped, and the focus commands go off.
    auto paused = core::engine_link::testing::running({});
    paused.paused = true;
    run(paused);
    EXPECT_NE(item(commands().window(), "Turn On"), nullptr);
    EXPECT_FALSE(command("focus-left")->isEnabled());
}

TEST_F(AppCommandsTest, UndoIsOnExactlyWhenThereIsSomethingToUndo) {
    // The pointer is fetched once and read again after the change, so the test also requires that
    // the menus update this action in place and do not replace it.
    QAction* undo = item(commands().edit(), "Undo layout change");
    EXPECT_FALSE(store().canUndo());
    EXPECT_FALSE(undo->isEnabled());
    auto configuration = store().settings().configuration;
    // Adding to the present gap makes the new configuration differ from the stored one whatever
    // the default is, which gives undo something to take back.
    configuration.gap += 4;
    store().updateConfiguration(configuration);
    ASSERT_TRUE(store().canUndo());
    EXPECT_TRUE(undo->isEnabled());
}

TEST_F(AppCommandsTest, CatalogEntriesShowTheUsersChords) {
    QAction* focusLeft = command("focus-left");
    ASSERT_NE(focusLeft, nullptr);
    // The default chord, Control Option H, in Qt's naming for macOS.
    EXPECT_EQ(focusLeft->shortcut(), QKeySequence(Qt::META | Qt::ALT | Qt::Key_H));

    auto configuration = store().settings().configuration;
    // A binding may hold several chords separated by semicolons, while a menu item has room for
    // one. With "cmd+shift+j; ctrl+alt+left" the item must show the first, Shift Command J, and
    // the action fetched before the change must be the one that shows it.
    for (auto& binding : configuration.shortcuts)
        if (binding.action == "focus-left") binding.key = "cmd+shift+j; ctrl+alt+left";
    store().updateConfiguration(configuration);
    EXPECT_EQ(focusLeft->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_J));
}

// The expected titles are computed from the catalog and not written out, so adding a command does
// not break this test. What it pins down is which sections each menu takes and in what order.
TEST_F(AppCommandsTest, NavigateAndWindowListTheCatalogSectionsInOrder) {
    namespace catalog = core::catalog;
    // Taken while the engine is stopped; the same context serves both menus, and it is the reason
    // why the Window menu is expected to begin with Turn On.
    const auto context = store().commandContext();
    std::vector<QString> expected;
    for (const auto& entry : catalog::CommandMenus::entries(catalog::CommandSection::navigate, context,
                                                            core::localization::L))
        expected.push_back(theme::actionText(entry.title));
    // Navigate's single entries come first, then its own families, then those of the workspaces.
    // Single workspace entries are not added here, so their presence in the menu would fail the
    // comparison.
    for (auto section : {catalog::CommandSection::navigate, catalog::CommandSection::workspaces})
        for (const auto& family : catalog::CommandMenus::families(section, context, core::localization::L))
            expected.push_back(theme::actionText(family.title));
    EXPECT_EQ(titles(commands().navigate()), expected);
    // Workspaces give only their numbered families: each a submenu of nine.
    const auto families =
        catalog::CommandMenus::families(catalog::CommandSection::workspaces, context, core::localization::L);
    ASSERT_FALSE(families.empty());
    // The workspaces are the last section added above, so the menu's last action has to be their
    // last family. The check that there are families at all comes first because back() needs one.
    QAction* last = commands().navigate().actions().back();
    ASSERT_NE(last->menu(), nullptr);
    EXPECT_EQ(last->menu()->actions().size(), qsizetype(families.back().entries.size()));

    // The list is used again from scratch for the Window menu: the engine's item, then the entries
    // of each window section in the catalog's order.
    expected = {"Turn On"};
    for (auto section : catalog::CommandMenus::windowSections())
        for (const auto& entry : catalog::CommandMenus::entries(section, context, core::localization::L))
            expected.push_back(theme::actionText(entry.title));
    EXPECT_EQ(titles(commands().window()), expected);
}

TEST_F(AppCommandsTest, TheMinimapToggleStoresNavigatingOrOffAndShowsAlwaysAsOn) {
    // The mode is set through the store because the menu item cannot produce it: its two results
    // are off and navigating.
    store().updateSettings([](settings::PersistedSettings& s) { s.minimapMode = settings::MinimapMode::always; });
    QAction* minimap = item(commands().view(), "Show minimap");
    ASSERT_NE(minimap, nullptr);
    EXPECT_TRUE(minimap->isChecked());
    // From always, shown as checked, the first trigger gives off; the second gives navigating. The
    // earlier choice of always is not remembered.
    minimap->trigger();
    EXPECT_EQ(store().settings().minimapMode, settings::MinimapMode::off);
    EXPECT_FALSE(minimap->isChecked());
    minimap->trigger();
    EXPECT_EQ(store().settings().minimapMode, settings::MinimapMode::navigating);
    EXPECT_TRUE(minimap->isChecked());
}

// View's layouts are the configuration's own: a display with a layout of its
// own keeps it (the catalog's layout commands are the ones that change it).
TEST_F(AppCommandsTest, ALayoutItemSetsTheConfigurationsLayout) {
    auto configuration = store().settings().configuration;
    // Display 7 gets a layout of its own, columns with 3, which has to survive each of the menu
    // choices below.
    configuration.displayLayouts["7"] = settings::LayoutPolicy{settings::LayoutMode::columns, 3};
    store().updateConfiguration(configuration);
    auto state = core::engine_link::testing::running({core::engine_link::testing::window(1)});
    state.displays = {core::engine_link::testing::display(7, true)};
    run(state);
    // The item called Scroll stands for the strip mode. It comes last, so that it has to change
    // the mode back from columns and cannot pass merely because strip was there from the start.
    for (auto [title, mode] : {std::pair{"Grid", settings::LayoutMode::grid},
                               std::pair{"Columns", settings::LayoutMode::columns},
                               std::pair{"Scroll", settings::LayoutMode::strip}}) {
        SCOPED_TRACE(title);
        item(commands().view(), title)->trigger();
        EXPECT_EQ(store().settings().configuration.layoutMode, mode);
        // Checked after each choice, as a menu item that wrote to the display's entry would show
        // up here on the Grid turn already.
        EXPECT_EQ(store().settings().configuration.displayLayouts.at("7"),
                  (settings::LayoutPolicy{settings::LayoutMode::columns, 3}));
    }
}

// The application menu opens with the standard about item, the update check
// right after it; the item shows one about panel, brought forward again.
TEST_F(AppCommandsTest, TheApplicationMenuBeginsWithAboutThenTheUpdateCheck) {
    const auto shown = titles(commands().application());
    // Stops the test before the three fixed positions are read from a shorter list.
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0], "About Korvix");
    EXPECT_EQ(shown[1], "Check for Updates…");
    EXPECT_EQ(shown[2], "Settings…");
    QAction* about = item(commands().application(), "About Korvix");
    ASSERT_TRUE(about->isEnabled());
    about->trigger();
    auto* presenter = korvix_ui::settings::WindowPresenter::shared();
    ASSERT_NE(presenter->aboutWindow(), nullptr);
    // The pointer is kept so that the second trigger can be compared with it: the same address
    // means the panel was reused and no second one was made.
    QWidget* panel = presenter->aboutWindow();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->findChild<QLabel*>("about.name")->text(), "Korvix");
    about->trigger();
    EXPECT_EQ(presenter->aboutWindow(), panel) << "one panel";
}

TEST_F(AppCommandsTest, TheHelpMenuEndsWithTheGuidesInTheirOrder) {
    const auto texts = titles(commands().help());
    const auto guides = core::identity::GuideLinks::guides();
    // Also keeps the subtraction below from wrapping around, since both sizes are unsigned.
    ASSERT_GE(texts.size(), guides.size());
    // The guides are matched from the end of the menu. With 7 titles and 3 guides, for example,
    // the indexes compared are 4, 5 and 6; whatever stands before them is not looked at.
    for (std::size_t i = 0; i < guides.size(); ++i)
        EXPECT_EQ(texts[texts.size() - guides.size() + i],
                  theme::actionText(core::localization::L(guides[i].title)));
    EXPECT_NE(item(commands().help(), "Copy Diagnostics"), nullptr);
    EXPECT_NE(item(commands().help(), "Shortcut cheat sheet"), nullptr);
}

TEST_F(AppCommandsTest, TheTutorialRunsOnAStripAndOtherwiseTheSettingsOpen) {
    int presented = 0;
    // A second AppCommands over the same store, whose callback just counts. This shows how often
    // the settings window was asked for without opening it.
    AppCommands own(store(), delegate->updater(), [&presented] { ++presented; }, {});
    const auto runTask = [&] {
        // The task runs on the store's executor, so the Qt event loop has to be turned until it is
        // done. The wait is bounded, and a task that never ends fails the test instead of hanging
        // it.
        auto task = korvix_app::runtime::spawn(*store().environment().executor, own.startTutorial());
        QElapsedTimer waited;
        waited.start();
        while (!task.done() && waited.elapsed() < korvix::testing::give_up_after().count()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(task.done());
    };

    // No engine can start here: the settings open at the section they were at.
    store().setSelectedSection(korvix_app::settings_index::SettingsSectionID::profiles);
    runTask();
    EXPECT_EQ(presented, 1);
    EXPECT_EQ(store().selectedSection(), korvix_app::settings_index::SettingsSectionID::profiles);
    EXPECT_FALSE(store().tutorialActive());

    // With the engine running and a grid as layout, the tutorial still does not start, but now the
    // section changes to General. In the first case the selected section was left alone.
    run(core::engine_link::testing::running({core::engine_link::testing::window(1)}));
    auto configuration = store().settings().configuration;
    configuration.layoutMode = settings::LayoutMode::grid;
    store().updateConfiguration(configuration);
    runTask();
    EXPECT_EQ(presented, 2) << "a grid: the settings, at General";
    EXPECT_EQ(store().selectedSection(), korvix_app::settings_index::SettingsSectionID::general);
    EXPECT_FALSE(store().tutorialActive());

    // The strip layout is the one condition changed from the run before. The tutorial becomes
    // active and the count stays at 2, so the settings were not asked for.
    configuration.layoutMode = settings::LayoutMode::strip;
    store().updateConfiguration(configuration);
    runTask();
    EXPECT_EQ(presented, 2);
    EXPECT_TRUE(store().tutorialActive());
}

TEST_F(AppCommandsTest, PracticeAndWhatsNewOpenTheWindowWithTheirFlag) {
    int presented = 0;
    AppCommands own(store(), delegate->updater(), [&presented] { ++presented; }, {});
    item(own.help(), "Practice")->trigger();
    EXPECT_TRUE(store().showPractice());
    EXPECT_EQ(presented, 1);
    // The title has a typographic apostrophe, U+2019; item() compares exactly, so a plain one
    // would find nothing.
    item(own.help(), QString::fromUtf8("What\u2019s new"))->trigger();
    EXPECT_TRUE(store().showWhatsNew());
    EXPECT_EQ(presented, 2);
}

TEST(AppCommandsKeys, MenuKeyEquivalentsBecomeQtSequences) {
    struct Case {
        MenuKeyEquivalent equivalent;
        QKeySequence sequence;
    };
    // The four flags stand for Control, Option, Command and Shift, in that order, and become META,
    // ALT, CTRL and SHIFT. So the first case, with the first two set, is Control Option H. The
    // delete key of a Mac is Backspace to Qt, and the forward delete is Qt's Delete.
    const Case cases[] = {
        {{MenuKeyEquivalent::Character{'h'}, true, true, false, false}, QKeySequence(Qt::META | Qt::ALT | Qt::Key_H)},
        {{MenuKeyEquivalent::Character{','}, false, false, true, false}, QKeySequence(Qt::CTRL | Qt::Key_Comma)},
        {{MenuKeyEquivalent::Character{'7'}, false, false, true, true}, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_7)},
        {{MenuKeyEquivalent::Character{'['}, false, true, false, false}, QKeySequence(Qt::ALT | Qt::Key_BracketLeft)},
        {{MenuKeyEquivalent::Special::left, true, true, false, false}, QKeySequence(Qt::META | Qt::ALT | Qt::Key_Left)},
        {{MenuKeyEquivalent::Special::deleteKey, false, false, true, false},
         QKeySequence(Qt::CTRL | Qt::Key_Backspace)},
        {{MenuKeyEquivalent::Special::forwardDelete, false, false, true, false},
         QKeySequence(Qt::CTRL | Qt::Key_Delete)},
        {{MenuKeyEquivalent::Special::returnKey, false, true, true, false}, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Return)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppCommands::keySequence(c.equivalent), c.sequence) << c.sequence.toString().toStdString();
}

}  // namespace
}  // namespace korvix_ui::menus
