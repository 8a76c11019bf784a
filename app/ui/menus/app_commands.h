#pragma once
// The application's own menu items, as Qt actions over the store: undo in the
// Edit menu, the View menu (strip overview, the minimap toggle, the layout
// modes for the display in use) and Pause or Turn On in the Window menu.
// Their titles, enabled and checked states follow the store and its engine
// model; text passes through the localizer.

#include <QMenu>
#include <memory>

#include "app/core/signals/signal.h"

namespace korvix_app::store {
class AppStore;
}
namespace korvix_app::runtime {
class Executor;
}

namespace korvix_ui::menus {

class AppCommands {
public:
    AppCommands(korvix_app::store::AppStore& store, korvix_app::runtime::Executor& main);
    ~AppCommands();
    AppCommands(const AppCommands&) = delete;
    AppCommands& operator=(const AppCommands&) = delete;

    QMenu& edit() { return edit_; }
    QMenu& view() { return view_; }
    QMenu& window() { return window_; }

    // Reads titles, enabled and checked states from the store again.
    void refresh();

private:
    std::shared_ptr<korvix_app::store::AppStore> store_;
    korvix_app::runtime::Executor& main_;
    QMenu edit_;
    QMenu view_;
    QMenu window_;
    QAction* undo_ = nullptr;
    QAction* overview_ = nullptr;
    QAction* minimap_ = nullptr;
    QAction* pause_ = nullptr;
    korvix_app::signals::Connection storeChanged_;
    korvix_app::signals::Connection engineChanged_;
};

}  // namespace korvix_ui::menus
