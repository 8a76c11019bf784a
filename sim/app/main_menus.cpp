// The menu-bar application's menus in the menu bar (NSApp.mainMenu): the menu
// bar shows those of the active application when it has the regular policy
// (an accessory has none of its own). An item chosen there, by the driver's
// click on it or by its key equivalent, goes back to the application as a
// choice; a key equivalent goes first, before the key window hears the key.

#include <algorithm>

#include "base/utf8/utf8.h"
#include "engine/core/key_codes.h"
#include "sim/app/menu_keys.h"
#include "sim/app/sim_app_ports.h"
#include "sim/input_script.h"
#include "sim/sim_client.h"
#include "sim/sim_desktop_impl.h"

namespace korvix::sim {

namespace {

namespace modifier = app_ports::menu_modifier;
// Both an item's mask and an event's flags are cut down to these bits before they are compared.
// Without that, a bit such as caps lock in the event would keep an otherwise equal chord from
// matching.
constexpr std::uint64_t all_modifiers = modifier::shift | modifier::control | modifier::option | modifier::command;

// The keys a key equivalent names by a character of AppKit's own.
struct SpecialKey {
    char32_t character;
    std::uint8_t code;
};
// The table is searched by character, so two characters may share a code: 0x08 and 0x7F both give
// 51.
constexpr SpecialKey special_keys[] = {
    {0xF700, 126}, {0xF701, 125}, {0xF702, 123}, {0xF703, 124},  // up, down, left, right
    {0xF729, 115}, {0xF72B, 119}, {0xF72C, 116}, {0xF72D, 121},  // home, end, page up, page down
    {0xF728, 117},                                               // forward delete
    {0x08, 51},    {0x7F, 51},                                   // delete
    {0x1B, 53},    {0x0D, 36},    {0x03, 76},    {0x09, 48},     // escape, return, enter, tab
};

// The layout-dependent table is searched first, and the first entry with the code gives the name.
// A code in neither table yields nullopt, which chord_text prints as "?".
std::optional<std::string_view> key_name(std::uint8_t code) {
    for (auto table : {korvix_engine::config::layout_dependent_keys(), korvix_engine::config::layout_independent_keys()})
        for (const auto& key : table)
            if (key.code == code) return key.name;
    return std::nullopt;
}

// The item the titles name, each title one level further in; the message
// says which title found nothing and what was there instead.
korvix::Result<const app_ports::MenuItem*> find_item(const std::vector<app_ports::Menu>& menus,
                                                     const std::vector<std::string>& titles) {
    // Entries without a title are left out of the list an error message shows.
    auto listed = [](const auto& entries) {
        std::string list;
        for (const auto& entry : entries)
            if (!entry.title.empty()) list += (list.empty() ? "" : ", ") + entry.title;
        return list;
    };
    // Reads titles[0] unchecked, so the caller must pass at least one title; click_app_menu_item
    // refuses an empty list first.
    auto menu = std::find_if(menus.begin(), menus.end(), [&](const app_ports::Menu& m) { return m.title == titles[0]; });
    if (menu == menus.end())
        return korvix::fail("no menu \"" + titles[0] + "\" in the menu bar (menus: " + listed(menus) + ")");
    // This and the returned item point into the caller's menus and are not copies, so the result
    // must be used before those menus are replaced.
    const std::vector<app_ports::MenuItem>* items = &menu->items;
    std::string path = titles[0];
    const app_ports::MenuItem* item = nullptr;
    // For {"File", "Recent", "Clear"}, level 1 finds "Recent" and, as 1 + 1 < 3, moves on to its
    // submenu; level 2 finds "Clear" there and stays on it, leaving the path "File > Recent >
    // Clear".
    for (std::size_t level = 1; level < titles.size(); ++level) {
        auto found = std::find_if(items->begin(), items->end(), [&](const app_ports::MenuItem& i) {
            return !i.separator && i.title == titles[level];
        });
        if (found == items->end())
            return korvix::fail("no item \"" + titles[level] + "\" in the menu \"" + path + "\" (items: " +
                                listed(*items) + ")");
        item = &*found;
        path += " > " + titles[level];
        // Tested at each level, so a disabled parent also blocks the items below it, just as
        // item_for_key passes over them.
        if (!item->enabled) return korvix::fail("the item \"" + path + "\" is disabled");
        if (level + 1 < titles.size()) {
            if (item->submenu.empty()) return korvix::fail("the item \"" + path + "\" opens no submenu");
            items = &item->submenu;
        }
    }
    // With a menu title alone the loop never runs and no item is set.
    if (!item) return korvix::fail("name an item of the menu \"" + path + "\" (items: " + listed(*items) + ")");
    if (!item->submenu.empty())
        return korvix::fail("the item \"" + path + "\" opens a submenu: name one of its items (" +
                            listed(item->submenu) + ")");
    return item;
}

// The first enabled item, submenus included, whose key equivalent the key is.
const app_ports::MenuItem* item_for_key(const std::vector<app_ports::MenuItem>& items, const MenuKey& pressed) {
    for (const app_ports::MenuItem& item : items) {
        // Skipping a disabled item skips its whole submenu too.
        if (item.separator || !item.enabled) continue;
        // A parent is searched only for what its submenu holds. Its own key equivalent is not
        // compared, and when nothing inside matches, the search goes on with the next sibling.
        if (!item.submenu.empty()) {
            if (const auto* inner = item_for_key(item.submenu, pressed)) return inner;
            continue;
        }
        // menu_key returns an optional, and an empty one is unequal to every pressed key, so items
        // without a usable key equivalent drop out here.
        if (menu_key(item) == pressed) return &item;
    }
    return nullptr;
}

}  // namespace

// Turns the key equivalent's single character into a key code, first through the special keys and
// then through the keyboard's characters. With a command mask, "a" gives code 0 with command,
// while "A" gives code 0 with shift and command.
std::optional<MenuKey> menu_key(const app_ports::MenuItem& item) {
    if (item.keyEquivalent.empty()) return std::nullopt;
    auto decoded = korvix::utf8::decode(item.keyEquivalent, 0);
    // The decoded length is in bytes, so this accepts one character of several bytes but refuses a
    // string of two characters.
    if (!decoded || decoded->length != item.keyEquivalent.size()) return std::nullopt;
    const char32_t c = decoded->code_point;
    const std::uint64_t flags = item.keyEquivalentModifierMask & all_modifiers;
    for (const SpecialKey& key : special_keys)
        if (key.character == c) return MenuKey{key.code, flags};
    const auto typed = key_for_character(c);
    if (!typed) return std::nullopt;
    // The character lookup reports shift as an event flag, which is carried over as the menu's bit
    // and joined to the item's own mask; other flags it reports are ignored.
    return MenuKey{typed->key_code, flags | (typed->flags & macos::event_flag::shift ? modifier::shift : 0)};
}

// The array fixes the word order whatever the bit values are: code 43 with command and shift gives
// "shift+cmd+comma".
std::string chord_text(const MenuKey& key) {
    std::string text;
    for (auto [bit, word] : {std::pair{modifier::control, "ctrl"}, std::pair{modifier::option, "alt"},
                             std::pair{modifier::shift, "shift"}, std::pair{modifier::command, "cmd"}})
        if (key.flags & bit) text += std::string(word) + "+";
    return text + std::string(key_name(key.code).value_or("?"));
}

// Returns 0 unless the active client has the regular policy and a menu list that is not empty. A
// nonzero result therefore has an entry in main_menus, which is why callers use at() without a
// test.
AppClientId AppWorld::menu_bar_client() const {
    if (!active_client) return 0;
    auto policy = activation_policies.find(active_client);
    if (policy == activation_policies.end() || policy->second != app_ports::ActivationPolicy::regular) return 0;
    auto menus = main_menus.find(active_client);
    return menus == main_menus.end() || menus->second.empty() ? 0 : active_client;
}

// The empty list is static because a reference is returned and must stay valid after the call.
const std::vector<app_ports::Menu>& SimDesktop::Impl::menu_bar_menus() const {
    static const std::vector<app_ports::Menu> none;
    const AppClientId client = app.menu_bar_client();
    return client ? app.main_menus.at(client) : none;
}

// A client without a handler gets no record and the choice is dropped. The key is set when a key
// equivalent made the choice and is nullopt for a click.
void SimDesktop::Impl::send_menu_choice(AppClientId client, std::uint64_t tag,
                                        std::optional<app_ports::AppWindowEvent> key) {
    auto handler = app.menu_action_handlers.find(client);
    if (handler == app.menu_action_handlers.end()) return;
    push(client, AppMenuChoiceRecord{handler->second, app_ports::MenuChoice{tag, std::move(key)}});
}

// True means a menu item took the key. That holds even if the client has set no handler, since
// send_menu_choice reports nothing back.
bool SimDesktop::Impl::deliver_menu_key(const macos::CgEvent& event) {
    if (event.type != macos::event_type::key_down) return false;
    const AppClientId client = app.menu_bar_client();
    if (!client) return false;
    const MenuKey pressed{std::uint8_t(event.integer_field(macos::event_field::keycode)), event.flags & all_modifiers};
    const app_ports::MenuItem* item = nullptr;
    // Menus are searched in bar order and the first match wins, so of two items with the same
    // chord the earlier one is chosen.
    for (const app_ports::Menu& menu : app.main_menus.at(client))
        if ((item = item_for_key(menu.items, pressed))) break;
    if (!item) return false;
    app_ports::AppWindowEvent key;
    key.kind = app_ports::AppWindowEventKind::keyDown;
    key.location = {event.location.x, event.location.y};
    // The application gets the event's full flags; the masked ones serve for matching only.
    key.modifierFlags = event.flags;
    key.timestampMs = std::uint64_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(clock.now().time_since_epoch()).count());
    key.keyCode = pressed.code;
    key.characters = typed_characters(event);
    send_menu_choice(client, item->tag, std::move(key));
    return true;
}

