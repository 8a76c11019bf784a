#pragma once
// The application's status item in the menu bar: the status glyph for the
// engine's state, dimmed to 40 % while the application quits, read aloud as
// the product name and the store's short status, and a click that opens the
// menu.

#include <functional>
#include <string>

#include "app/core/ports/status_item_port.h"
#include "app/core/signals/signal.h"

namespace korvix_app::store {
class AppStore;
}

namespace korvix_ui::menu_bar {

class StatusItemController {
public:
    StatusItemController(korvix_app::ports::StatusItemPort& port, korvix_app::store::AppStore& store,
                         std::function<void()> clicked);
    ~StatusItemController();
    StatusItemController(const StatusItemController&) = delete;
    StatusItemController& operator=(const StatusItemController&) = delete;

    // Draws the item again from the store; called on every change it announces.
    void refresh();
    korvix_app::ports::StatusItemRef item() const { return item_; }

private:
    static void onClick(void* target);

    korvix_app::ports::StatusItemPort& port_;
    korvix_app::store::AppStore& store_;
    std::function<void()> clicked_;
    korvix_app::ports::StatusItemRef item_;
    std::string shownKey_;
    korvix_app::signals::Connection storeChanged_;
    korvix_app::signals::Connection engineChanged_;
};

}  // namespace korvix_ui::menu_bar
