#pragma once
// The inside of SimDesktop: the state and the helpers the scenarios and the port
// objects (SimAccessibility, …) share.
// Everything here runs with the desktop's state held: alone, or shared by the
// reading calls, which see it const. Nothing here calls a client.

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/app/app_world.h"
#include "sim/failure_switches.h"
#include "sim/recent_log.h"
#include "sim/sim_desktop.h"

namespace korvix::sim {

struct SimDesktop::Impl {
    explicit Impl(DesktopClock& c) : clock(c) {}
    DesktopClock& clock;

    // ---- system ----
    bool trusted = true;
    bool separate_spaces = true;
    bool dark = false;
    bool low_power = false;
    bool menu_bar_hidden = false;
    macos::OsVersion os_version{15, 0, 0};
    // The keyboard layout in use (its name, one of keyboard_layout_names()), and
    // the input sources handed out, by the layout each was copied from.
    std::string keyboard_layout = "U.S.";
    std::map<std::uint64_t, std::string> input_sources;
    MissionControl mission_control_state = MissionControl::Hidden;
    bool echo_writes = true;
    bool corner_radii_available = true;
    std::optional<std::vector<macos::ManagedDisplay>> managed_spaces_override;
    int trust_prompt_count = 0;
    macos::Point cursor{400, 300};
    bool cursor_associated = true;
    std::optional<MouseButton> held_button;
    // The window a press on its title bar grabbed, and where the pointer was last.
    macos::WindowId title_drag = 0;
    macos::Point title_drag_from;

    // ---- world ----
    std::map<macos::DisplayId, SimDisplay> displays;
    macos::DisplayId main_display = 0;
    macos::DisplayId active_display = 0;
    bool asleep = false;  // while asleep no display is active
    // A display unplugged, as it was: plugging it back brings its Spaces, and the
    // windows that moved off it go back where they were.
    struct Unplugged {
        SimDisplay display;
        std::vector<SimSpace> spaces;
        struct MovedWindow {
            macos::WindowId id = 0;
            macos::SpaceId space = 0;       // where it was
            macos::Rect frame;              // where it was, in today's coordinates
            macos::SpaceId moved_to = 0;    // it goes back only from there
        };
        std::vector<MovedWindow> windows;
    };
    std::map<macos::DisplayId, Unplugged> unplugged;
    std::map<macos::SpaceId, SimSpace> spaces;
    std::map<macos::Pid, SimProcess> processes;
    std::map<macos::WindowId, SimWindow> windows;
    std::map<std::pair<macos::Pid, std::uint64_t>, macos::WindowId> window_by_element;
    std::vector<macos::WindowId> z_order;  // app windows, front to back
    macos::Pid front_pid = 0;
    std::map<macos::WindowId, std::uint64_t> menus_open;

    // ---- counters ----
    macos::Pid next_pid = 501;
    std::uint32_t next_psn_low = 0x1001;
    macos::ConnectionId next_connection = 0x1003;
    macos::WindowId next_window = 101;
    macos::SpaceId next_space = 1;
    macos::DisplayId next_display = 1;
    std::uint64_t next_ref = 1;
    std::uint64_t next_tab_group = 1;
    std::uint64_t next_sequence = 1;
    ClientId next_client = 1;
    std::uint64_t next_stack = 1;  // SimWindow::stacked_at, AppWindow::stacked_at

    // ---- clients and their registrations ----
    struct Client {
        ClientId id = 0;
        std::string name;
        macos::Pid pid = 0;  // the client's process
        macos::Psn psn;      // its serial number, told when it comes to the front
        std::shared_ptr<ClientInbox> inbox;
        macos::ConnectionId connection = 0;
        int activation_policy = macos::activation_policy::regular;
        bool finished_launching = false;
        std::uint64_t events_sent = 0;
        std::uint64_t windows_updated = 0;
    };
    std::map<ClientId, Client> clients;

