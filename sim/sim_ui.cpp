// The clients' own user interface, recorded so tests can look at it and the
// snapshot can draw it: status items, menus, overlay windows, pasteboard, alerts, tools.

#include <algorithm>
#include <cmath>

#include "sim/sim_desktop_impl.h"

namespace korvix::sim {

namespace {

// System symbols the simulated system knows; any other name has no image.
constexpr std::string_view known_symbols[] = {
    "fish.fill",    "fish",      "square.grid.2x2", "rectangle.split.3x1",
    "macwindow",    "star.fill", "circle.fill",     "rectangle.3.group",
    "sidebar.left", "display",   "gearshape",       "hand.raised.fill",
};

std::size_t code_points(std::string_view text) {
    std::size_t n = 0;
    for (unsigned char ch : text) n += (ch & 0xC0) != 0x80;
    return n;
}

}  // namespace

macos::StatusItemRef SimDesktop::ui_status_item_create(ClientId c, double length) {
    std::lock_guard lock(mutex_);
    SimStatusItem item;
    item.ref = {impl_->new_ref()};
    item.owner = c;
    item.length = length;
    impl_->status_items[item.ref.id] = item;
    return item.ref;
}

double SimDesktop::ui_status_bar_thickness(ClientId) {
    return 22;
}

#define KORVIX_SIM_STATUS_ITEM(ref)                  \
    std::lock_guard lock(mutex_);                    \
    auto found = impl_->status_items.find((ref).id); \
    if (found == impl_->status_items.end()) return;  \
    SimStatusItem& status_item = found->second

void SimDesktop::ui_status_item_set_visible(ClientId, macos::StatusItemRef item, bool visible) {
    KORVIX_SIM_STATUS_ITEM(item);
    status_item.visible = visible;
}

bool SimDesktop::ui_status_item_has_button(ClientId, macos::StatusItemRef item) {
    std::lock_guard lock(mutex_);
    if (impl_->failure("NSStatusItem.button")) return false;
    return impl_->status_items.count(item.id) > 0;
}

void SimDesktop::ui_status_item_set_image(ClientId, macos::StatusItemRef item,
                                          const std::optional<macos::LabelImage>& image) {
    KORVIX_SIM_STATUS_ITEM(item);
    status_item.image = image;
}

void SimDesktop::ui_status_item_set_image_position(ClientId, macos::StatusItemRef item,
                                                   int position) {
    KORVIX_SIM_STATUS_ITEM(item);
    status_item.image_position = position;
}

void SimDesktop::ui_status_item_set_tool_tip(ClientId, macos::StatusItemRef item,
                                             std::string_view tip) {
    KORVIX_SIM_STATUS_ITEM(item);
    status_item.tool_tip = std::string(tip);
}

void SimDesktop::ui_status_item_set_length(ClientId, macos::StatusItemRef item, double length) {
    KORVIX_SIM_STATUS_ITEM(item);
    status_item.length = length;
}

void SimDesktop::ui_status_item_set_menu(ClientId, macos::StatusItemRef item, macos::MenuRef menu) {
    KORVIX_SIM_STATUS_ITEM(item);
    status_item.menu = menu;
}

#undef KORVIX_SIM_STATUS_ITEM

std::optional<double> SimDesktop::ui_status_item_backing_scale(ClientId,
                                                               macos::StatusItemRef item) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    if (!s.status_items.count(item.id) || s.failure("NSStatusItem.backingScaleFactor"))
        return std::nullopt;
    return s.displays.at(s.main_display).scale;
}

macos::MenuRef SimDesktop::ui_menu_create(ClientId c) {
    std::lock_guard lock(mutex_);
    SimMenu menu;
    menu.ref = {impl_->new_ref()};
    menu.owner = c;
    impl_->menus[menu.ref.id] = menu;
    return menu.ref;
}

void SimDesktop::ui_menu_set_autoenables_items(ClientId, macos::MenuRef menu, bool autoenables) {
    std::lock_guard lock(mutex_);
    auto it = impl_->menus.find(menu.id);
    if (it != impl_->menus.end()) it->second.autoenables_items = autoenables;
}

void SimDesktop::ui_menu_remove_all_items(ClientId, macos::MenuRef menu) {
    std::lock_guard lock(mutex_);
    auto it = impl_->menus.find(menu.id);
    if (it == impl_->menus.end()) return;
    for (macos::MenuItemRef item : it->second.items) impl_->menu_items.erase(item.id);
    it->second.items.clear();
}

macos::MenuItemRef SimDesktop::ui_menu_add_item(ClientId, macos::MenuRef menu,
                                                const macos::MenuItemSpec& spec,
                                                std::uint64_t callback) {
    std::lock_guard lock(mutex_);
    auto it = impl_->menus.find(menu.id);
    if (it == impl_->menus.end()) return {};
    SimMenuItem item;
    item.ref = {impl_->new_ref()};
    item.menu = menu;
    item.title = spec.title;
    item.action = spec.action;
    item.key_equivalent = spec.key_equivalent;
    item.tag = spec.tag;
    item.separator = spec.separator;
    item.callback = callback;
    impl_->menu_items[item.ref.id] = item;
    it->second.items.push_back(item.ref);
    return item.ref;
}

void SimDesktop::ui_menu_item_set_enabled(ClientId, macos::MenuItemRef item, bool enabled) {
    std::lock_guard lock(mutex_);
    auto it = impl_->menu_items.find(item.id);
    if (it != impl_->menu_items.end()) it->second.enabled = enabled;
}

