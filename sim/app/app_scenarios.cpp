// The menu-bar application's side of the simulated desktop: its driver calls
// and the steps the rest of the desktop takes for it (notifications, hot keys
// reached by a key press, a polite quit).

#include <algorithm>

#include "sim/sim_desktop_impl.h"

namespace korvix::sim {

namespace {

// CGEventFlags of the four modifiers, as Carbon's hot-key bits.
std::uint32_t carbon_modifiers(std::uint64_t flags) {
    // Flag bits other than these four are dropped, so they cannot keep hot_key_for from matching.
    // Flags 0x120000 give command and shift.
    std::uint32_t bits = 0;
    if (flags & 0x100000) bits |= app_ports::hot_key_modifier::command;
    if (flags & 0x20000) bits |= app_ports::hot_key_modifier::shift;
    if (flags & 0x80000) bits |= app_ports::hot_key_modifier::option;
    if (flags & 0x40000) bits |= app_ports::hot_key_modifier::control;
    return bits;
}

}  // namespace

// Queues one record for each observer registered for both this center and this name. The note is
// built once and copied into every record.
void SimDesktop::Impl::emit_app_notification(app_ports::NotificationCenter center, std::string_view name,
                                             std::optional<macos::Pid> pid) {
    app_ports::Notification note;
    note.name = std::string(name);
    if (pid) {
        note.applicationPid = *pid;
        // A pid without a simulated process is still reported, just without a bundle identifier.
        if (SimProcess* process = find_process(*pid)) note.applicationBundleIdentifier = process->bundle_id;
    }
    for (const AppNotificationObserver& o : app.observers)
        if (o.center == center && o.name == name) push(o.client, AppNotificationRecord{o.callback, center, note});
}

// Modifiers must be equal, not merely contained: a key registered with command does not match
// command and shift. The first match wins, and the pointer refers into app.hot_keys, so it must
// not be kept across changes to that list.
const AppHotKey* SimDesktop::Impl::hot_key_for(const macos::CgEvent& event) const {
    auto code = event.integer_field(macos::event_field::keycode);
    std::uint32_t modifiers = carbon_modifiers(event.flags);
    for (const AppHotKey& key : app.hot_keys)
        if (key.key_code == std::uint32_t(code) && key.modifiers == modifiers) return &key;
    return nullptr;
}

// True means that a registered hot key matched, even if its client has installed no handler and
// nothing was queued. Events other than key-down never match.
bool SimDesktop::Impl::deliver_hot_key(const macos::CgEvent& event) {
    if (event.type != macos::event_type::key_down) return false;
    const AppHotKey* key = hot_key_for(event);
    if (!key) return false;
    // Keys and handlers are paired by client, so one client's press does not reach another's
    // handler.
    for (const AppHotKeyHandler& handler : app.hot_key_handlers)
        if (handler.client == key->client) push(handler.client, HotKeyPressRecord{handler.callback, key->identity});
    return true;
}

// The request is recorded before the answer is looked up, so declined and delayed quits appear in
// quit_requests too. A pid without a set behaviour gets the default QuitBehaviour.
void SimDesktop::Impl::request_quit(macos::Pid pid) {
    app.quit_requests.push_back(pid);
    QuitBehaviour behaviour;
    if (auto it = app.quit_behaviours.find(pid); it != app.quit_behaviours.end()) behaviour = it->second;
    switch (behaviour.answer) {
        case QuitAnswer::accept:
            terminate(pid);
            break;
        case QuitAnswer::decline:
            break;
        case QuitAnswer::delay:
            // The callback captures the pid by value because it can run after this call has
            // returned.
            schedule(std::chrono::duration_cast<macos::Duration>(std::chrono::duration<double>(behaviour.delay_seconds)),
                     [pid](Impl& s) { s.terminate(pid); });
            break;
    }
}

// No value means the key is removed. The domain entry is created even then, but preference()
// answers none for an empty domain just as for an unknown one.
void SimDesktop::set_preference(std::string_view domain, std::string_view key,
                                std::optional<korvix::json::Value> value) {
    locked([&](Impl& s) {
        auto& values = s.app.domains[std::string(domain)];
        if (value)
            values[std::string(key)] = std::move(*value);
        else
            values.erase(std::string(key));
    });
}

std::optional<korvix::json::Value> SimDesktop::preference(std::string_view domain, std::string_view key) {
    return locked([&](Impl& s) -> std::optional<korvix::json::Value> {
        auto d = s.app.domains.find(domain);
        if (d == s.app.domains.end()) return std::nullopt;
        auto v = d->second.find(std::string(key));
        if (v == d->second.end()) return std::nullopt;
        return v->second;
    });
}

void SimDesktop::set_tool_behaviour(std::string name, std::optional<ToolBehaviour> behaviour) {
    locked([&](Impl& s) {
        if (behaviour)
            s.app.tool_behaviours[name] = *behaviour;
        else
            s.app.tool_behaviours.erase(name);
    });
}

void SimDesktop::install_app(InstalledApp installed) {
    locked([&](Impl& s) {
        // An app named "Demo" without a path gets /Applications/Demo.app.
        if (installed.path.empty()) installed.path = "/Applications/" + installed.name + ".app";
        // The move takes place in the assignment, after bundle_id has been read as the key.
        // Installing the same identifier again replaces the earlier entry.
        s.app.installed[installed.bundle_id] = std::move(installed);
    });
}

// Read when request_quit runs, so a delayed quit already scheduled keeps its old delay.
void SimDesktop::set_quit_behaviour(macos::Pid pid, QuitBehaviour behaviour) {
    locked([&](Impl& s) { s.app.quit_behaviours[pid] = behaviour; });
}

void SimDesktop::set_login_item(app_ports::LoginItemStatus status, bool needs_approval,
                                std::optional<std::string> failure) {
    locked([&](Impl& s) {
        s.app.login_item = status;
        s.app.login_item_needs_approval = needs_approval;
        s.app.login_item_failure = std::move(failure);
    });
}

// Checks the registration and then the program before spawning. A failed spawn is returned as it
// is and leaves no launch event behind.
korvix::Result<macos::Pid> SimDesktop::launch_login_item(
    const std::function<korvix::Result<macos::Pid>(const LoginItemProgram&)>& spawn) {
    // Held while the program starts, so it finds its launch event however soon it asks.
    return locked([&](Impl& s) -> korvix::Result<macos::Pid> {
        switch (s.app.login_item) {
            case app_ports::LoginItemStatus::enabled: break;
            case app_ports::LoginItemStatus::requiresApproval:
                return korvix::fail("the login item waits for the user's approval in System Settings");
            default: return korvix::fail("no login item is registered");
        }
        if (!s.app.login_item_program) return korvix::fail("the login item names no program");
        auto pid = spawn(*s.app.login_item_program);
        if (!pid) return pid;
        // Keyed by the new pid, so it can be stored only after spawn has returned.
        s.app.launch_events[*pid] = app_ports::AppleEvent{app_ports::apple_event::coreClass,
                                                          app_ports::apple_event::openApplication,
                                                          app_ports::apple_event::launchedAsLoginItem};
        return pid;
    });
}

void SimDesktop::set_launch_event(macos::Pid pid, app_ports::AppleEvent event) {
    locked([&](Impl& s) { s.app.launch_events[pid] = std::move(event); });
}

// Splits the options in two: the appearance goes to set_theme, the rest is stored here with
// darkAppearance cleared. app_world() puts the flag back from the theme.
void SimDesktop::set_display_options(app_ports::DisplayOptions options) {
    const bool dark = options.darkAppearance;
    locked([&](Impl& s) {
        options.darkAppearance = false;  // the appearance is the desktop's theme
        // The flag is already cleared on both sides, so a change of appearance alone sends no
        // notification from here. This return leaves just the lambda, and set_theme still runs.
        if (s.app.display_options == options) return;
        s.app.display_options = options;
        s.emit_app_notification(app_ports::NotificationCenter::workspace,
                                app_ports::notification_name::displayOptionsChanged);
    });
    set_theme(dark);
}

void SimDesktop::set_languages(std::vector<std::string> languages) {
    std::lock_guard lock(mutex_);
    // Replaced before the notification is queued, so an observer acting on it finds the new list.
    impl_->app.languages = std::move(languages);
    impl_->emit_app_notification(app_ports::NotificationCenter::application,
                                 app_ports::notification_name::currentLocaleChanged);
}

void SimDesktop::set_boot_time(std::optional<double> seconds) {
    locked([&](Impl& s) { s.app.boot_time = seconds; });
}

void SimDesktop::set_trust_granted_on_prompt(bool granted) {
    locked([&](Impl& s) { s.app.trust_granted_on_prompt = granted; });
}

void SimDesktop::post_app_notification(app_ports::NotificationCenter center, std::string_view name) {
    locked([&](Impl& s) { s.emit_app_notification(center, name); });
}

// Without an item, the first one in the map is clicked. False means that there is no such item, no
// items at all, or no action set on it; otherwise the click is queued for the item's owner.
bool SimDesktop::click_app_status_item(std::optional<std::uint64_t> item) {
    return locked([&](Impl& s) {
        auto it = item ? s.app.status_items.find(*item) : s.app.status_items.begin();
        if (it == s.app.status_items.end() || !it->second.action) return false;
        s.push(it->second.owner, StatusItemClickRecord{it->second.action});
        return true;
    });
}

AppWorld SimDesktop::app_world() {
    return locked([](Impl& s) {
        // Copied under the lock, so the caller gets a consistent snapshot that later changes do
        // not touch.
        AppWorld copy = s.app;
        copy.display_options.darkAppearance = s.dark;
        return copy;
    });
}

}  // namespace korvix::sim
