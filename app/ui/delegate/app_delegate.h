#pragma once
// The application once it holds the single-instance lock: it owns the store,
// the engine link, the hot keys, the status item and the update service; it
// routes every link of the application's scheme and turns a quit request into
// an orderly shutdown that waits at most 5 seconds for the store.

#include <QObject>
#include <filesystem>
#include <memory>
#include <string>

#include "app/core/engine_link/background_calls.h"
#include "app/core/engine_link/engine_service.h"
#include "app/core/ports/app_ports.h"
#include "app/core/runtime/clock.h"
#include "app/core/runtime/worker_executor.h"
#include "app/ui/panel/menu_panel.h"
#include "base/result.h"

namespace korvix_app::store {
class AppStore;
}
namespace korvix_app::hotkeys {
class HotKeyCenter;
}

namespace korvix_ui::runtime {
class QtExecutor;
}
namespace korvix_ui::menu_bar {
class ActivationPolicyController;
class StatusItemController;
}  // namespace korvix_ui::menu_bar
namespace korvix_ui::updates {
class UpdateService;
}
namespace korvix_ui::menus {
class AppCommands;
class MainMenuBar;
}
namespace korvix_ui::sheets {
class StoreSheets;
}
namespace korvix_ui::settings {
class WindowPresenter;
}
namespace korvix_ui::language {
class LanguageDirection;
}


namespace korvix_ui::delegate {

class PortNotifications;

class AppDelegate final : public QObject {
public:
    // How long a quit waits for the store to put the windows back.
    static constexpr int quitWatchdogMilliseconds = 5000;

    // The data folder (settings.json and the engine's configuration), the
    // engine's socket, log and program, and the patience of every wait for
    // it: all of them reach the engine service as they were chosen.
    using Places = korvix_app::engine_link::EnginePlaces;

    AppDelegate(korvix_app::ports::AppPorts& ports, Places places, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The start-up sequence: hooks, the Dock-icon rule, the status item, then
    // the store's launch (which starts the engine when the settings ask for it).
    void applicationDidFinishLaunching();
    // One link of the application's scheme; anything else is ignored.
    void handle(const std::string& url);
    // A quit request: the first starts the shutdown, a second ends at once.
    void requestQuit();

    korvix_app::store::AppStore& store() { return *store_; }
    const korvix_app::engine_link::EngineService& engine() const { return *engine_; }
    updates::UpdateService& updater() { return *updater_; }
    menus::AppCommands& commands() { return *commands_; }
    // The menus in the desktop's menu bar.
    menus::MainMenuBar& mainMenu() { return *mainMenu_; }
    // The confirmations the store asks for: links, desks, the first Dock change.
    sheets::StoreSheets& sheets() { return *sheets_; }
    // The settings, onboarding and feedback windows.
    settings::WindowPresenter& windows() { return *windows_; }
    // The panel under the status item; none before the launch.
    panel::MenuPanel* panel() { return panel_.get(); }
    bool quitting() const { return quitting_; }

private:
    void answerTermination();
    void presentWindow();
    panel::MenuPanel::Services panelServices();

    korvix_app::ports::AppPorts& ports_;
    std::unique_ptr<runtime::QtExecutor> main_;
    // The Dock's serial queue posts its answers to main_, so it stops (and joins
    // its thread) before main_ goes, even if the store outlives the delegate.
    std::unique_ptr<korvix_app::runtime::WorkerExecutor> dockQueue_;
    // The serial queue of the files (settings, the last desk, the engine's
    // configuration): the disk never holds up the main thread. Shared with the
    // store and the engine service, whose writers need it as long as they live.
    std::shared_ptr<korvix_app::runtime::WorkerExecutor> fileQueue_ =
        std::make_shared<korvix_app::runtime::WorkerExecutor>();
    korvix_app::runtime::SystemClock clock_;
    korvix_app::engine_link::BackgroundCalls background_;
    std::shared_ptr<korvix_app::hotkeys::HotKeyCenter> hotKeys_;
    std::shared_ptr<korvix_app::engine_link::EngineService> engine_;
    std::shared_ptr<PortNotifications> notifications_;
    std::shared_ptr<korvix_app::store::AppStore> store_;
    std::unique_ptr<language::LanguageDirection> direction_;
    std::unique_ptr<updates::UpdateService> updater_;
    std::unique_ptr<menu_bar::ActivationPolicyController> activation_;
    std::unique_ptr<menu_bar::StatusItemController> statusItem_;
    std::unique_ptr<menus::AppCommands> commands_;
    std::unique_ptr<menus::MainMenuBar> mainMenu_;
    std::unique_ptr<sheets::StoreSheets> sheets_;
    std::unique_ptr<settings::WindowPresenter> windows_;
    std::unique_ptr<panel::MenuPanel> panel_;
    bool quitting_ = false;
    bool answeredTermination_ = false;
};

}  // namespace korvix_ui::delegate
