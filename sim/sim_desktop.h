#pragma once
// SimDesktop: one simulated macOS desktop. It holds the whole world (displays,
// Spaces, processes, windows, the pointer, the engine's own UI), answers the
// port calls of every connected client, applies writes the way the real system
// does (clamping, echoed notifications), and queues each client's callbacks in
// that client's inbox, in the order the real system sends them.
//
// The port objects of each client (SimAccessibility, SimWindowServer, …, see
// sim_ports.h) change the state through lock() and read it through read(): calls
// that only read (attribute reads, window lists, process queries) hold the state
// shared and run side by side, calls that change it hold it alone. Driver calls
// (launch an app, move a window, press a key, …) stand for the user and the rest
// of the system. No client callback ever runs while the state is held.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/macos/accessibility_port.h"
#include "engine/platform/macos/display_port.h"
#include "engine/platform/macos/input_tap_port.h"
#include "engine/platform/macos/process_port.h"
#include "engine/platform/macos/run_loop_port.h"
#include "engine/platform/macos/ui_port.h"
#include "engine/platform/macos/window_server_port.h"
#include "engine/platform/macos/workspace_port.h"
#include "base/result.h"
#include "sim/app/app_world.h"
#include "sim/client_inbox.h"
#include "sim/desktop_clock.h"
#include "sim/sim_state.h"
#include "sim/world.h"

namespace korvix::sim {

enum class MouseButton { Left, Right };

// The strip at the top of a window where a press grabs the window itself.
inline constexpr double kTitleBarHeight = 28;

// What a test or the command line asks for when it opens a window.
struct OpenWindowRequest {
    WindowSpec spec;
    bool focus = true;  // like a real app: the new window becomes focused and its app frontmost
};

// Where a display of `size` stands on `side` ("rightOf", "leftOf", "below",
// "above") of one whose bounds are `anchor`, its top or left edges in line.
macos::Rect display_beside(const macos::Rect& anchor, macos::Size size, std::string_view side);
// A display plugged in at `bounds`: an external one, its menu bar 24 points tall.
DisplaySpec plugged_display(const macos::Rect& bounds);

// CFUUIDCreateString / CFUUIDCreateFromString: "37D8832A-2D66-42CA-B9F7-8F3000000001".
std::string uuid_text(const macos::Uuid& uuid);
std::optional<macos::Uuid> parse_uuid_text(std::string_view text);

class SimDesktop {
public:
    explicit SimDesktop(const WorldSpec& world, bool virtual_time = false);
    ~SimDesktop();
    SimDesktop(const SimDesktop&) = delete;
    SimDesktop& operator=(const SimDesktop&) = delete;

    DesktopClock& clock() { return clock_; }

    struct Impl;
    // The state held alone, for as long as this lives.
    class Locked {
    public:
        Impl& operator*() const { return state_; }
        Impl* operator->() const { return &state_; }

    private:
        friend class SimDesktop;
        Locked(std::shared_mutex& mutex, Impl& state) : lock_(mutex), state_(state) {}
        std::unique_lock<std::shared_mutex> lock_;
        Impl& state_;
    };
    Locked lock() { return Locked(mutex_, *impl_); }
    // The state held for reading, shared with other readers, for as long as this
    // lives. What a reader may not change is const; the little a read does change
    // (failure switches counting down, see Impl) keeps its own lock.
    class Reading {
    public:
        const Impl& operator*() const { return state_; }
        const Impl* operator->() const { return &state_; }

    private:
        friend class SimDesktop;
        Reading(std::shared_mutex& mutex, const Impl& state) : lock_(mutex), state_(state) {}
        std::shared_lock<std::shared_mutex> lock_;
        const Impl& state_;
    };
    Reading read();
    // Runs in every read(), with the state held for reading: a test holds a read
    // there to see another go on meanwhile. Set before any client connects.
    void set_while_reading(std::function<void()> hook) { while_reading_ = std::move(hook); }

