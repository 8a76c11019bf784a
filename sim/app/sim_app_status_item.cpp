/*
 * Keeps the application's menu bar items in the simulated world and works out where their buttons
 * stand. statusItemCreate hands out a reference that the other methods use to find the item; a
 * reference that matches nothing is ignored, or gives no frame. Actions are held as callback
 * tokens, with 0 for no action, and replacing or removing one also drops what is queued for the
 * old token.
 */
#include "sim/app/sim_app_ports.h"
#include "sim/app/status_item_layout.h"
#include "sim/sim_client.h"
#include "sim/sim_desktop_impl.h"

namespace korvix::sim {

app_ports::StatusItemRef SimAppStatusItem::statusItemCreate(double length) {
    auto s = client_.world();
    AppStatusItem item;
    item.ref = {s->new_ref()};
    item.owner = client_.id();
    item.length = length;
    s->app.status_items[item.ref.id] = item;
    return item.ref;
}

// Only the client that created the item can remove it. Queued actions are dropped before the
// erase, because the token is read from the entry.
void SimAppStatusItem::statusItemRemove(app_ports::StatusItemRef item) {
    auto s = client_.world();
    auto it = s->app.status_items.find(item.id);
    if (it == s->app.status_items.end() || it->second.owner != client_.id()) return;
    if (it->second.action) s->drop_queued(client_.id(), RemovedStatusItemAction{it->second.action});
    s->app.status_items.erase(it);
}

void SimAppStatusItem::setImage(app_ports::StatusItemRef item, const app_ports::StatusItemImage& image) {
    auto s = client_.world();
    if (auto it = s->app.status_items.find(item.id); it != s->app.status_items.end()) it->second.image = image;
}

// Alpha is held between 0 and 1, so 1.5 is stored as 1.
void SimAppStatusItem::setAlphaValue(app_ports::StatusItemRef item, double alpha) {
    auto s = client_.world();
    if (auto it = s->app.status_items.find(item.id); it != s->app.status_items.end())
        it->second.alpha = std::clamp(alpha, 0.0, 1.0);
}

void SimAppStatusItem::setAccessibilityLabel(app_ports::StatusItemRef item, std::string_view label) {
    auto s = client_.world();
    if (auto it = s->app.status_items.find(item.id); it != s->app.status_items.end())
        it->second.accessibility_label = std::string(label);
}

void SimAppStatusItem::setToolTip(app_ports::StatusItemRef item, std::string_view tip) {
    auto s = client_.world();
    if (auto it = s->app.status_items.find(item.id); it != s->app.status_items.end())
        it->second.tool_tip = std::string(tip);
}

// A null action becomes token 0, which clears the current one.
void SimAppStatusItem::setAction(app_ports::StatusItemRef item, app_ports::StatusItemAction action, void* target) {
    set_action_with_token(item, action ? client_.side().callbacks().add(action, target) : 0);
}

void SimAppStatusItem::set_action_with_token(app_ports::StatusItemRef item, std::uint64_t action) {
    auto s = client_.world();
    auto it = s->app.status_items.find(item.id);
    if (it == s->app.status_items.end()) return;
    // Setting the same token again keeps its queued actions; only a different token, or 0, drops
    // them.
    if (it->second.action && it->second.action != action)
        s->drop_queued(client_.id(), RemovedStatusItemAction{it->second.action});
    it->second.action = action;
}

std::optional<korvix_app::geometry::Rect> SimAppStatusItem::buttonFrame(app_ports::StatusItemRef item) {
    auto s = client_.world();
    // With the menu bar hidden or the desktop asleep, no button has a frame.
    if (s->menu_bar_hidden || s->asleep) return std::nullopt;
    const SimDisplay& main = s->displays.at(s->main_display);
    macos::Rect bar{main.bounds.origin, {main.bounds.size.width, main.menu_bar_height}};
    std::vector<AppStatusItem> items;
    // Items of all clients are gathered, since they share the one bar on the main display.
    for (const auto& [id, i] : s->app.status_items) items.push_back(i);
    auto places = app_status_item_slots(bar, items);
    std::size_t slot = 0;
    for (const AppStatusItem& i : items) {
        // Items without an image take no slot, so slot counts only those with one. For A, B
        // without an image, and C, the frame of C is places[1]. This relies on
        // app_status_item_slots giving places to the same items in the same order. An item without
        // an image ends with no frame.
        if (!i.image) continue;
        if (i.ref == item) {
            macos::Rect r = s->to_appkit(places[slot]);
            return korvix_app::geometry::Rect{r.origin.x, r.origin.y, r.size.width, r.size.height};
        }
        ++slot;
    }
    return std::nullopt;
}

}  // namespace korvix::sim
