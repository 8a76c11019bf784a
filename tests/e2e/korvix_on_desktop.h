#pragma once
// The real `Korvix` program on a `korvix-sim serve` desktop, for end-to-end
// tests of what a person sees and does: Korvix runs offscreen with its data,
// state and runtime folders and a session bus of its own beside the desktop's
// files, and its windows are read and driven through the desktop, as
// `korvix-sim app-state`, `click-element`, `type`, `key` and `snapshot` do.
//
//   DesktopDaemon desktop;
//   KorvixOnDesktop korvix(desktop, settings_json);
//   ASSERT_TRUE(korvix.started()) << korvix.log();
//   ASSERT_TRUE(desktop.drive({"key", "ctrl+alt+slash"}).status == 0);
//   auto sheet = korvix.wait_for_window("overlay.cheatsheet");
//   ASSERT_TRUE(sheet) << korvix.log();
//   korvix.click_element("Close");
//
// Waits poll with generous limits (they only bound a failing run); nothing is
// timed.

#include <signal.h>
#include <unistd.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QImage>

#include "app/core/dock/profile_dock.h"
#include "app/core/identity/app_identity.h"
#include "app/core/onboarding/release_notes.h"
#include "app/core/settings/persisted_settings.h"
#include "app/core/store/app_store.h"
#include "base/json/reader.h"
#include "base/json/value.h"
#include "base/json/writer.h"
#include "tests/e2e/desktop_daemon.h"

namespace korvix::e2e {

class KorvixOnDesktop {
public:
    // What a test does around the program's start.
    struct Start {
        // Before it starts, given its runtime folder (the lock and sockets).
        std::function<void(const std::filesystem::path& runtime)> before;
        // Right after it started, before it is up.
        std::function<void(KorvixOnDesktop&)> meanwhile;
        // The program to run in place of the one the build laid out (a copy in
        // a bundle of the test's own); by hand only.
        std::filesystem::path program;
        // The desktop starts it, as the login item a run before registered
        // (`korvix-sim login`), in that run's environment; else it starts by
        // hand. (No initializer: `= {}` below needs none, and gives false.)
        bool atLogin;
    };

    // `settings`: the text of settings.json ("{"onboarded": true}" starts
    // managing windows at once; empty keeps the one a run before left). With `bus`, a private session bus runs for
    // the script commands; without one, the commands are off.
    KorvixOnDesktop(DesktopDaemon& desktop, const std::string& settings = R"({"onboarded": true})", bool bus = false,
                    const Start& start = {})
        : desktop_(desktop) {
        namespace fs = std::filesystem;
        for (const fs::path& folder : {data() / "Korvix", state(), runtime()}) fs::create_directories(folder);
        ::chmod((data() / "Korvix").c_str(), 0700);
        ::chmod(runtime().c_str(), 0700);
        // Empty: the settings a run before left.
        if (!settings.empty()) std::ofstream(data() / "Korvix" / "settings.json") << settings;
        if (bus) {
            bus_ = std::make_unique<Child>(
                std::vector<std::string>{"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile",
                                         "--print-address=1"},
                std::vector<std::string>{}, desktop.folder / "bus");
            eventually([&] { return bus_->out().find('\n') != std::string::npos; });
            const std::string out = bus_->out();
            bus_address_ = out.substr(0, out.find('\n'));
        }
        if (start.before) start.before(runtime());
        if (start.atLogin) {
            login_log_ = desktop.folder / "korvix-login.err";
            const Finished login = desktop.drive({"login", "--log", login_log_.string()});
            login_pid_ = login.status == 0 ? pid_t(std::atoi(login.out.c_str())) : 0;
            if (login_pid_ <= 0) {
                login_log_.clear();
                login_error_ = "korvix-sim login: " + login.err;
                return;
            }
        } else {
            const std::string program = start.program.empty() ? KORVIX_APP_PROGRAM : start.program.string();
            app_ = std::make_unique<Child>(std::vector<std::string>{program}, environment(), desktop.folder / "korvix");
        }
        if (start.meanwhile) start.meanwhile(*this);
        // Up once its status item shows in the menu bar.
        started_ = eventually([&] {
            const json::Value state = app_state();
            const json::Value* items = state.find("statusItems");
            return items && items->is_array() && !items->as_array().empty();
        });
    }
    // SIGTERM is the orderly quit.
    ~KorvixOnDesktop() {
        if (app_) {
            ::kill(app_->pid(), SIGTERM);
            app_->wait();
        } else if (login_pid_ > 0) {
            // The desktop's child: it reaps it.
            ::kill(login_pid_, SIGTERM);
            eventually([&] { return has_ended(login_pid_); });
        }
        if (bus_) ::kill(bus_->pid(), SIGTERM);
    }
    KorvixOnDesktop(const KorvixOnDesktop&) = delete;
    KorvixOnDesktop& operator=(const KorvixOnDesktop&) = delete;

