// The application's menu items follow the store: undo, the strip overview and
// Pause or Turn On by the engine's state, the minimap toggle that never
// chooses "always", and the layout modes for the display in use.

#include <gmock/gmock.h>
#include <unistd.h>

#include <QCoreApplication>
#include <filesystem>

#include "app/core/store/app_store.h"
#include "app/ui/delegate/app_delegate.h"
#include "app/ui/menus/app_commands.h"
#include "app/ui/runtime/qt_executor.h"
#include "sim/app/in_process_app_ports.h"
#include "sim/sim_desktop.h"
#include "sim/world.h"

namespace korvix_ui::menus {
namespace {

namespace settings = korvix_app::settings;

class AppCommandsTest : public ::testing::Test {
protected:
    AppCommandsTest()
        : folder(std::filesystem::temp_directory_path() / ("korvix-menus-" + std::to_string(::getpid()))),
          desktop(std::make_shared<korvix::sim::SimDesktop>(korvix::sim::default_world())),
          ports(korvix::sim::connect_app_in_process(desktop)) {
        std::filesystem::create_directories(folder);
        delegate = std::make_unique<delegate::AppDelegate>(
            *ports, delegate::AppDelegate::Places{folder / "data", folder / "engine.sock", folder / "engine.log",
                                                  folder / "no-engine-here"});
        commands = std::make_unique<AppCommands>(delegate->store(), main);
    }
    ~AppCommandsTest() override {
        commands.reset();
        delegate.reset();
        std::filesystem::remove_all(folder);
    }
    QAction* item(QMenu& menu, const QString& title) {
        for (QAction* action : menu.actions())
            if (action->text() == title) return action;
        return nullptr;
    }

    std::filesystem::path folder;
    std::shared_ptr<korvix::sim::SimDesktop> desktop;
    std::unique_ptr<korvix::sim::InProcessAppPorts> ports;
    std::unique_ptr<delegate::AppDelegate> delegate;
    runtime::QtExecutor main;
    std::unique_ptr<AppCommands> commands;
};

TEST_F(AppCommandsTest, WithTheEngineStoppedTheItemsThatNeedItAreOff) {
    QAction* undo = item(commands->edit(), "Undo layout change");
    ASSERT_NE(undo, nullptr);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(undo->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Z));
    ASSERT_NE(item(commands->view(), "Strip Overview"), nullptr);
    EXPECT_FALSE(item(commands->view(), "Strip Overview")->isEnabled());
    QAction* turnOn = item(commands->window(), "Turn On");
    ASSERT_NE(turnOn, nullptr);
    EXPECT_TRUE(turnOn->isEnabled());
    EXPECT_EQ(item(commands->window(), "Pause"), nullptr);
}

TEST_F(AppCommandsTest, TheMinimapToggleStoresNavigatingOrOffAndShowsAlwaysAsOn) {
    auto& store = delegate->store();
    store.updateSettings([](settings::PersistedSettings& s) { s.minimapMode = settings::MinimapMode::always; });
    QAction* minimap = item(commands->view(), "Show minimap");
    ASSERT_NE(minimap, nullptr);
    EXPECT_TRUE(minimap->isChecked());
    minimap->trigger();
    EXPECT_EQ(store.settings().minimapMode, settings::MinimapMode::off);
    EXPECT_FALSE(minimap->isChecked());
    minimap->trigger();
    EXPECT_EQ(store.settings().minimapMode, settings::MinimapMode::navigating);
    EXPECT_TRUE(minimap->isChecked());
}

TEST_F(AppCommandsTest, ALayoutItemSetsTheLayoutInForce) {
    auto& store = delegate->store();
    for (auto [title, mode] : {std::pair{"Grid", settings::LayoutMode::grid}, std::pair{"Columns", settings::LayoutMode::columns},
                               std::pair{"Scroll", settings::LayoutMode::strip}}) {
        SCOPED_TRACE(title);
        QAction* action = item(commands->view(), title);
        ASSERT_NE(action, nullptr);
        action->trigger();
        EXPECT_EQ(store.settings().configuration.layoutMode, mode);
    }
}

}  // namespace
}  // namespace korvix_ui::menus