    struct ObserverRegistration {
        macos::AxElement element;
        std::string notification;
        std::uint64_t refcon = 0;
    };
    struct Observer {
        macos::ObserverRef ref;
        ClientId client = 0;
        macos::Pid pid = 0;
        std::uint64_t callback = 0;
        macos::RunLoopSourceRef source;
        std::vector<ObserverRegistration> registrations;
    };
    std::map<std::uint64_t, Observer> observers;

    struct Source {
        ClientId client = 0;
        bool added = false;
        bool valid = true;
    };
    std::map<std::uint64_t, Source> sources;

    struct NotifyProc {
        ClientId client = 0;
        std::uint32_t type = 0;
        std::uint64_t callback = 0;
    };
    std::vector<NotifyProc> notify_procs;

    struct Reconfiguration {
        ClientId client = 0;
        std::uint64_t callback = 0;
    };
    std::vector<Reconfiguration> reconfigurations;

    struct CarbonHandler {
        macos::EventHandlerRef ref;
        ClientId client = 0;
        std::vector<macos::EventTypeSpec> types;
        std::uint64_t callback = 0;
    };
    std::vector<CarbonHandler> carbon_handlers;

    struct Kvo {
        ClientId client = 0;
        macos::Pid pid = 0;
        std::string key_path;
        std::uint64_t callback = 0;
    };
    std::vector<Kvo> kvos;

    struct WorkspaceObserver {
        ClientId client = 0;
        macos::NotificationCenter center{};
        std::string name;
        std::uint64_t callback = 0;
    };
    std::vector<WorkspaceObserver> workspace_observers;

    struct Tap {
        macos::TapRef ref;
        ClientId client = 0;
        std::uint64_t mask = 0;
        std::uint64_t callback = 0;
        bool enabled = true;
        bool valid = true;
        bool listen_only = false;
        macos::RunLoopSourceRef source;
    };
    std::vector<Tap> taps;  // in the order events visit them

    // ---- input pipeline ----
    struct PendingInput {
        std::uint64_t sequence = 0;
        macos::CgEvent event;
        std::vector<macos::TapRef> remaining;  // taps still to visit
        macos::TapRef waiting_on;
        macos::Instant sent_at{};
    };
    std::deque<PendingInput> inputs;
    RecentLog<InputLogEntry> input_log{kLogEntriesKept};

    // ---- the clients' own UI ----
    std::map<std::uint64_t, SimOverlay> overlays;
    std::map<std::uint64_t, SimStatusItem> status_items;
    std::map<std::uint64_t, SimMenu> menus;
    std::map<std::uint64_t, SimMenuItem> menu_items;
    std::optional<std::string> pasteboard;
    std::deque<long> alert_answers;
    std::vector<macos::AlertSpec> alerts;
    macos::ToolResult tool_result{true, 0, "", ""};
    std::vector<ToolRun> tool_runs;

    // ---- logs (the latest entries of each, SimDesktop::keep_log_entries) ----
    RecentLog<AxWriteRecord> ax_writes{kLogEntriesKept};
    RecentLog<AxActionRecord> ax_actions{kLogEntriesKept};
    RecentLog<FrontProcessCall> front_process_calls{kLogEntriesKept};
    RecentLog<EventRecordPost> event_records{kLogEntriesKept};
    RecentLog<macos::Point> cursor_warps{kLogEntriesKept};

    // Reading calls take failures too: the switches lock themselves.
    mutable FailureSwitches failures;

    // ---- delayed steps ----
    struct Timer {
        macos::Instant due{};
        std::uint64_t order = 0;
        std::function<void(Impl&)> step;
    };
    std::vector<Timer> timers;
    void schedule(macos::Duration after, std::function<void(Impl&)> step);

    // ---- helpers ----
    std::uint64_t new_ref() { return next_ref++; }
    // The status a switched call answers, if it is switched to fail now.
    std::optional<std::int32_t> failure(std::string_view call, std::string_view qualifier = {}) const {
        return failures.take(call, qualifier);
    }