// ---- the port ----------------------------------------------------------------------------

void SimAppApplication::setMainMenu(const std::vector<app_ports::Menu>& menus) {
    auto s = client_.world();
    // Replaces the client's whole list. An empty list keeps its entry here, but menu_bar_client
    // then treats the client as having no menus.
    s->app.main_menus[client_.id()] = menus;
}

void SimAppApplication::setMenuActionHandler(app_ports::MenuActionHandler handler, void* context) {
    // A null handler is never added to the callbacks; it travels on as token 0.
    set_menu_action_handler_with_token(handler ? client_.side().callbacks().add(handler, context) : 0);
}

void SimAppApplication::set_menu_action_handler_with_token(std::uint64_t handler) {
    auto s = client_.world();
    s->replace_handler<RemovedAppMenuActionHandler>(s->app.menu_action_handlers, client_.id(), handler);
}

// ---- the driver --------------------------------------------------------------------------

korvix::Status SimDesktop::click_app_menu_item(const std::vector<std::string>& titles) {
    if (titles.empty()) return korvix::fail("name a menu and an item of it");
    // The lookup and the send share one locked call, because the found item points into the stored
    // menus.
    return locked([&](Impl& s) -> korvix::Status {
        const AppClientId client = s.app.menu_bar_client();
        if (!client) {
            const SimProcess* front = s.find_process(s.front_pid);
            return korvix::fail("the menu bar shows no menus of an application of its own (the active application is " +
                                (s.app.active_client ? std::string("a menu-bar accessory")
                                                     : front ? "\"" + front->name + "\"" : std::string("none")) +
                                ")");
        }
        auto item = find_item(s.app.main_menus.at(client), titles);
        if (!item) return korvix::fail(item.error().message);
        s.send_menu_choice(client, (*item)->tag, std::nullopt);
        return {};
    });
}

}  // namespace korvix::sim