    // ---- clients -------------------------------------------------------------
    // `pid`: the client's process.
    ClientId connect(std::shared_ptr<ClientInbox> inbox, std::string name, macos::Pid pid);
    // Drops every registration and every window of the client; the world stays.
    void disconnect(ClientId client);

    // Runs the desktop's own delayed steps that are due. A waiting client calls
    // this; the daemon also calls it on its own.
    void run_due_timers();
    std::optional<macos::Instant> next_timer_due();
    // The client's wait inside next_event: in virtual time it moves the clock to
    // the deadline or the next delayed step; in real time it blocks on the inbox.
    void wait_for_client(ClientId client, ClientInbox& inbox, macos::Instant deadline);

    // ---- driver: applications ---------------------------------------------------
    // Launches an app and makes it frontmost; its windows open as open_window does.
    macos::Pid launch_app(const AppSpec& app);
    void quit_app(macos::Pid pid);
    void activate_app(macos::Pid pid);
    void hide_app(macos::Pid pid);
    void unhide_app(macos::Pid pid);
    void finish_launching(macos::Pid pid);
    void set_activation_policy(macos::Pid pid, int policy);
    void set_ax_ready(macos::Pid pid, bool ready);
    void set_refused_notifications(macos::Pid pid, std::set<std::string> names);
    void set_enhanced_ui(macos::Pid pid, EnhancedUi state, bool write_reports_error = false,
                         bool write_fails = false);
    void remove_running_application(
        macos::Pid pid);  // the process stays, NSRunningApplication goes
    // How the app answers focus requests made by programs (a redirect names one of its windows).
    void set_focus_answer(macos::Pid pid, FocusAnswer answer, macos::WindowId redirect_to = 0);

    // ---- driver: windows -----------------------------------------------------
    // 0 when the pid is unknown.
    macos::WindowId open_window(macos::Pid pid, const OpenWindowRequest& request);
    void close_window(macos::WindowId id);
    // A user move or resize: no clamping to the display, min/max size still hold.
    void user_set_frame(macos::WindowId id, macos::Rect frame);
    // The application moves or resizes its window without telling anyone.
    void set_frame_quietly(macos::WindowId id, macos::Rect frame);
    // The window goes without a notification: ordered out, its element no longer answers.
    void close_window_quietly(macos::WindowId id);
    // A sheet (or drawer) of `parent`: a child window of its app, listed among the
    // parent's associated windows. 0 when `parent` is unknown.
    macos::WindowId open_sheet(macos::WindowId parent, std::string title, bool drawer = false);
    void minimize(macos::WindowId id);
    void deminimize(macos::WindowId id);
    void set_title(macos::WindowId id, std::string title);
    // The user clicks the window: its app comes forward and the window is raised and focused.
    void focus_window(macos::WindowId id);
    void open_menu(macos::WindowId id);
    void close_menu(macos::WindowId id);
    // A new native tab of `id`'s tab group; it becomes the front tab. 0 when `id` is unknown.
    macos::WindowId add_tab(macos::WindowId id, std::string title);
    void select_tab(macos::WindowId id);
    void set_full_screen(macos::WindowId id, bool full_screen);
    void move_window_to_space(macos::WindowId id, macos::SpaceId space);
    // Edits a window's fixed facts (role, sizes, tags, clamps, failing reads, …).
    void edit_window(macos::WindowId id, const std::function<void(SimWindow&)>& edit);

    // ---- driver: Spaces and displays --------------------------------------------
    macos::SpaceId create_space(macos::DisplayId display, int type = 0);
    void destroy_space(macos::SpaceId space);
    void switch_space(macos::DisplayId display, macos::SpaceId space);
    void set_active_display(macos::DisplayId display);
    macos::DisplayId add_display(const DisplaySpec& display);
    // Unplugs a display: its windows move to another display, and its Spaces
    // join that display (as macOS does) or, kept apart, go away with it. Either
    // way reconnect_display brings them back.
    void remove_display(macos::DisplayId display, bool keep_spaces_apart = false);
    // Plugs an unplugged display back in, with its id, Spaces and windows; false
    // for a display that was not unplugged.
    bool reconnect_display(macos::DisplayId display);
    void move_display(macos::DisplayId display, macos::Point origin);
    void resize_display(macos::DisplayId display, macos::Size size);

