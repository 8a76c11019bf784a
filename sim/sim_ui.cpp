/*
 * Plays the part of AppKit for one client by turning its calls into records in the shared world.
 * Creating a status item, menu or overlay stores a record under a new reference, and later calls
 * find the record by that reference; setters given an unknown one do nothing. Alerts and tools are
 * not really shown or run: the request is logged and answered from values prepared in the world.
 * Failure switches let some of the calls report an error instead.
 */
#include "sim/sim_ui.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "sim/sim_client.h"
#include "sim/sim_desktop_impl.h"

namespace korvix::sim {

namespace {

// System symbols the simulated system knows; any other name has no image.
constexpr std::string_view known_symbols[] = {
    "fish.fill",    "fish",      "square.grid.2x2", "rectangle.split.3x1",
    "macwindow",    "star.fill", "circle.fill",     "rectangle.3.group",
    "sidebar.left", "display",   "gearshape",       "hand.raised.fill",
};

// Counts the bytes that do not continue a UTF-8 character, that is, those not of the form
// 10xxxxxx. An "é" is the two bytes C3 A9 and counts as one.
std::size_t code_points(std::string_view text) {
    std::size_t n = 0;
    for (unsigned char ch : text) n += (ch & 0xC0) != 0x80;
    return n;
}

}  // namespace

macos::StatusItemRef SimUi::status_item_create(double length) {
    auto s = client_.world();
    SimStatusItem item;
    // The reference is taken first because it is both part of the record and its key in the map.
    item.ref = {s->new_ref()};
    item.owner = client_.id();
    item.length = length;
    s->status_items[item.ref.id] = item;
    return item.ref;
}

double SimUi::status_bar_thickness() { return 22; }

// Looks up the item and leaves the enclosing function when it is unknown, so it fits only
// functions that return void. It declares s, found and status_item in the caller's scope: s has to
// stay alive there while the reference is in use, and the macro can be used once per scope.
#define KORVIX_SIM_STATUS_ITEM(ref)              \
    auto s = client_.world();                    \
    auto found = s->status_items.find((ref).id); \
    if (found == s->status_items.end()) return;  \
    SimStatusItem& status_item = found->second

void SimUi::status_item_set_visible(macos::StatusItemRef item, bool visible) {
    KORVIX_SIM_STATUS_ITEM(item);
    status_item.visible = visible;
}

bool SimUi::status_item_has_button(macos::StatusItemRef item) {
    auto s = client_.world();
    // A failing button and an unknown item both answer false.
    if (s->failure("NSStatusItem.button")) return false;
    return s->status_items.count(item.id) > 0;
}

void SimUi::status_item_set_image(macos::StatusItemRef item,
                                  const std::optional<macos::LabelImage>& image) {
    KORVIX_SIM_STATUS_ITEM(item);
    status_item.image = image;
}

void SimUi::status_item_set_image_position(macos::StatusItemRef item, int position) {
    KORVIX_SIM_STATUS_ITEM(item);
    status_item.image_position = position;
}

void SimUi::status_item_set_tool_tip(macos::StatusItemRef item, std::string_view tip) {
    KORVIX_SIM_STATUS_ITEM(item);
    status_item.tool_tip = std::string(tip);
}

void SimUi::status_item_set_length(macos::StatusItemRef item, double length) {
    KORVIX_SIM_STATUS_ITEM(item);
    status_item.length = length;
}

void SimUi::status_item_set_menu(macos::StatusItemRef item, macos::MenuRef menu) {
    KORVIX_SIM_STATUS_ITEM(item);
    status_item.menu = menu;
}

#undef KORVIX_SIM_STATUS_ITEM

std::optional<double> SimUi::status_item_backing_scale(macos::StatusItemRef item) {
    auto s = client_.world();
    // The item is looked up first, so an unknown one never reaches the failure switch. The scale
    // is that of the main display, whichever displays are attached.
    if (!s->status_items.count(item.id) || s->failure("NSStatusItem.backingScaleFactor"))
        return std::nullopt;
    return s->displays.at(s->main_display).scale;
}

macos::MenuRef SimUi::menu_create() {
    auto s = client_.world();
    SimMenu menu;
    menu.ref = {s->new_ref()};
    menu.owner = client_.id();
    s->menus[menu.ref.id] = menu;
    return menu.ref;
}

void SimUi::menu_set_autoenables_items(macos::MenuRef menu, bool autoenables) {
    auto s = client_.world();
    auto it = s->menus.find(menu.id);
    if (it != s->menus.end()) it->second.autoenables_items = autoenables;
}

void SimUi::menu_remove_all_items(macos::MenuRef menu) {
    auto s = client_.world();
    auto it = s->menus.find(menu.id);
    if (it == s->menus.end()) return;
    // A menu holds only references, and the items themselves live in a map of their own. Clearing
    // the list alone would leave their records behind in the world.
    for (macos::MenuItemRef item : it->second.items) s->menu_items.erase(item.id);
    it->second.items.clear();
}

macos::MenuItemRef SimUi::menu_add_item(macos::MenuRef menu, const macos::MenuItemSpec& spec) {
    // The callback and its target are swapped for a token from the client's own table, since the
    // world stores only numbers. An item without a callback, such as a separator, gets 0.
    std::uint64_t token =
        spec.callback ? client_.side().callbacks().add(spec.callback, spec.target) : 0;
    return menu_add_item_with_token(menu, spec, token);
}

macos::MenuItemRef SimUi::menu_add_item_with_token(macos::MenuRef menu,
                                                   const macos::MenuItemSpec& spec,
                                                   std::uint64_t callback) {
    auto s = client_.world();
    auto it = s->menus.find(menu.id);
    // An unknown menu gives an empty reference, and no item is made.
    if (it == s->menus.end()) return {};
    SimMenuItem item;
    item.ref = {s->new_ref()};
    item.menu = menu;
    item.title = spec.title;
    item.action = spec.action;
    item.key_equivalent = spec.key_equivalent;
    item.tag = spec.tag;
    item.separator = spec.separator;
    item.callback = callback;
    s->menu_items[item.ref.id] = item;
    // The record goes into the item map and its reference to the end of the menu, so items keep
    // the order in which they were added. Both are needed, as menu_remove_all_items finds the
    // records through this list.
    it->second.items.push_back(item.ref);
    return item.ref;
}

void SimUi::menu_item_set_enabled(macos::MenuItemRef item, bool enabled) {
    auto s = client_.world();
    auto it = s->menu_items.find(item.id);
    if (it != s->menu_items.end()) it->second.enabled = enabled;
}

void SimUi::menu_item_set_state(macos::MenuItemRef item, int state) {
    auto s = client_.world();
    auto it = s->menu_items.find(item.id);
    if (it != s->menu_items.end()) it->second.state = state;
}

std::optional<macos::Size> SimUi::system_symbol_size(std::string_view name) {
    // All known symbols share one size. The names must match exactly, including letter case.
    for (std::string_view known : known_symbols)
        if (known == name) return macos::Size{17, 14};
    return std::nullopt;
}

macos::Size SimUi::measure_text(std::string_view text, const macos::Font& font) {
    // A fixed advance per character keeps measurements the same on every machine.
    double advance = font.size * (font.bold ? 0.64 : 0.6);
    // Both sides are rounded up to whole points. Four characters in bold at size 13 are 4 × 8.32 =
    // 33.28 wide, which gives 34, and 15.6 high, which gives 16.
    return {std::ceil(double(code_points(text)) * advance), std::ceil(font.size * 1.2)};
}

macos::OverlayWindowRef SimUi::window_create(macos::Rect content_rect, std::uint64_t, int, bool) {
    auto s = client_.world();
    SimOverlay overlay;
    overlay.ref = {s->new_ref()};
    // An overlay has two numbers: the reference that this port's calls use, and a window number
    // drawn from the world's counter.
    overlay.window_id = s->next_window++;
    overlay.owner = client_.id();
    // The content rect is taken as the frame, and the remaining arguments have no effect. The
    // overlay starts ordered out until window_order_front.
    overlay.frame = content_rect;
    s->overlays[overlay.ref.id] = overlay;
    return overlay.ref;
}

// The counterpart of the status item macro for overlays, with the same limits: void functions
// only, and once per scope.
#define KORVIX_SIM_OVERLAY(ref)              \
    auto s = client_.world();                \
    auto found = s->overlays.find((ref).id); \
    if (found == s->overlays.end()) return;  \
    SimOverlay& overlay = found->second

void SimUi::window_set_opaque(macos::OverlayWindowRef window, bool opaque) {
    KORVIX_SIM_OVERLAY(window);
    overlay.opaque = opaque;
}

void SimUi::window_set_background_color(macos::OverlayWindowRef window, macos::Rgba) {
    // The color is not kept. The cast below only quiets the warning about an unused variable.
    KORVIX_SIM_OVERLAY(window);
    (void)overlay;
}

void SimUi::window_set_ignores_mouse_events(macos::OverlayWindowRef window, bool ignores) {
    KORVIX_SIM_OVERLAY(window);
    overlay.ignores_mouse = ignores;
}

void SimUi::window_set_has_shadow(macos::OverlayWindowRef window, bool shadow) {
    KORVIX_SIM_OVERLAY(window);
    overlay.has_shadow = shadow;
}

void SimUi::window_set_level(macos::OverlayWindowRef window, int level) {
    KORVIX_SIM_OVERLAY(window);
    overlay.level = level;
}

void SimUi::window_set_collection_behavior(macos::OverlayWindowRef window, std::uint64_t behavior) {
    KORVIX_SIM_OVERLAY(window);
    overlay.collection_behavior = behavior;
}

void SimUi::window_set_content_view(macos::OverlayWindowRef window, const macos::ViewSpec& view) {
    KORVIX_SIM_OVERLAY(window);
    overlay.view = view;
    // Counts each call, even when the new view equals the old one, so a test can tell a rebuilt
    // view from one left alone. The frame counter in window_set_frame works the same way.
    ++overlay.views_made;
}

void SimUi::window_set_frame(macos::OverlayWindowRef window, macos::Rect frame, bool) {
    KORVIX_SIM_OVERLAY(window);
    overlay.frame = frame;
    ++overlay.frame_sets;
}

void SimUi::window_order_front(macos::OverlayWindowRef window) {
    KORVIX_SIM_OVERLAY(window);
    overlay.ordered_in = true;
}

void SimUi::window_order_out(macos::OverlayWindowRef window) {
    KORVIX_SIM_OVERLAY(window);
    // The record and its settings stay, so the overlay can be ordered front again. Only
    // window_release removes it.
    overlay.ordered_in = false;
}

#undef KORVIX_SIM_OVERLAY

void SimUi::window_release(macos::OverlayWindowRef window) {
    auto s = client_.world();
    auto it = s->overlays.find(window.id);
    // Only the owner can release an overlay; from another client the call does nothing. The
    // setters above make no such check.
    if (it != s->overlays.end() && it->second.owner == client_.id()) s->overlays.erase(it);
}

void SimUi::pasteboard_clear_contents() {
    auto s = client_.world();
    // This leaves no value at all, which differs from holding an empty string.
    s->pasteboard.reset();
}

bool SimUi::pasteboard_set_string(std::string_view text, std::string_view) {
    auto s = client_.world();
    // When the switch is armed the earlier contents stay in place.
    if (s->failure("NSPasteboard.setString")) return false;
    s->pasteboard = std::string(text);
    return true;
}

long SimUi::run_modal_alert(const macos::AlertSpec& alert) {
    auto s = client_.world();
    s->alerts.push_back(alert);
    // With no prepared answer the alert returns the third button's code, as the first button's
    // plus 2. Prepared answers are used up one per alert, oldest first.
    if (s->alert_answers.empty()) return macos::alert_first_button + 2;  // "not now"
    long answer = s->alert_answers.front();
    s->alert_answers.pop_front();
    return answer;
}

void SimUi::activate_application(bool) {}

macos::ToolResult SimUi::spawn_tool(std::string_view path,
                                    const std::vector<std::string>& arguments, bool wait) {
    auto s = client_.world();
    s->tool_runs.push_back({std::string(path), arguments, wait});
    macos::ToolResult result = s->tool_result;
    // A caller that does not wait cannot know how the tool ended, so it sees status 0 and no error
    // text. With a prepared status of 3, only a waiting caller gets the 3.
    if (!wait) {
        result.exit_status = 0;
        result.standard_error.clear();
    }
    return result;
}

std::optional<std::string> SimUi::executable_path() { return this_program_path(); }

// Follows the link that Linux keeps to the running program, and gives none where it cannot be
// read. readlink adds no terminating zero, so the string is built from the returned length.
std::optional<std::string> this_program_path() {
    char buffer[4096];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return std::nullopt;
    return std::string(buffer, std::size_t(n));
}

}  // namespace korvix::sim