    // Each lookup in a const form for reading calls too.
    Client* client(ClientId id);
    const Client* client(ClientId id) const;
    SimProcess* find_process(macos::Pid pid);
    const SimProcess* find_process(macos::Pid pid) const;
    SimProcess* find_process(macos::Psn psn);
    const SimProcess* find_process(macos::Psn psn) const;
    SimWindow* find_window(macos::WindowId id);
    const SimWindow* find_window(macos::WindowId id) const;
    SimWindow* window_of(const macos::AxElement& element);
    const SimWindow* window_of(const macos::AxElement& element) const;
    SimDisplay* find_display(macos::DisplayId id);
    const SimDisplay* find_display(macos::DisplayId id) const;
    SimDisplay* display_of_space(macos::SpaceId space);
    SimDisplay& display_at(macos::Point point);  // the display holding the point, else the nearest
    bool space_is_current(macos::SpaceId space) const;
    bool window_visible(
        const SimWindow& window) const;  // ordered in, on a current Space, not minimised
    bool window_in_ax_list(const SimWindow& window) const;
    // Whether the process is the front application: the one in front of the
    // others, unless the menu-bar application is active in front of it.
    bool frontmost(macos::Pid pid) const { return front_pid == pid && !app.active_client; }
    // Small and on every path that reads windows: inline here, so callers in any
    // file get them without a call.
    macos::AxElement app_element(macos::Pid pid) const {
        return {macos::AxElement::Kind::Application, pid, 0};
    }
    macos::AxElement window_element(const SimWindow& window) const {
        return {macos::AxElement::Kind::Window, window.pid, window.element_id};
    }
    macos::Rect visible_frame(const SimDisplay& display) const;  // top-left coordinates
    double primary_height() const;
    macos::Rect to_appkit(const macos::Rect& rect) const;
    std::string display_uuid_string(const SimDisplay& display) const;

    // ---- emitting (queued to the clients, in call order) ----
    void push(ClientId client, CallbackRecord record);
    // Drops what the client's queue still holds for a registration it removed.
    void drop_queued(ClientId client, const Removal& removal);
    // Makes `handler` (a callback token; 0 for none) the client's one in
    // `handlers`, dropping the records still queued for the one it replaces.
    template <class Removed>
    void replace_handler(std::map<ClientId, std::uint64_t>& handlers, ClientId client, std::uint64_t handler) {
        auto it = handlers.find(client);
        if (it != handlers.end() && it->second != handler) drop_queued(client, Removed{it->second});
        if (handler)
            handlers[client] = handler;
        else
            handlers.erase(client);
    }
    bool source_live(macos::RunLoopSourceRef source) const;
    // Observers of `pid` registered for `notification` on `on`; `element` is what they are told.
    void emit_ax(macos::Pid pid, const macos::AxElement& on, std::string_view notification,
                 const std::optional<macos::AxElement>& element);
    void emit_app_ax(macos::Pid pid, std::string_view notification, const SimWindow* window);
    void emit_window_ax(const SimWindow& window, std::string_view notification);
    void emit_notify(std::uint32_t type, std::vector<std::uint8_t> data);
    void emit_space_notify(std::uint32_t type, macos::SpaceId space);
    void emit_window_destroyed_notify(const SimWindow& window);
    void emit_reconfiguration(macos::DisplayId display, std::uint32_t flags);
    void emit_carbon(std::uint32_t kind, macos::Psn psn);
    void emit_kvo(macos::Pid pid, std::string_view key_path, std::int64_t value);
    void emit_workspace(macos::NotificationCenter center, std::string_view name,
                        std::optional<macos::Pid> pid = std::nullopt);

