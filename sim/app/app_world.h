#pragma once
// The part of the simulated desktop that only the menu-bar application uses:
// other programs' preference domains, the command-line tools it runs, the
// installed applications and how running ones answer a request to quit, the
// login item, global hot keys, the application's status item, its own windows
// and its notifications, URLs opened and files revealed, the file panels, the
// screen reader, and the system facts it reads. Plain data inside
// SimDesktop::Impl, guarded by the desktop's mutex.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/core/ports/app_ports.h"
#include "base/json/value.h"

namespace korvix::sim {

using AppClientId = std::uint32_t;
namespace app_ports = korvix_app::ports;

// How a running application answers NSRunningApplication terminate.
enum class QuitAnswer : std::uint8_t { accept, decline, delay };

struct QuitBehaviour {
    QuitAnswer answer = QuitAnswer::accept;
    double delay_seconds = 0;  // for delay: it quits this long after the request
};

// What a tool does when the application runs it, by tool name ("killall",
// "defaults", "tccutil"); a tool without an entry succeeds with its effect.
struct ToolBehaviour {
    std::optional<std::int32_t> exit_status;  // not 0: the tool fails so, without its effect
    std::optional<std::string> launch_failure;
    bool hang = false;  // never ends on its own: the caller's time-out stops it
};

struct AppToolRun {
    std::string path;
    std::vector<std::string> arguments;
    app_ports::ToolOutcome outcome;
};

struct InstalledApp {
    std::string bundle_id;
    std::string name;
    std::string path;  // "/Applications/<name>.app"
    bool has_icon = true;
};

struct AppHotKey {
    app_ports::HotKeyRef ref;
    AppClientId client = 0;
    std::uint32_t key_code = 0;
    std::uint32_t modifiers = 0;  // Carbon bits
    app_ports::HotKeyID identity;
};

struct AppHotKeyHandler {
    AppClientId client = 0;
    std::uint64_t callback = 0;  // token of (handler, context)
};

struct AppNotificationObserver {
    AppClientId client = 0;
    app_ports::NotificationCenter center{};
    std::string name;
    std::uint64_t callback = 0;  // token of (callback, observer)
};

struct AppStatusItem {
    app_ports::StatusItemRef ref;
    AppClientId owner = 0;
    double length = app_ports::variableStatusItemLength;
    std::optional<app_ports::StatusItemImage> image;
    double alpha = 1;
    std::string accessibility_label;
    std::string tool_tip;
    std::uint64_t action = 0;  // token of (action, target); 0: none
};

// One of the application's own windows, as it last described and drew it.
struct AppWindow {
    AppClientId owner = 0;
    // Its number in the window server, as any other window has one: hit tests
    // and window lists name it so.
    std::uint32_t server_id = 0;
    app_ports::AppWindowRecord record;
    std::optional<app_ports::AppWindowImage> image;
    // Its place among the windows of its level (and, at level 0, among the other
    // applications' windows): the later, the further in front.
    std::uint64_t stacked_at = 0;
    std::uint64_t records_received = 0;
    std::uint64_t images_received = 0;
    // Once it stopped showing (AppWorld::windows_gone): the number of that
    // going among all the applications' windows (AppWorld::goings); 0 before.
    std::uint64_t gone_at = 0;
    // A window of the update framework inside the application (the
    // controller's number): the desktop describes and draws it and answers
    // its input itself; 0 for the application's own windows.
    std::uint64_t updater = 0;
};
using AppWindowKey = std::pair<AppClientId, std::uint64_t>;  // owner, the owner's id

// A file panel the application ran, and how it was answered (none: cancelled).
struct ShownFilePanel {
    AppClientId client = 0;
    app_ports::FilePanelRequest request;
    std::optional<std::vector<std::string>> answer;
    bool scripted = false;  // false: nobody had said what to answer, so it was cancelled
};

struct Announcement {
    AppClientId client = 0;
    std::string text;
    std::int32_t priority = 0;
};

// Where the VoiceOver cursor stands: an element of one of an application's windows.
struct VoiceOverCursor {
    AppClientId client = 0;
    std::uint64_t window = 0;  // the owner's id
    std::string element;       // its identifier
};

// The program a login item starts, and the session's environment it starts in:
// those of the process that registered it.
struct LoginItemProgram {
    std::string path;
    std::vector<std::string> environment;  // "NAME=value"
};

// What the update feed answers a check: a newer version on offer, or a
// failure with its text; neither: the application is up to date.
struct UpdateFeed {
    std::optional<std::string> offers;
    std::optional<std::string> failure;
};

// A choice the user made in the update framework's window ("OK", "Install
// Update", "Remind Me Later").
struct UpdateChoice {
    AppClientId client = 0;
    std::string choice;
    std::string version;  // the version the window spoke of
};

// One standard updater controller an application created, with its updater.
struct AppUpdater {
    AppClientId owner = 0;
    app_ports::UpdaterHost host;
    // Whether it can check for updates now: not while a check's window shows.
    bool can_check = true;
    std::uint64_t observer = 0;  // token of (observer, context); 0: none
    int checks = 0;              // user-initiated checks asked for
};

// The desktop's System Settings window, once something opened it: the pane it shows.
struct SystemSettingsWindow {
    std::string pane;
    int openings = 0;
};

struct AppWorld {
    // Preference domains by name, then key; values are property-list values.
    std::map<std::string, std::map<std::string, korvix::json::Value>, std::less<>> domains;
    // The application's own defaults live in its domain.
    std::string own_domain = "com.korvix.mac";

