#pragma once
// The engine's status item: a label drawn from the configuration (a descriptor
// symbol or text, and an indicator of the active display's virtual workspaces)
// and a menu of window commands, which reach the model as Command events.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/option_handle.h"
#include "engine/platform/event_channel.h"
#include "engine/platform/macos/ports.h"

namespace korvix_engine::platform {

// The run-time target of the menu's actions; it owns an event sender.
class OndrikMenuActionTarget {
public:
    OndrikMenuActionTarget(EventSender sender, macos::Ports& ports);

    // The item's action, by selector name ("setWidth:", "centerWindow:", ...).
    void perform(std::string_view selector, std::int64_t tag);
    static void on_menu_action(void* target, std::string_view selector, std::int64_t tag);

private:
    void send(types::Command command);

    std::optional<EventSender> sender_;
    macos::Ports& ports_;
};

// What refresh is told about the model.
struct MenuBarState {
    std::uint32_t active_index = 0;
    std::vector<std::uint32_t> indices;  // sorted, without duplicates
    bool has_focus = false;
    bool focused_managed = false;
    double focused_width_fraction = 0;
};

class MenuBar {
public:
    // The item is visible only when "KORVIX_STATE_PATH" is not in the environment.
    MenuBar(EventSender sender, macos::Ports& ports);
    MenuBar(const MenuBar&) = delete;
    MenuBar& operator=(const MenuBar&) = delete;
    // Empties the menu, whose items point at the target that goes with this
    // object, and hides the item.
    ~MenuBar();

    void refresh(const config::Config& config, const MenuBarState& state);

    // The image refresh would draw now; none for an empty label.
    std::optional<macos::LabelImage> draw_label(const config::InnerConfig& config,
                                                const MenuBarState& state);

private:
    struct DrawnLabel {
        std::vector<std::uint32_t> indices;
        bool show = false;
        std::uint32_t active = 0;
        friend bool operator==(const DrawnLabel&, const DrawnLabel&) = default;
    };
    // What the menu's items were last set to: each set is a call to the window
    // server, and the focused window's state rarely changes from frame to frame.
    struct ShownItems {
        bool focused_managed = false;
        bool has_focus = false;
        std::vector<bool> widths_checked;  // in the order of width_items_
        friend bool operator==(const ShownItems&, const ShownItems&) = default;
    };

    void rebuild_menu(const std::vector<std::int32_t>& percentages);
    macos::MenuItemRef add_item(std::string title, std::string_view action, std::int64_t tag = 0);
    void add_separator();
    void refresh_label(const config::InnerConfig& config, const MenuBarState& state);
    double backing_scale();

    std::vector<std::pair<std::int32_t, macos::MenuItemRef>> width_items_;
    std::vector<macos::MenuItemRef> focus_items_;
    std::optional<std::vector<std::int32_t>> built_presets_;
    std::optional<DrawnLabel> drawn_;
    std::optional<ShownItems> shown_items_;  // none: the items are as built
    macos::Ports& ports_;
    macos::StatusItemRef item_;
    macos::MenuRef menu_;
    OndrikMenuActionTarget target_;
    std::optional<macos::MenuItemRef> toggle_item_;
    std::optional<macos::MenuItemRef> copy_rule_item_;
};

}  // namespace korvix_engine::platform