    // ---- driver: system ------------------------------------------------------
    void mission_control(MissionControl state);
    void restart_dock();
    // The Dock of a display (the main one when none is named).
    void set_dock(DockEdge edge, double size, std::optional<macos::DisplayId> display = std::nullopt);
    void set_theme(bool dark);
    void set_menu_bar_hidden(bool hidden);
    // Sleep turns every display off (no display is active) until wake.
    void sleep();
    void wake();
    void set_low_power_mode(bool on);
    void set_trust(bool trusted);
    void set_separate_spaces(bool on);
    void set_os_version(macos::OsVersion version);
    // The keyboard layout in use, by name (see keyboard_layout_named in
    // sim_text_input.h); false, and nothing changes, for a layout it does not have.
    bool set_keyboard_layout(std::string_view name);
    std::string keyboard_layout();
    void set_echo_writes(bool echo);  // echo AXWindowMoved/Resized for AX writes
    void set_corner_radii_available(bool available);
    // Answers SLSCopyManagedDisplaySpaces with these records instead of the real ones
    // (a missing "Spaces", a negative "id64", "Main"); none goes back to the real ones.
    void set_managed_spaces_override(std::optional<std::vector<macos::ManagedDisplay>> records);
    // Makes calls named `call` ("AXObserverAddNotification", or with a qualifier,
    // "AXUIElementCopyAttributeValue:AXWindows", "AXObserverCreate:<pid>") answer
    // `code`: `times` times, or always (< 0).
    void fail(std::string call, std::int32_t code, int times = -1);
    void clear_failures();
    void set_alert_answers(std::vector<long> answers);  // next answers of run_modal_alert
    void set_tool_result(macos::ToolResult result);

    // ---- driver: input -------------------------------------------------------
    // Sends an event through the taps in order; the verdicts land in input_log().
    void inject(const macos::CgEvent& event);
    void set_pointer(macos::Point point);
    // The mouse, with CGEventFlags of the modifier keys held. A press that reaches
    // a window's title bar lets the window follow the pointer until the release,
    // as a person drags a window by its title.
    void press(macos::Point at, MouseButton button = MouseButton::Left, std::uint64_t flags = 0);
    void release(macos::Point at, MouseButton button = MouseButton::Left, std::uint64_t flags = 0);
    // A drag of the held button, or a plain move when none is held.
    void move_pointer(macos::Point to, std::uint64_t flags = 0);
    // Press at `from`, `steps` equal moves to `to`, release there.
    void drag(macos::Point from, macos::Point to, int steps, MouseButton button = MouseButton::Left,
              std::uint64_t flags = 0);
    void timeout_tap(macos::TapRef tap);
    void invalidate_tap(macos::TapRef tap);
    // Clicks a status-menu item by title; false when no enabled item has that title.
    bool click_menu_item(std::string_view title);
    void advance_time(macos::Duration by);