void SimDesktop::ui_menu_item_set_state(ClientId, macos::MenuItemRef item, int state) {
    std::lock_guard lock(mutex_);
    auto it = impl_->menu_items.find(item.id);
    if (it != impl_->menu_items.end()) it->second.state = state;
}

std::optional<macos::Size> SimDesktop::ui_system_symbol_size(ClientId, std::string_view name) {
    for (std::string_view known : known_symbols)
        if (known == name) return macos::Size{17, 14};
    return std::nullopt;
}

macos::Size SimDesktop::ui_measure_text(ClientId, std::string_view text, const macos::Font& font) {
    // A fixed advance per character keeps measurements the same on every machine.
    double advance = font.size * (font.bold ? 0.64 : 0.6);
    return {std::ceil(double(code_points(text)) * advance), std::ceil(font.size * 1.2)};
}

macos::OverlayWindowRef SimDesktop::ui_window_create(ClientId c, macos::Rect content_rect,
                                                     std::uint64_t, int, bool) {
    std::lock_guard lock(mutex_);
    SimOverlay overlay;
    overlay.ref = {impl_->new_ref()};
    overlay.window_id = impl_->next_window++;
    overlay.owner = c;
    overlay.frame = content_rect;
    impl_->overlays[overlay.ref.id] = overlay;
    return overlay.ref;
}

#define KORVIX_SIM_OVERLAY(ref)                  \
    std::lock_guard lock(mutex_);                \
    auto found = impl_->overlays.find((ref).id); \
    if (found == impl_->overlays.end()) return;  \
    SimOverlay& overlay = found->second

void SimDesktop::ui_window_set_opaque(ClientId, macos::OverlayWindowRef window, bool opaque) {
    KORVIX_SIM_OVERLAY(window);
    overlay.opaque = opaque;
}

void SimDesktop::ui_window_set_background_color(ClientId, macos::OverlayWindowRef window,
                                                macos::Rgba) {
    KORVIX_SIM_OVERLAY(window);
    (void)overlay;
}

void SimDesktop::ui_window_set_ignores_mouse_events(ClientId, macos::OverlayWindowRef window,
                                                    bool ignores) {
    KORVIX_SIM_OVERLAY(window);
    overlay.ignores_mouse = ignores;
}

void SimDesktop::ui_window_set_has_shadow(ClientId, macos::OverlayWindowRef window, bool shadow) {
    KORVIX_SIM_OVERLAY(window);
    overlay.has_shadow = shadow;
}

void SimDesktop::ui_window_set_level(ClientId, macos::OverlayWindowRef window, int level) {
    KORVIX_SIM_OVERLAY(window);
    overlay.level = level;
}

void SimDesktop::ui_window_set_collection_behavior(ClientId, macos::OverlayWindowRef window,
                                                   std::uint64_t behavior) {
    KORVIX_SIM_OVERLAY(window);
    overlay.collection_behavior = behavior;
}

void SimDesktop::ui_window_set_content_view(ClientId, macos::OverlayWindowRef window,
                                            const macos::ViewSpec& view) {
    KORVIX_SIM_OVERLAY(window);
    overlay.view = view;
    ++overlay.views_made;
}

void SimDesktop::ui_window_set_frame(ClientId, macos::OverlayWindowRef window, macos::Rect frame,
                                     bool) {
    KORVIX_SIM_OVERLAY(window);
    overlay.frame = frame;
    ++overlay.frame_sets;
}

void SimDesktop::ui_window_order_front(ClientId, macos::OverlayWindowRef window) {
    KORVIX_SIM_OVERLAY(window);
    overlay.ordered_in = true;
}

void SimDesktop::ui_window_order_out(ClientId, macos::OverlayWindowRef window) {
    KORVIX_SIM_OVERLAY(window);
    overlay.ordered_in = false;
}

#undef KORVIX_SIM_OVERLAY

void SimDesktop::ui_window_release(ClientId c, macos::OverlayWindowRef window) {
    std::lock_guard lock(mutex_);
    auto it = impl_->overlays.find(window.id);
    if (it != impl_->overlays.end() && it->second.owner == c) impl_->overlays.erase(it);
}

void SimDesktop::ui_pasteboard_clear_contents(ClientId) {
    std::lock_guard lock(mutex_);
    impl_->pasteboard.reset();
}

bool SimDesktop::ui_pasteboard_set_string(ClientId, std::string_view text, std::string_view) {
    std::lock_guard lock(mutex_);
    if (impl_->failure("NSPasteboard.setString")) return false;
    impl_->pasteboard = std::string(text);
    return true;
}

long SimDesktop::ui_run_modal_alert(ClientId, const macos::AlertSpec& alert) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    s.alerts.push_back(alert);
    if (s.alert_answers.empty()) return macos::alert_first_button + 2;  // "not now"
    long answer = s.alert_answers.front();
    s.alert_answers.pop_front();
    return answer;
}

void SimDesktop::ui_activate_application(ClientId, bool) {}

macos::ToolResult SimDesktop::ui_spawn_tool(ClientId, std::string_view path,
                                            const std::vector<std::string>& arguments, bool wait) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    s.tool_runs.push_back({std::string(path), arguments, wait});
    macos::ToolResult result = s.tool_result;
    if (!wait) {
        result.exit_status = 0;
        result.standard_error.clear();
    }
    return result;
}

}  // namespace korvix::sim