    bool started() const { return started_; }
    pid_t pid() const { return app_ ? app_->pid() : login_pid_; }
    // Its private runtime folder: the instance lock and the sockets.
    std::filesystem::path runtime() const { return desktop_.folder / "run"; }
    // The last `lines` lines of a log's text.
    static std::string last_lines(const std::string& text, std::size_t lines = 150) {
        std::size_t from = text.size();
        for (std::size_t seen = 0; from > 0 && seen <= lines;)
            if (text[--from] == '\n') ++seen;
        return from == 0 ? text : text.substr(from + 1);
    }
    std::string log() const {
        const std::string own = app_ ? app_->err() : login_log_.empty() ? login_error_ : file_text(login_log_);
        return "Korvix:\n" + own + "\nKorvix's log, last lines:\n" + (app_ ? last_lines(app_->out()) : std::string()) +
               "\ndesktop:\n" + desktop_.daemon_errors() + "\nengine log, last lines:\n" + engine_log_end();
    }
    // The last lines of the log the engine Korvix runs writes: what a failing
    // test needs to tell what the engine saw.
    std::string engine_log_end(std::size_t lines = 150) const {
        // Without the key bindings it lists on every load, which would fill the end.
        std::string kept;
        std::istringstream text(file_text(state() / "Korvix" / "engine.log"));
        for (std::string line; std::getline(text, line);)
            if (line.find(" bind: Keybinding ") == std::string::npos) kept += line + '\n';
        return last_lines(kept, lines);
    }
    // The session bus's address; empty without one.
    const std::string& bus_address() const { return bus_address_; }