    // ---- shared scenario steps ----
    SimDisplay& add_display(const DisplaySpec& spec);
    macos::SpaceId add_space(macos::DisplayId display, int type);
    macos::Pid add_process(const AppSpec& app, bool is_dock);
    macos::WindowId add_window(macos::Pid pid, const WindowSpec& spec);
    macos::Rect place_window(const WindowSpec& spec, const SimDisplay& display, int index) const;
    void raise(macos::WindowId id);
    // Brings `pid` forward with `window` (0: its current focused window) focused.
    void activate(macos::Pid pid, macos::WindowId window);
    // Focus moves inside the frontmost app or is remembered for a background app.
    void focus_in_app(SimProcess& process, macos::WindowId window);
    // The key window of the front application takes the active menu bar to
    // its display (focused there, or moved there), as on a Mac with a Space
    // for each display.
    void menu_bar_follows(macos::WindowId window);
    // The window the app focuses when a program asks it to focus `asked`.
    macos::WindowId answered_focus(const SimProcess& process, macos::WindowId asked) const;
    macos::WindowId next_focus_candidate(macos::Pid pid, macos::WindowId except) const;
    void remove_window(macos::WindowId id, bool notify);
    void terminate(macos::Pid pid);
    // Ends the Dock and starts a fresh one, as `killall Dock` and the system do.
    void restart_dock();
    void finish_launching(macos::Pid pid);
    // Applies a frame from an accessibility write, with the real system's limits.
    void write_position(SimWindow& window, macos::Point point);
    void write_size(SimWindow& window, macos::Size size);
    // Every frame change goes through here. A window that ends up mostly on
    // another display joins that display's current Space, as the window server
    // does when a window is dragged or moved there.
    void set_frame(SimWindow& window, macos::Rect frame, bool echo);
    // The display that holds the largest part of the frame; none when no
    // display holds any of it.
    const SimDisplay* display_holding_most_of(const macos::Rect& frame) const;
    // The frame at the same place on `to` as it has on `from`, kept inside
    // `to`'s visible frame by at least 100 points.
    macos::Rect frame_carried_to(const SimDisplay& from, const SimDisplay& to, const macos::Rect& frame) const;
    void enter_full_screen(SimWindow& window);
    void exit_full_screen(SimWindow& window);
    // Moves the windows of `from` onto `to`: onto its current Space, or keeping
    // their own when those Spaces join `to`. Says where each was.
    std::vector<Unplugged::MovedWindow> relocate_windows_of_display(macos::DisplayId from, macos::DisplayId to,
                                                                    bool keep_spaces);
    // The first half of every display change: each display (and `also`) is told it begins.
    void emit_configuration_begins(std::optional<macos::DisplayId> also = std::nullopt);

    // ---- the menu-bar application's part (sim/app/) ----
    AppWorld app;
    void emit_app_notification(app_ports::NotificationCenter center, std::string_view name,
                               std::optional<macos::Pid> pid = std::nullopt);
    // A key press that no tap consumed reaches the hot key registered for its
    // chord, if there is one; true then.
    bool deliver_hot_key(const macos::CgEvent& event);
    // The hot key registered for the chord of a key event, if any.
    const AppHotKey* hot_key_for(const macos::CgEvent& event) const;
    // What a running application does when asked to quit.
    void request_quit(macos::Pid pid);
    // The Dock's preferences ("com.apple.dock") say what the main display's
    // Dock shows, so a Dock that restarts and reads them comes back the same:
    // auto-hide for a hidden Dock, the edge it stands on, its tile size
    // (sim/app/sim_app_tools.cpp).
    void write_dock_preferences();

