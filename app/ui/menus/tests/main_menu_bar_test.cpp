// Korvix's menus in the desktop's menu bar: the menus of the application
// commands among the items every application has, told again when the store
// changes what they show; an item chosen there by a click or by its key
// equivalent is performed, unless the focused view takes the key for itself.

#include <gmock/gmock.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QWidget>
#include <filesystem>
#include <fstream>

#include "app/core/store/app_store.h"
#include "app/ui/delegate/app_delegate.h"
#include "app/ui/menus/main_menu_bar.h"
#include "app/ui/settings/settings_window.h"
#include "app/ui/settings/window_presenter.h"
#include "sim/app/in_process_app_ports.h"
#include "sim/input_script.h"
#include "sim/sim_desktop.h"
#include "sim/world.h"
#include "base/testing/patience.h"

namespace korvix_ui::menus {
namespace {

namespace core = korvix_app;
namespace ports = korvix_app::ports;
namespace modifier = ports::menu_modifier;
using ::testing::ElementsAre;

// A view that takes every key as its own, as a shortcut being recorded does.
class KeyTaker final : public QWidget {
public:
    std::vector<QKeyCombination> pressed;

protected:
    // Qt sends a ShortcutOverride to the focused widget before a key may act as a shortcut.
    // Accepting it claims the key, which then arrives as an ordinary key press.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        return QWidget::event(event);
    }
    void keyPressEvent(QKeyEvent* event) override { pressed.push_back(event->keyCombination()); }
};

// Runs the whole delegate against a simulated desktop and looks at both ends: the menus the
// desktop was told, and what the store and windows do when an item is chosen there. Input enters
// through the desktop, and settle() has to follow before its effects can be checked.
class MainMenuBarTest : public ::testing::Test {
protected:
    MainMenuBarTest()
        : folder(std::filesystem::temp_directory_path() / ("korvix-main-menu-" + std::to_string(::getpid()))),
          desktop(std::make_shared<korvix::sim::SimDesktop>(korvix::sim::default_world())),
          ports(korvix::sim::connect_app_in_process(desktop)) {
        std::filesystem::create_directories(folder / "data");
        // Written before the delegate is built, which receives this folder as its data directory,
        // so that the settings already say the user is onboarded.
        std::ofstream(folder / "data" / "settings.json") << R"({"onboarded": true})";
        delegate = std::make_unique<delegate::AppDelegate>(
            *ports, delegate::AppDelegate::Places{folder / "data", folder / "engine.sock", folder / "engine.log",
                                                  folder / "no-engine-here"});
    }
    ~MainMenuBarTest() override {
        // The delegate has to go before its folder does, and before the ports it was given a
        // reference to.
        delegate.reset();
        std::filesystem::remove_all(folder);
    }
    core::store::AppStore& store() { return delegate->store(); }
    // What the desktop was told.
    std::vector<ports::Menu> told() {
        // Takes the menus of the first entry, and gives an empty list if the desktop has been told
        // none. The result is a copy, a snapshot that later changes do not touch.
        const auto world = desktop->app_world();
        return world.main_menus.empty() ? std::vector<ports::Menu>{} : world.main_menus.begin()->second;
    }
    // The result points into `menus`, so that vector has to outlive its use; a temporary one lasts
    // until the end of the full expression. Submenus are not searched.
    static const ports::MenuItem* find(const std::vector<ports::Menu>& menus, const std::string& menu,
                                       const std::string& title) {
        for (const auto& m : menus)
            if (m.title == menu)
                for (const auto& item : m.items)
                    if (item.title == title) return &item;
        return nullptr;
    }
    // Korvix in front with its menus in the menu bar.
    void bringForward() {
        ports->application().setActivationPolicy(ports::ActivationPolicy::regular);
        ports->application().activate();
    }
    void press(std::string_view chord) {
        // The chord must be one that parse_chord accepts, as its result is dereferenced.
        for (const auto& event : korvix::sim::key_press(*korvix::sim::parse_chord(chord))) desktop->inject(event);
        settle();
    }
    void settle() {
        // Two queues have to be emptied, that of the ports' run loop and that of Qt, and work done
        // in one can add to the other. Hence they take turns, a fixed 20 times, with about 5 ms
        // for Qt in each.
        for (int turn = 0; turn < 20; ++turn) {
            ports->runLoop().runPending();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }

    std::filesystem::path folder;
    std::shared_ptr<korvix::sim::SimDesktop> desktop;
    std::unique_ptr<korvix::sim::InProcessAppPorts> ports;
    std::unique_ptr<delegate::AppDelegate> delegate;
};

TEST_F(MainMenuBarTest, TheDesktopIsToldTheMenusAmongTheStandardItems) {
    const auto menus = told();
    std::vector<std::string> titles;
    for (const auto& menu : menus) titles.push_back(menu.title);
    // The order is part of the check, and Navigate is found further down by its index in this
    // list, 4.
    EXPECT_THAT(titles, ElementsAre("Korvix", "File", "Edit", "View", "Navigate", "Window", "Help"));
    for (const auto& menu : menus) {
        SCOPED_TRACE(menu.title);
        // The first and last items are read next, which needs at least one.
        ASSERT_FALSE(menu.items.empty());
        EXPECT_FALSE(menu.items.front().separator);
        EXPECT_FALSE(menu.items.back().separator);
    }

    struct Expected {
        std::string menu, title, key;
        std::uint64_t mask;
        bool enabled;
    };
    // The state at the start: the engine is stopped, nothing can be undone and no window is key.
    // Items may be disabled but have to be listed with their keys all the same.
    const Expected expected[] = {
        {"Korvix", "About Korvix", "", 0, true},
        {"Korvix", "Settings…", ",", modifier::command, true},
        {"Korvix", "Check for Updates…", "", 0, false},
        {"Korvix", "Quit Korvix", "q", modifier::command, true},
        {"File", "Close", "w", modifier::command, false},  // no window of Korvix is key
        {"Edit", "Copy", "c", modifier::command, false},   // no text has the focus
        {"Edit", "Redo", "z", modifier::command | modifier::shift, false},
        {"Edit", "Undo layout change", "z", modifier::command | modifier::option, false},
        {"View", "Strip Overview", "", 0, false},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.menu + " > " + e.title);
        const auto* item = find(menus, e.menu, e.title);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->keyEquivalent, e.key);
        EXPECT_EQ(item->keyEquivalentModifierMask, e.mask);
        EXPECT_EQ(item->enabled, e.enabled);
        // Tag n belongs to the action at n - 1, so 0 would stand for no action at all.
        EXPECT_NE(item->tag, 0u);
    }
    // The catalog's chords become arrows and their modifiers; families are submenus.
    const auto& navigate = menus[4].items;
    EXPECT_TRUE(std::any_of(navigate.begin(), navigate.end(), [](const auto& i) {
        return i.keyEquivalent == "h" && i.keyEquivalentModifierMask == (modifier::control | modifier::option);
    })) << "Focus Left on control option h";
    EXPECT_TRUE(std::any_of(navigate.begin(), navigate.end(), [](const auto& i) {
        return i.keyEquivalent == "\xEF\x9C\x82";  // NSLeftArrowFunctionKey
    }));
    EXPECT_TRUE(std::any_of(navigate.begin(), navigate.end(), [](const auto& i) { return !i.submenu.empty(); }));