    // Another run of the program with these arguments (a link hands itself to
    // the running copy and ends).
    Finished run_again(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{KORVIX_APP_PROGRAM};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return run_to_end(argv, desktop_.folder / "korvix-again", environment());
    }
    // `dbus-send` on the private bus, as a script would call Korvix.
    Finished dbus_send(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{"/usr/bin/dbus-send", "--session", "--print-reply"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return run_to_end(argv, desktop_.folder / "dbus-send", {"DBUS_SESSION_BUS_ADDRESS=" + bus_address_});
    }

    // ---- what the desktop says of Korvix's windows ----
    json::Value app_state() { return desktop_.view("app-state"); }
    // Every window of the application, front-most first.
    json::Array windows() {
        const json::Value state = app_state();
        const json::Value* list = state.find("windows");
        return list && list->is_array() ? list->as_array() : json::Array{};
    }
    // The menus the menu bar shows for Korvix while it is in front.
    json::Array main_menu() {
        const json::Value state = app_state();
        const json::Value* menus = state.find("mainMenu");
        return menus && menus->is_array() ? menus->as_array() : json::Array{};
    }
    // An item of one of those menus; null when there is none.
    json::Value menu_item(const std::string& menu, const std::string& title) {
        for (const json::Value& m : main_menu())
            if (text(m, "title") == menu)
                for (const json::Value& item : m.find("items")->as_array())
                    if (text(item, "title") == title) return item;
        return {};
    }
    bool menu_item_enabled(const std::string& menu, const std::string& title) {
        return flag(menu_item(menu, title), "enabled");
    }
    // The visible window with this identifier, if one shows now.
    std::optional<json::Value> window(const std::string& identifier) {
        for (const json::Value& w : windows())
            if (text(w, "identifier") == identifier && flag(w, "visible")) return w;
        return std::nullopt;
    }
    // Waits for the window to show and to satisfy `also`, at most `limit`.
    std::optional<json::Value> wait_for_window(const std::string& identifier,
                                               const std::function<bool(const json::Value&)>& also = {},
                                               std::chrono::milliseconds limit = kBoundToCome) {
        std::optional<json::Value> found;
        eventually([&] {
            found = window(identifier);
            return found && (!also || also(*found));
        }, limit, 20ms);
        return found && (!also || also(*found)) ? found : std::nullopt;
    }
    // Waits until the window is the key window, the one typed keys go to (a
    // click returns before Korvix has handled it).
    bool wait_until_key(const std::string& identifier) {
        return wait_for_window(identifier, [](const json::Value& w) { return flag(w, "key"); }).has_value();
    }
    // Waits until no window with this identifier shows.
    bool wait_until_gone(const std::string& identifier) {
        return eventually([&] { return !window(identifier); }, kBoundToCome, 20ms);
    }

    // A mark on the desktop's count of Korvix's windows that stopped showing,
    // taken before what makes a window show.
    std::uint64_t mark() { return std::uint64_t(number(app_state(), "goings")); }
    // Waits until a window with this identifier has shown after `mark` as
    // `also` wants: one showing now, or one gone since, which the desktop
    // keeps as it last showed. A notice or the minimap may come and go between
    // two looks on a busy machine, and a wait for it to show now would wait
    // for what already went by. With `gone`, only a window that went counts:
    // it showed all it was going to show.
    std::optional<json::Value> wait_for_shown(const std::string& identifier, std::uint64_t mark,
                                              const std::function<bool(const json::Value&)>& also = {},
                                              bool gone = false) {
        std::optional<json::Value> found;
        eventually([&] {
            const json::Value state = app_state();
            const auto fits = [&](const json::Value& w) {
                return text(w, "identifier") == identifier && flag(w, "visible") && (!also || also(w));
            };
            const json::Value* went = state.find("windowsGone");
            for (const json::Value& w : went && went->is_array() ? went->as_array() : json::Array{})
                if (number(w, "goneAt") > double(mark) && fits(w)) found = w;
            const json::Value* showing = state.find("windows");
            if (!found && !gone)
                for (const json::Value& w : showing && showing->is_array() ? showing->as_array() : json::Array{})
                    if (fits(w)) found = w;
            return found.has_value();
        }, kBoundToCome, 20ms);
        return found;
    }
    // Waits until a window with this identifier that showed after `mark` has
    // gone; as it last showed.
    std::optional<json::Value> wait_for_gone(const std::string& identifier, std::uint64_t mark) {
        return wait_for_shown(identifier, mark, {}, true);
    }
    // Whether an element with this identifier or label is in the window.
    static bool has_element(const json::Value& window, const std::string& name) {
        const json::Value* elements = window.find("elements");
        for (const json::Value& e : elements && elements->is_array() ? elements->as_array() : json::Array{})
            if (text(e, "identifier") == name || text(e, "label") == name) return true;
        return false;
    }

    // What the status item says of Korvix (its accessibility label: "Korvix,
    // Korvix is on", "Korvix, Paused", ...); empty while there is none.
    std::string status_label() {
        const json::Value state = app_state();
        const json::Value* items = state.find("statusItems");
        if (!items || !items->is_array() || items->as_array().empty()) return {};
        return text(items->as_array().front(), "accessibilityLabel");
    }
    // Waits until Korvix knows its engine runs and manages windows, as its
    // status item says: requests that need the engine (a link, a script
    // command) are refused before.
    bool wait_until_on() {
        return eventually([&] { return status_label() == "Korvix, Korvix is on"; }, kBoundToCome, 50ms);
    }
    // The first visible element with this identifier (else label) in the
    // windows, front-most first.
    std::optional<json::Value> element(const std::string& name) {
        for (bool by_label : {false, true})
            for (const json::Value& w : windows()) {
                if (!flag(w, "visible")) continue;
                const json::Value* elements = w.find("elements");
                if (!elements || !elements->is_array()) continue;
                for (const json::Value& e : elements->as_array())
                    if (text(e, by_label ? "label" : "identifier") == name) return e;
            }
        return std::nullopt;
    }
    std::optional<json::Value> wait_for_element(const std::string& name,
                                                const std::function<bool(const json::Value&)>& also = {}) {
        std::optional<json::Value> found;
        eventually([&] {
            found = element(name);
            return found && (!also || also(*found));
        }, kBoundToCome, 20ms);
        return found && (!also || also(*found)) ? found : std::nullopt;
    }

    // Waits for the element to show in full (`height` at least) where it
    // stays: a pane that scrolls or glides to a row moves it, and a click
    // taken mid-way would land beside it.
    bool wait_until_still(const std::string& name, double height = 20) {
        std::string before;
        return eventually([&] {
            const auto found = element(name);
            if (!found || number(*found->find("frame"), "h") < height) return false;
            const std::string now = json::to_compact(*found->find("frame"));
            return std::exchange(before, now) == now;
        }, kBoundToCome, 100ms);
    }

    // ---- what Korvix keeps ----
    // settings.json as it is on disk now.
    std::string settings_text() const { return file_text(data() / "Korvix" / "settings.json"); }
    // What Korvix's own engine answers to "status"; empty when nothing listens.
    std::string engine_status() {
        const std::filesystem::path socket = runtime() / ("korvix-" + std::to_string(::getuid()) + ".sock");
        if (!std::filesystem::exists(socket)) return {};
        return run_to_end({KORVIX_ENGINE_PROGRAM, "request", "--socket", socket.string(), "--action", "status"},
                          desktop_.folder / "engine-request")
            .out;
    }

    // Waits until the engine answers and the desktop has brought the engine's
    // focused window forward. The engine activates that window's application
    // as it starts; a window of Korvix opened before then goes behind it and
    // loses the keys.
    bool wait_until_engine_focus_in_front() {
        return eventually([&] {
            const auto reply = json::parse_value(engine_status());
            const json::Value* state = reply ? reply->find("state") : nullptr;
            const json::Value* windows = state ? state->find("windows") : nullptr;
            double focused = 0;
            for (const json::Value& w : windows && windows->is_array() ? windows->as_array() : json::Array{})
                if (flag(w, "focused")) focused = number(w, "id");
            return focused != 0 && double(desktop_.front_focused_window()) == focused;
        }, kBoundToCome, 100ms);
    }

    // Whether the settings window's next opening shows this version's release
    // notes on a sheet, as the settings on disk say (the notes not seen yet).
    bool release_notes_due() const {
        const auto settings = json::parse_value(settings_text());
        const json::Value* seen = settings ? settings->find("lastSeenVersion") : nullptr;
        const std::optional<std::string> last =
            seen && seen->is_string() ? std::optional<std::string>(seen->as_string()) : std::nullopt;
        return korvix_app::onboarding::ReleaseNotes::shouldShow(last, korvix_app::store::AppStore::currentVersion(),
                                                                true);
    }
    // Once the settings window shows: closes the release notes' sheet when
    // it comes over the window (`due`, from release_notes_due() before the
    // window opened). The sheet opens a moment after the window, so a look for
    // it right away may miss it, and it would then cover the pane. Whether it
    // is gone.
    bool close_release_notes(bool due) {
        if (!due) return true;
        return wait_for_window("settings.whatsNew") && click_element("settings.whatsNew.continue").status == 0 &&
               wait_until_gone("settings.whatsNew");
    }

    // ---- what a person does ----
    // Clicks the element as a person would once it shows: a window just listed
    // may still be laid out, placed or brought forward, so a click that finds
    // nothing to press is tried again for a while before it counts.
    Finished click_element(const std::string& name) {
        Finished clicked;
        eventually([&] {
            clicked = desktop_.drive({"click-element", name});
            return clicked.status == 0;
        }, kTryAgainAfter, 50ms);
        return clicked;
    }
    // Opens the menu-bar panel with a click on the status item, unless it
    // shows already; whether it shows.
    bool open_panel() {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (window("popover")) return true;
            // The first click may come before the item has its place in the menu bar.
            if (!eventually([&] { return desktop_.drive({"click-status-item"}).status == 0; }, kBoundToCome, 50ms))
                return false;
            // A click the application took while it was busy elsewhere is made again.
            if (wait_for_window("popover", {}, kTryAgainAfter)) return true;
        }
        return false;
    }
    Finished type(const std::string& text_typed) { return desktop_.drive({"type", text_typed}); }
    Finished key(const std::string& chord) { return desktop_.drive({"key", chord}); }
    Finished snapshot(const std::filesystem::path& png) { return desktop_.drive({"snapshot", "--out", png.string()}); }