    // ---- the menu-bar application's own windows (sim/app/app_windows.cpp) ----
    // Input that reached the desktop past the taps and the hot keys: the pointer
    // over one of those windows, a drag or release of a press that went to one,
    // the keys while one is key. True when a window took it; a press elsewhere
    // is also told to the applications (and goes on).
    bool deliver_to_app_windows(const macos::CgEvent& event);
    // The window that takes the pointer at `point`, if one does: the front-most
    // of those that show there and do not let clicks through, unless another
    // application's window is in front of it.
    std::optional<AppWindowKey> app_window_at(macos::Point point) const;
    // Every window that shows, front to back: higher levels first, then the
    // later stacked.
    std::vector<const AppWindow*> app_windows_front_to_back() const;
    // One window as the window server stacks it: an application's, a client's
    // own overlay, or one of the menu-bar application's own windows.
    struct StackedWindow {
        macos::WindowId id = 0;
        macos::Rect frame;  // top-left coordinates
        macos::ConnectionId owner = 0;
        std::optional<macos::Pid> pid;  // none for a client's overlay
        int level = 0;
        bool on_screen = false;
        bool takes_clicks = true;  // a window of the menu-bar application that lets clicks through does not
    };
    // Every window front to back, as the window server orders them: higher
    // levels first (the menu-bar application's windows before the overlays of
    // their level); at level 0 the menu-bar application's normal windows stand
    // among the applications' windows by when each last came forward.
    std::vector<StackedWindow> window_stack() const;
    void activate_app_client(AppClientId client);
    // The key window of `client` closed: while the client is the active
    // application and none of its windows is key, its next window in front
    // order that can be key is made key (`sheet_of`: the window the closed one
    // was a sheet of, which comes first), as AppKit does.
    void pass_key_on(AppClientId client, std::uint64_t sheet_of);
    // The window that holds the keys for `window`: its front-most sheet that
    // can be key (and that sheet's own, and so on), else the window itself.
    const AppWindow* key_holder_of(const AppWindow& window) const;
    // The pointer no longer rests on, or is held by, windows gone or hidden.
    void forget_app_window_pointer(const AppWindowKey& key);
    void remove_app_windows_of(AppClientId client);
    // The centre of the first visible element named `name` (identifier, else
    // label) in the windows, front-most first; the message says what was
    // looked for and what shows.
    korvix::Result<macos::Point> find_app_element(std::string_view name) const;
    // The first element named so, as find_app_element looks, whether it is
    // in view or scrolled out of it; none when there is none.
    const app_ports::WindowElement* first_app_element(std::string_view name) const;

    // ---- the update framework inside the application (sim/app/sim_app_updater.cpp) ----
    // Tells the controller's observer when its "can check for updates" changed.
    void set_updater_can_check(std::uint64_t controller, bool can_check);
    // The user asked the controller to check: its window shows what the feed
    // answers (or, while one shows, comes forward).
    void check_for_updates(std::uint64_t controller);
    // Input that landed on one of the framework's windows: a button clicked,
    // Return (the default button) or Escape (the first) pressed.
    void updater_window_input(const AppWindowKey& key, app_ports::AppWindowEventKind kind,
                              const app_ports::AppWindowEvent& event);
    // Its window answered with the button's title: it goes, and the updater can check again.
    void close_updater_window(const AppWindowKey& key, std::string choice);

    // ---- the menu-bar application's menus (sim/app/main_menus.cpp) ----
    // The menus the menu bar shows for an application of its own (AppWorld::menu_bar_client); empty for none.
    const std::vector<app_ports::Menu>& menu_bar_menus() const;
    // A key press that is the key equivalent of an enabled item of those menus
    // goes to that item; true then.
    bool deliver_menu_key(const macos::CgEvent& event);
    void send_menu_choice(AppClientId client, std::uint64_t tag, std::optional<app_ports::AppWindowEvent> key);

    // ---- input ----
    void pump_inputs();
    void finish_input(PendingInput input, bool consumed);
    // A press, drag or release that reached the desktop: title-bar grabs move windows.
    void follow_title_drag(const macos::CgEvent& event);
    void inject_locked(const macos::CgEvent& event);
    bool tap_wants(const Tap& tap, std::uint32_t type) const;
    Tap* find_tap(macos::TapRef ref);
};

// The UUID bytes of a display: fixed per id, so runs repeat.
macos::Uuid display_uuid_for(macos::DisplayId id);

// The number of the update framework's window of a controller, apart from
// the application's own window numbers.
std::uint64_t updater_window_id(std::uint64_t controller);
// That window as the framework shows what the feed answered, placed on `screen`
// (the main display below the menu bar): its heading, detail and buttons.
app_ports::AppWindowRecord updater_window_record(std::uint64_t controller, const app_ports::UpdaterHost& host,
                                                 const UpdateFeed& feed, const macos::Rect& screen);

}  // namespace korvix::sim