    // ---- driver: the menu-bar application's side of the system ---------------
    // (sim/app/app_scenarios.cpp)
    // A value in another program's preference domain; none removes it.
    void set_preference(std::string_view domain, std::string_view key,
                        std::optional<korvix::json::Value> value);
    std::optional<korvix::json::Value> preference(std::string_view domain, std::string_view key);
    // How a tool ("killall", "defaults", "tccutil") behaves from now on; none: normally.
    void set_tool_behaviour(std::string name, std::optional<ToolBehaviour> behaviour);
    void install_app(InstalledApp app);
    void set_quit_behaviour(macos::Pid pid, QuitBehaviour behaviour);
    void set_login_item(app_ports::LoginItemStatus status, bool needs_approval = false,
                        std::optional<std::string> failure = std::nullopt);
    void set_display_options(app_ports::DisplayOptions options);
    void set_languages(std::vector<std::string> languages);
    void set_boot_time(std::optional<double> seconds);
    // Whether the user answers the Accessibility prompt by allowing.
    void set_trust_granted_on_prompt(bool granted);
    void post_app_notification(app_ports::NotificationCenter center, std::string_view name);
    // Clicks an application's status item (the oldest when none is named);
    // false when there is none.
    bool click_app_status_item(std::optional<std::uint64_t> item = std::nullopt);
    // Moves the pointer to the centre of the first visible element named so
    // (its identifier, else its label) in the applications' own windows,
    // front-most first, and clicks there; where it clicked.
    korvix::Result<macos::Point> click_app_element(std::string_view name);
    // When that element is scrolled out of view, brings it a step nearer, as a
    // UI-test driver does before a click: the pointer goes over its scroll area
    // and the wheel turns towards it (once the application has shown the last
    // step). True when there is nothing to scroll: it is in view, or there is
    // no such element (the click says why).
    bool scroll_app_element_into_view(std::string_view name);
    // Chooses an item of the menus the menu bar shows by its titles: the menu's,
    // the item's, and a submenu's item's; says what is missing or disabled.
    korvix::Status click_app_menu_item(const std::vector<std::string>& titles);
    // The desktop starts the registered login item's program as macOS does at
    // login, with the open-application event marked as a login-item launch:
    // `spawn` starts it (in the daemon, a real process) and gives its pid.
    korvix::Result<macos::Pid> launch_login_item(
        const std::function<korvix::Result<macos::Pid>(const LoginItemProgram&)>& spawn);
    // The Apple event the process `pid` was launched with.
    void set_launch_event(macos::Pid pid, app_ports::AppleEvent event);
    // The answer the next file panel gets (none: the user cancels).
    void answer_file_panel(std::optional<std::vector<std::string>> paths);
    void set_voice_over(bool on);
    // What the update feed answers the update framework's next checks.
    void set_update_feed(UpdateFeed feed);
    // A copy of the application's side of the world.
    AppWorld app_world();

    // ---- queries -------------------------------------------------------------
    WorldSnapshot snapshot();
    std::optional<SimWindow> window(macos::WindowId id);
    std::optional<SimProcess> process(macos::Pid pid);
    macos::Pid dock_pid();
    // The logs of the calls and inputs the desktop took, oldest first: the
    // latest kLogEntriesKept of each (keep_log_entries), so a long busy run
    // does not grow them without end.
    static constexpr std::size_t kLogEntriesKept = 10'000;
    void keep_log_entries(std::size_t entries);
    std::vector<AxWriteRecord> ax_writes();
    std::vector<AxActionRecord> ax_actions();
    std::vector<FrontProcessCall> front_process_calls();
    std::vector<EventRecordPost> event_records();
    std::vector<InputLogEntry> input_log();
    std::vector<ToolRun> tool_runs();
    std::vector<macos::AlertSpec> alerts_shown();
    std::vector<macos::Point> cursor_warps();
    std::optional<std::string> pasteboard();
    int trust_prompts();
    int pending_inputs();
    std::uint64_t send_event_count(ClientId c);
    std::vector<macos::ObserverRef> live_observers(macos::Pid pid);
    std::size_t tap_count();

private:
    // Runs `f` on the state with the mutex held.
    template <class F>
    decltype(auto) locked(F&& f) {
        std::lock_guard lock(mutex_);
        return f(*impl_);
    }

    DesktopClock clock_;
    std::unique_ptr<Impl> impl_;
    std::shared_mutex mutex_;
    std::function<void()> while_reading_;
};

}  // namespace korvix::sim