    static std::string text(const json::Value& object, const char* key) {
        const json::Value* v = object.find(key);
        return v && v->is_string() ? v->as_string() : std::string();
    }
    static bool flag(const json::Value& object, const char* key) {
        const json::Value* v = object.find(key);
        return v && v->is_bool() && v->as_bool();
    }
    static double number(const json::Value& object, const char* key) {
        const json::Value* v = object.find(key);
        return v && v->is_number() ? v->as_double() : 0;
    }

private:
    std::filesystem::path data() const { return desktop_.folder / "data"; }
    std::filesystem::path state() const { return desktop_.folder / "state"; }
    std::vector<std::string> environment() const {
        return {"KORVIX_SIM_SOCKET=" + desktop_.socket.string(),
                "XDG_DATA_HOME=" + data().string(),
                "XDG_STATE_HOME=" + state().string(),
                "XDG_RUNTIME_DIR=" + runtime().string(),
                "QT_QPA_PLATFORM=offscreen",
                engine_patience(),
                "DBUS_SESSION_BUS_ADDRESS=" + (bus_address_.empty() ? std::string("disabled:") : bus_address_)};
    }

    DesktopDaemon& desktop_;
    std::unique_ptr<Child> bus_;
    std::string bus_address_;
    std::unique_ptr<Child> app_;
    pid_t login_pid_ = 0;
    std::filesystem::path login_log_;
    std::string login_error_;
    bool started_ = false;
};

// The settings of a user who went through onboarding and has seen this
// version's release notes.
inline std::string notes_seen() {
    using korvix_app::identity::AppIdentity, korvix_app::identity::MainBundle;
    const std::string version = AppIdentity::shortVersion(MainBundle::describe(KORVIX_APP_PROGRAM).bundle);
    return R"({"onboarded": true, "lastSeenVersion": ")" + version + "\"}";
}