    std::map<std::string, ToolBehaviour, std::less<>> tool_behaviours;
    std::vector<AppToolRun> tool_runs;

    std::map<std::string, InstalledApp, std::less<>> installed;  // by bundle id
    std::map<std::int32_t, QuitBehaviour> quit_behaviours;      // by pid; none: accept
    std::vector<std::int32_t> quit_requests;

    app_ports::LoginItemStatus login_item = app_ports::LoginItemStatus::notRegistered;
    bool login_item_needs_approval = false;  // registering leaves it waiting for approval
    std::optional<std::string> login_item_failure;  // registering and unregistering fail so
    std::optional<LoginItemProgram> login_item_program;  // none until an application registers itself
    std::optional<SystemSettingsWindow> system_settings;
    // The Apple event each process was launched with (a login item's, marked so), by pid.
    std::map<std::int32_t, app_ports::AppleEvent> launch_events;

    std::vector<AppHotKeyHandler> hot_key_handlers;
    std::vector<AppHotKey> hot_keys;
    std::vector<AppNotificationObserver> observers;
    std::map<std::uint64_t, AppStatusItem> status_items;

    // The update framework's controllers by their number, what the feed
    // answers their checks, and what the user chose in their windows.
    std::map<std::uint64_t, AppUpdater> updaters;
    UpdateFeed update_feed;
    std::vector<UpdateChoice> update_choices;

    std::vector<std::string> opened_urls;
    std::vector<std::string> revealed;
    std::int64_t pasteboard_changes = 0;

    std::optional<double> boot_time = 1'700'000'000;  // seconds since 1970
    std::vector<std::string> languages{"en-US"};
    // The element click-element last turned the wheel for, and its frame then:
    // the wheel turns again once the application has shown that step (or it
    // was asked so often meanwhile that the step must have been lost).
    struct ElementScroll {
        std::string name;
        korvix_app::geometry::Rect frame;
        int asked = 0;
    };
    std::optional<ElementScroll> element_scroll;
    app_ports::DisplayOptions display_options;
    bool trust_granted_on_prompt = false;  // the user answers the prompt by allowing

    // Per client: the activation policy, and the client in front (0: another application).
    std::map<AppClientId, app_ports::ActivationPolicy> activation_policies;
    AppClientId active_client = 0;
    // Per client: its menus (NSApp.mainMenu) and who hears the items chosen.
    std::map<AppClientId, std::vector<app_ports::Menu>> main_menus;
    std::map<AppClientId, std::uint64_t> menu_action_handlers;  // token of (handler, context)
    // The client whose menus the menu bar shows: the active one, when it has
    // the regular policy and menus; 0 for none (sim/app/main_menus.cpp).
    AppClientId menu_bar_client() const;

    // The applications' own windows, and who hears their input.
    std::map<AppWindowKey, AppWindow> windows;
    // How often one of them has stopped showing (hidden or removed), and the
    // last ones that did as they last showed, oldest first: a window that came
    // and went between two looks, a notice on a busy machine, is still seen
    // to have shown. Their records are kept, not their pictures, which nothing
    // draws any more (a window's picture can be megabytes).
    std::uint64_t goings = 0;
    std::deque<AppWindow> windows_gone;
    static constexpr std::size_t windows_gone_kept = 32;
    void note_gone(const AppWindow& window) {
        windows_gone.push_back(window);
        windows_gone.back().gone_at = ++goings;
        windows_gone.back().image.reset();
        if (windows_gone.size() > windows_gone_kept) windows_gone.pop_front();
    }
    std::map<AppClientId, std::uint64_t> window_event_handlers;  // token of (handler, context)
    AppWindowKey pointer_over{};  // the window under the pointer, {0, 0} for none
    AppWindowKey pointer_grab{};  // the window a press went to, until the release

    // The next answers of file panels, in order (none: cancel), and the panels run.
    std::deque<std::optional<std::vector<std::string>>> panel_answers;
    std::vector<ShownFilePanel> panels;

    bool voice_over = false;
    std::vector<Announcement> announcements;
    std::optional<VoiceOverCursor> voice_over_cursor;  // none until an application moves it
    int beeps = 0;
    // Lookups of applications' icons and names, by bundle identifier.
    std::map<std::string, int, std::less<>> icon_lookups;
    std::map<std::string, int, std::less<>> name_lookups;
};

}  // namespace korvix::sim
