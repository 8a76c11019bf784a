#pragma once
// One client's own user interface on the simulated desktop, recorded so tests
// can look at it and the snapshot can draw it: status items, menus, overlay
// windows, pasteboard, alerts and tools.

#include "engine/platform/macos/ui_port.h"

namespace korvix::sim {

namespace macos = korvix_engine::platform::macos;
class SimClient;

class SimUi final : public macos::UiPort {
public:
    explicit SimUi(SimClient& client) : client_(client) {}

    macos::StatusItemRef status_item_create(double length) override;
    double status_bar_thickness() override;
    void status_item_set_visible(macos::StatusItemRef item, bool visible) override;
    bool status_item_has_button(macos::StatusItemRef item) override;
    void status_item_set_image(macos::StatusItemRef item,
                               const std::optional<macos::LabelImage>& image) override;
    void status_item_set_image_position(macos::StatusItemRef item, int position) override;
    void status_item_set_tool_tip(macos::StatusItemRef item, std::string_view tip) override;
    void status_item_set_length(macos::StatusItemRef item, double length) override;
    void status_item_set_menu(macos::StatusItemRef item, macos::MenuRef menu) override;
    std::optional<double> status_item_backing_scale(macos::StatusItemRef item) override;
    macos::MenuRef menu_create() override;
    void menu_set_autoenables_items(macos::MenuRef menu, bool autoenables) override;
    void menu_remove_all_items(macos::MenuRef menu) override;
    macos::MenuItemRef menu_add_item(macos::MenuRef menu, const macos::MenuItemSpec& spec) override;
    void menu_item_set_enabled(macos::MenuItemRef item, bool enabled) override;
    void menu_item_set_state(macos::MenuItemRef item, int state) override;
    std::optional<macos::Size> system_symbol_size(std::string_view name) override;
    macos::Size measure_text(std::string_view text, const macos::Font& font) override;
    macos::OverlayWindowRef window_create(macos::Rect content_rect, std::uint64_t style_mask,
                                          int backing, bool defer) override;
    void window_set_opaque(macos::OverlayWindowRef window, bool opaque) override;
    void window_set_background_color(macos::OverlayWindowRef window, macos::Rgba color) override;
    void window_set_ignores_mouse_events(macos::OverlayWindowRef window, bool ignores) override;
    void window_set_has_shadow(macos::OverlayWindowRef window, bool shadow) override;
    void window_set_level(macos::OverlayWindowRef window, int level) override;
    void window_set_collection_behavior(macos::OverlayWindowRef window,
                                        std::uint64_t behavior) override;
    void window_set_content_view(macos::OverlayWindowRef window,
                                 const macos::ViewSpec& view) override;
    void window_set_frame(macos::OverlayWindowRef window, macos::Rect frame, bool display) override;
    void window_order_front(macos::OverlayWindowRef window) override;
    void window_order_out(macos::OverlayWindowRef window) override;
    void window_release(macos::OverlayWindowRef window) override;
    void pasteboard_clear_contents() override;
    bool pasteboard_set_string(std::string_view text, std::string_view type) override;
    long run_modal_alert(const macos::AlertSpec& alert) override;
    void activate_application(bool ignoring_other_apps) override;
    macos::ToolResult spawn_tool(std::string_view path, const std::vector<std::string>& arguments,
                                 bool wait) override;
    // The path of the program that asks: the client's own, wherever the desktop runs.
    std::optional<std::string> executable_path() override;

    // The desktop's half of menu_add_item: `spec` without its callback, which the
    // client keeps with its target and passes as a token (over the wire, too).
    macos::MenuItemRef menu_add_item_with_token(macos::MenuRef menu,
                                                const macos::MenuItemSpec& spec,
                                                std::uint64_t callback);

private:
    SimClient& client_;
};

// The path of this program (/proc/self/exe); none when it cannot be read.
std::optional<std::string> this_program_path();

}  // namespace korvix::sim