    // The store changes what they show: the desktop is told again.
    auto configuration = store().settings().configuration;
    configuration.gap += 4;
    // There is no settle() after this call: the desktop has to have been told by the time the
    // store returns.
    store().updateConfiguration(configuration);
    EXPECT_TRUE(find(told(), "Edit", "Undo layout change")->enabled);
}

TEST_F(MainMenuBarTest, AnItemChosenByAClickOrItsKeyIsPerformed) {
    bringForward();
    // The choice travels from the desktop back through the ports, so it takes effect during
    // settle() and is checked after it.
    ASSERT_TRUE(desktop->click_app_menu_item({"View", "Grid"}));
    settle();
    EXPECT_EQ(store().settings().configuration.layoutMode, core::settings::LayoutMode::grid);
    press("alt+cmd+z");
    // Strip is the layout from before the click. Getting it back shows that the key reached the
    // undo item, which the change to a grid had enabled.
    EXPECT_EQ(store().settings().configuration.layoutMode, core::settings::LayoutMode::strip) << "undone";
    press("cmd+comma");
    ASSERT_NE(delegate->windows().settingsWindow(), nullptr);
    EXPECT_TRUE(delegate->windows().settingsWindow()->isVisible());
}

TEST_F(MainMenuBarTest, TheFocusedViewTakesAKeyEquivalentItWantsBeforeTheMenus) {
    bringForward();
    KeyTaker taker;
    taker.setFocusPolicy(Qt::StrongFocus);
    taker.show();
    taker.activateWindow();
    taker.setFocus();
    QElapsedTimer waited;
    waited.start();
    // Activation and focus may arrive later than the calls that ask for them. Without this wait
    // the key could be pressed while no view had the focus, and the menu item would be performed.
    while (QGuiApplication::focusObject() != &taker && waited.elapsed() < korvix::testing::give_up_after().count())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(QGuiApplication::focusObject(), &taker);

    press("cmd+comma");
    // Command arrives as Qt's ControlModifier. Exactly one press is expected, so the key must not
    // be delivered twice either.
    EXPECT_THAT(taker.pressed, ElementsAre(QKeyCombination(Qt::ControlModifier, Qt::Key_Comma)));
    // Null means that no settings window has been made in this test so far, which the click below
    // then changes.
    EXPECT_EQ(delegate->windows().settingsWindow(), nullptr) << "the item was not performed";

    // A click on the item is no key: it is performed.
    ASSERT_TRUE(desktop->click_app_menu_item({"Korvix", "Settings…"}));
    settle();
    EXPECT_NE(delegate->windows().settingsWindow(), nullptr);
}

}  // namespace
}  // namespace korvix_ui::menus
