// The update framework as the desktop stands in for it: each application's
// standard updater controllers, their "can check for updates" told to the
// observer, and the framework's own window, which a check shows with what the
// feed answered (up to date, a newer version, a failure). The window is one of
// the application's windows, since the framework runs inside it; the desktop
// describes it, draws it and answers its buttons and keys itself. While it
// shows, the updater cannot check; once answered it can again.

#include <algorithm>
#include <cmath>

#include "sim/app/sim_app_ports.h"
#include "sim/sim_client.h"
#include "sim/sim_desktop_impl.h"

namespace korvix::sim {

namespace {

using Kind = app_ports::AppWindowEventKind;

// The framework's windows are numbered apart from the application's own.
constexpr std::uint64_t updater_window_bit = std::uint64_t(1) << 63;

// kVK_Return, kVK_ANSI_KeypadEnter, kVK_Escape.
constexpr std::uint16_t return_key = 36, enter_key = 76, escape_key = 53;

std::string version_text(const app_ports::UpdaterHost& host) {
    if (host.build.empty() || host.build == host.version) return host.version;
    return host.version + " (" + host.build + ")";
}

struct Button {
    std::string identifier;
    std::string label;
};

struct Answer {
    std::string heading;
    std::string detail;
    std::vector<Button> buttons;  // the last is the default one
};

Answer answer_for(const app_ports::UpdaterHost& host, const UpdateFeed& feed) {
    const std::string& name = host.name;
    if (feed.failure)
        return {name + " could not check for updates", *feed.failure, {{"updater.ok", "OK"}}};
    if (feed.offers)
        return {"A new version of " + name + " is available",
                name + " " + *feed.offers + " is available; you have " + version_text(host) +
                    ". Would you like to install it now?",
                {{"updater.later", "Remind Me Later"}, {"updater.install", "Install Update"}}};
    return {name + " is up to date", name + " " + version_text(host) + " is the newest version available.",
            {{"updater.ok", "OK"}}};
}

// The room a text takes at the window's type sizes, near enough for the
// frames the desktop lists (its picture wraps and elides inside them).
double text_width(std::string_view text, double per_character) {
    std::size_t characters = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++characters;
    return double(characters) * per_character;
}

korvix_app::geometry::Rect offset(korvix_app::geometry::Rect r, double x, double y) {
    r.x += x;
    r.y += y;
    return r;
}

}  // namespace

std::uint64_t updater_window_id(std::uint64_t controller) { return controller | updater_window_bit; }

app_ports::AppWindowRecord updater_window_record(std::uint64_t controller, const app_ports::UpdaterHost& host,
                                                 const UpdateFeed& feed, const macos::Rect& screen) {
    constexpr double width = 440, margin = 20, icon = 64, column = margin + icon + 16;
    constexpr double line = 16, button_height = 24, button_gap = 12;
    const Answer answer = answer_for(host, feed);
    const double text_room = width - column - margin;
    const double lines = std::clamp(std::ceil(text_width(answer.detail, 6.4) / text_room), 1.0, 6.0);
    const double detail_top = margin + 24;
    const double buttons_top = std::max(margin + icon, detail_top + lines * line) + margin;
    const double height = buttons_top + button_height + margin;

    app_ports::AppWindowRecord r;
    r.id = updater_window_id(controller);
    r.identifier = "updater";
    r.label = "Software Update";
    r.title = "Software Update";
    r.titled = true;
    r.visible = true;
    r.key = true;
    r.frame = {std::round(screen.origin.x + (screen.size.width - width) / 2),
               std::round(screen.origin.y + screen.size.height * 0.22), width, height};
    const double x = r.frame.x, y = r.frame.y;
    auto element = [&](std::string identifier, std::string role, std::string label, korvix_app::geometry::Rect frame) {
        app_ports::WindowElement e;
        e.identifier = std::move(identifier);
        e.role = std::move(role);
        e.label = std::move(label);
        e.frame = offset(frame, x, y);
        r.elements.push_back(std::move(e));
    };
    element("updater.icon", "image", host.name, {margin, margin, icon, icon});
    element("updater.heading", "heading", answer.heading, {column, margin, text_room, 18});
    element("updater.detail", "staticText", answer.detail, {column, detail_top, text_room, lines * line});
    double right = width - margin;
    for (auto it = answer.buttons.rbegin(); it != answer.buttons.rend(); ++it) {
        const double w = std::max(84.0, std::ceil(text_width(it->label, 7.2)) + 28);
        element(it->identifier, "button", it->label, {right - w, buttons_top, w, button_height});
        right -= w + button_gap;
    }
    // Listed in reading order: the buttons were placed from the right.
    std::reverse(r.elements.begin() + 3, r.elements.end());
    return r;
}

// ---- the world -----------------------------------------------------------------------------

void SimDesktop::Impl::set_updater_can_check(std::uint64_t controller, bool can_check) {
    auto it = app.updaters.find(controller);
    if (it == app.updaters.end() || it->second.can_check == can_check) return;
    it->second.can_check = can_check;
    if (it->second.observer) push(it->second.owner, UpdaterCanCheckRecord{it->second.observer, can_check});
}

void SimDesktop::Impl::check_for_updates(std::uint64_t controller) {
    auto it = app.updaters.find(controller);
    if (it == app.updaters.end()) return;
    AppUpdater& updater = it->second;
    ++updater.checks;
    const AppWindowKey key{updater.owner, updater_window_id(controller)};
    // A check while its window shows brings that window forward.
    if (auto shown = app.windows.find(key); shown != app.windows.end()) {
        shown->second.stacked_at = next_stack++;
        shown->second.record.key = true;
        activate_app_client(updater.owner);
        return;
    }
    set_updater_can_check(controller, false);
    const SimDisplay& main = displays.at(main_display);
    macos::Rect screen = main.bounds;
    screen.origin.y += main.menu_bar_height;
    screen.size.height -= main.menu_bar_height;
    AppWindow window;
    window.owner = updater.owner;
    window.server_id = next_window++;
    window.record = updater_window_record(controller, updater.host, app.update_feed, screen);
    window.updater = controller;
    window.stacked_at = next_stack++;
    // It takes the keys from the application's own windows, as a window made key does.
    app.windows[key] = std::move(window);
    activate_app_client(updater.owner);
}

void SimDesktop::Impl::close_updater_window(const AppWindowKey& key, std::string choice) {
    auto it = app.windows.find(key);
    if (it == app.windows.end() || !it->second.updater) return;
    const std::uint64_t controller = it->second.updater;
    std::string version;
    if (auto updater = app.updaters.find(controller); updater != app.updaters.end())
        version = app.update_feed.offers.value_or(updater->second.host.version);
    app.update_choices.push_back({key.first, std::move(choice), std::move(version)});
    const bool was_key = it->second.record.key;
    app.note_gone(it->second);
    app.windows.erase(it);
    forget_app_window_pointer(key);
    if (was_key) pass_key_on(key.first, 0);
    set_updater_can_check(controller, true);
}

void SimDesktop::Impl::updater_window_input(const AppWindowKey& key, app_ports::AppWindowEventKind kind,
                                            const app_ports::AppWindowEvent& event) {
    auto it = app.windows.find(key);
    if (it == app.windows.end()) return;
    const std::vector<app_ports::WindowElement>& elements = it->second.record.elements;
    std::vector<const app_ports::WindowElement*> buttons;
    for (const auto& e : elements)
        if (e.role == "button") buttons.push_back(&e);
    if (buttons.empty()) return;
    if (kind == Kind::keyDown) {
        // Return presses the default button, Escape the first (the one that leaves things be).
        if (event.keyCode == return_key || event.keyCode == enter_key)
            close_updater_window(key, buttons.back()->label);
        else if (event.keyCode == escape_key)
            close_updater_window(key, buttons.front()->label);
        return;
    }
    if (kind != Kind::pointerUp || event.button != app_ports::PointerButton::left) return;
    for (const app_ports::WindowElement* button : buttons) {
        const auto& f = button->frame;
        if (event.location.x >= f.x && event.location.x < f.x + f.width && event.location.y >= f.y &&
            event.location.y < f.y + f.height) {
            close_updater_window(key, button->label);
            return;
        }
    }
}

// ---- the port ----------------------------------------------------------------------------

app_ports::UpdaterControllerRef SimAppUpdater::createStandardUpdaterController(const app_ports::UpdaterHost& host) {
    auto s = client_.world();
    const app_ports::UpdaterControllerRef ref{s->new_ref()};
    AppUpdater& updater = s->app.updaters[ref.id];
    updater.owner = client_.id();
    updater.host = host;
    return ref;
}

void SimAppUpdater::observeCanCheckForUpdates(app_ports::UpdaterControllerRef controller,
                                              app_ports::CanCheckForUpdatesObserver observer, void* context) {
    observe_with_token(controller, observer ? client_.side().callbacks().add(observer, context) : 0);
}

void SimAppUpdater::observe_with_token(app_ports::UpdaterControllerRef controller, std::uint64_t observer) {
    auto s = client_.world();
    auto it = s->app.updaters.find(controller.id);
    if (it == s->app.updaters.end() || it->second.owner != client_.id()) return;
    AppUpdater& updater = it->second;
    if (updater.observer && updater.observer != observer)
        s->drop_queued(client_.id(), RemovedUpdaterObserver{updater.observer});
    updater.observer = observer;
    // The initial value first, as an observation that asks for it gets.
    if (observer) s->push(client_.id(), UpdaterCanCheckRecord{observer, updater.can_check});
}

void SimAppUpdater::checkForUpdates(app_ports::UpdaterControllerRef controller) {
    auto s = client_.world();
    auto it = s->app.updaters.find(controller.id);
    if (it == s->app.updaters.end() || it->second.owner != client_.id()) return;
    s->check_for_updates(controller.id);
}

// ---- the driver ----------------------------------------------------------------------------

void SimDesktop::set_update_feed(UpdateFeed feed) {
    locked([&](Impl& s) { s.app.update_feed = std::move(feed); });
}

}  // namespace korvix::sim
