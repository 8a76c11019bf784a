#pragma once
// The application's own menus as Qt actions over the store: the application
// menu (about, update check, settings), Edit (undo), View (strip overview, the
// minimap toggle, the configuration's layout mode), Navigate and the
// Window menu's command sections from the command catalog, Pause or Turn On,
// and Help (cheat sheet, feedback, diagnostics, the guides). Titles, enabled
// and checked states and key equivalents follow the store, its engine model
// and the update service; every text passes through the localizer.

#include <QMenu>
#include <functional>
#include <memory>
#include <vector>

#include "app/core/catalog/command_catalog.h"
#include "app/core/runtime/task.h"
#include "app/core/signals/signal.h"

namespace korvix_app::store {
class AppStore;
}
namespace korvix_app::catalog {
struct MenuKeyEquivalent;
}
namespace korvix_ui::updates {
class UpdateService;
}

namespace korvix_ui::menus {

class AppCommands {
public:
    // `present` opens the settings window (the onboarding window before the
    // user is onboarded); `presentAbout` the about panel.
    AppCommands(korvix_app::store::AppStore& store, updates::UpdateService& updater, std::function<void()> present,
                std::function<void()> presentAbout);
    ~AppCommands();
    AppCommands(const AppCommands&) = delete;
    AppCommands& operator=(const AppCommands&) = delete;

    QMenu& application() { return application_; }
    QMenu& edit() { return edit_; }
    QMenu& view() { return view_; }
    QMenu& navigate() { return navigate_; }
    QMenu& window() { return window_; }
    QMenu& help() { return help_; }
    // In menu-bar order.
    std::vector<QMenu*> menus() { return {&application_, &edit_, &view_, &navigate_, &window_, &help_}; }

    // Reads titles, enabled and checked states from the store again.
    void refresh();
    // After every refresh.
    korvix_app::signals::Signal<> refreshed;
    // The tutorial's item: management on first, then the tutorial on a strip,
    // else the settings window.
    korvix_app::runtime::Task<void> startTutorial();

    // The chord shown beside a menu item; an empty sequence for none.
    static QKeySequence keySequence(const korvix_app::catalog::MenuKeyEquivalent& equivalent);

private:
    struct CommandItem {
        QAction* action;
        korvix_app::catalog::AppCommand command;
    };
    struct FamilyMenu {
        QMenu* menu;
        korvix_app::catalog::CommandSection section;
        std::size_t index;  // among the section's families
    };
    void addEntries(QMenu& menu, korvix_app::catalog::CommandSection section);
    void addFamilies(QMenu& menu, korvix_app::catalog::CommandSection section);
    QAction* addCommand(QMenu& menu, const korvix_app::catalog::AppCommand& command);
    void buildHelp();
    static korvix_app::runtime::Task<void> tutorialOrSettings(std::shared_ptr<korvix_app::store::AppStore> store,
                                                              std::function<void()> present);

    std::shared_ptr<korvix_app::store::AppStore> store_;
    updates::UpdateService& updater_;
    std::function<void()> present_;
    std::function<void()> presentAbout_;
    QMenu application_;
    QMenu edit_;
    QMenu view_;
    QMenu navigate_;
    QMenu window_;
    QMenu help_;
    QAction* about_ = nullptr;
    QAction* checkForUpdates_ = nullptr;
    QAction* settings_ = nullptr;
    QAction* undo_ = nullptr;
    QAction* overview_ = nullptr;
    QAction* minimap_ = nullptr;
    std::vector<QAction*> layouts_;
    QAction* pause_ = nullptr;
    struct FixedTitle {
        QAction* action;
        std::string key;
    };
    std::vector<FixedTitle> fixedTitles_;
    std::vector<CommandItem> commands_;
    std::vector<FamilyMenu> families_;
    korvix_app::signals::Connection storeChanged_;
    korvix_app::signals::Connection engineChanged_;
};

}  // namespace korvix_ui::menus
