#pragma once
// The rows of the menu-bar panel, computed afresh from the store on every
// redraw, arrow key and activation: profiles, the pause, undo and overview
// actions, the strip's windows, the command search and the More group. Rows
// act through the store; their closures hold the panel's state and the store
// (weakly), never the panel itself, so a row may outlive the panel that made it.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/menu_panel/menu_popover_item.h"
#include "app/core/menu_panel/panel_keyboard.h"
#include "app/core/settings/layout_profile.h"

namespace korvix_app::store {
class AppStore;
}

namespace korvix_app::menu_panel {

// What the update service offers now.
struct UpdateAvailability {
    bool configured = false;  // the bundle carries a feed and a key
    bool canCheck = false;
};

class MenuPopover {
public:
    using Item = MenuPopoverItem;

    struct Services {
        // None: no update service (not configured).
        std::function<UpdateAvailability()> updates;
        std::function<void()> checkForUpdates;
        // Closes the panel when it is open; nothing otherwise.
        std::function<void()> dismiss;
    };

    MenuPopover(std::shared_ptr<store::AppStore> store, Services services);

    PanelState& state() { return *state_; }
    const PanelState& state() const { return *state_; }
    store::AppStore& store() const { return *store_; }
    const Services& services() const { return services_; }

    // One list per group, in display order.
    MenuPopoverGroups groups() const;
    // Previous and next window, and the strip's windows (only while running).
    std::vector<Item> navigation() const;
    // "All Commands", and while it is open the commands matching the search.
    std::vector<Item> commandRows() const;

    // The first stored profile whose configuration is the current one.
    std::optional<settings::LayoutProfile> profileInUse() const;
    // The undo hot key's caps; the row's own ⌥⌘Z when the hot key failed or does not parse.
    std::vector<std::string> undoKeys() const;
    // The caps of the chord that focuses the next (or previous) window; none
    // outside the strip layout or without a chord.
    std::optional<std::vector<std::string>> directionKeys(bool next) const;

    // The keyboard on the current rows.
    void move(HighlightMove move);
    bool activate(const std::optional<std::string>& id) const;
    bool activateHighlighted() const { return activate(state_->highlighted); }

    // Tooltip format of rows with a chord.
    static constexpr std::string_view shortcutHelpFormat = "%@ (shortcut %@)";

private:
    std::vector<Item> profileRows() const;
    std::vector<Item> actionRows() const;
    std::vector<Item> moreRows() const;
    std::optional<std::vector<std::string>> hotkeyCaps(std::string_view id, const std::string& chord) const;

    std::shared_ptr<store::AppStore> store_;
    Services services_;
    std::shared_ptr<PanelState> state_ = std::make_shared<PanelState>();
};

}  // namespace korvix_app::menu_panel