// Opens the settings window on a pane through a link, as a second copy hands
// it over. The link is sent again while the application is still starting and
// has nobody to hand it to yet.
inline std::optional<json::Value> open_settings(KorvixOnDesktop& korvix, const std::string& pane,
                                                const std::string& title) {
    std::optional<json::Value> window;
    for (int attempt = 0; attempt < 10 && !window; ++attempt) {
        korvix.run_again({"korvix://settings?pane=" + pane});
        window = korvix.wait_for_window(
            "settings", [&](const json::Value& w) { return KorvixOnDesktop::text(w, "title") == title; },
            kTryAgainAfter);
    }
    return window;
}

// The settings of a user who went through onboarding and keeps one profile;
// a profile that changes the Dock is asked about before a link applies it.
inline std::string settings_with_profile(const std::string& name,
                                         std::optional<korvix_app::dock::ProfileDock> dock = std::nullopt) {
    korvix_app::settings::PersistedSettings settings;
    settings.onboarded = true;
    auto profile = korvix_app::settings::LayoutProfile::make(korvix_app::ids::Uuid::random(), name,
                                                              korvix_app::settings::AppConfiguration{});
    profile.dock = std::move(dock);
    settings.profiles.push_back(std::move(profile));
    return json::to_indented(settings.encode());
}

// How much of the window's frame (a window of `app-state`) two pictures of
// the desktop draw differently (the pictures have a 24-pixel margin and one
// pixel a point).
inline double changed_share(const QImage& before, const QImage& after, const json::Value& window) {
    const json::Value& frame = *window.find("frame");
    const int x0 = int(KorvixOnDesktop::number(frame, "x")) + 24, y0 = int(KorvixOnDesktop::number(frame, "y")) + 24;
    const int w = int(KorvixOnDesktop::number(frame, "w")), h = int(KorvixOnDesktop::number(frame, "h"));
    int changed = 0, all = 0;
    for (int y = y0; y < y0 + h; y += 4)
        for (int x = x0; x < x0 + w; x += 4) {
            if (!before.valid(x, y) || !after.valid(x, y)) continue;
            ++all;
            changed += before.pixel(x, y) != after.pixel(x, y);
        }
    return all ? double(changed) / all : 0;
}

}  // namespace korvix::e2e
