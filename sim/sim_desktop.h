#pragma once
// SimDesktop: one simulated macOS desktop. It holds the whole world (displays,
// Spaces, processes, windows, the pointer, the engine's own UI), answers the
// port calls of every connected client, applies writes the way the real system
// does (clamping, echoed notifications), and queues each client's callbacks in
// that client's inbox, in the order the real system sends them.
//
// Port calls take the calling client first. Driver calls (launch an app, move a
// window, press a key, …) stand for the user and the rest of the system.
// One mutex guards the state; no client callback ever runs while it is held.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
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
#include "sim/client_inbox.h"
#include "sim/sim_clock.h"
#include "sim/sim_state.h"
#include "sim/world.h"

namespace korvix::sim {

// Answer of add_kvo_observer: whether it was registered and the initial value to tell.
struct KvoAddResult {
    bool added = false;
    std::optional<macos::KvoChange> initial;
};

// What a test or the command line asks for when it opens a window.
struct OpenWindowRequest {
    WindowSpec spec;
    bool focus = true;  // like a real app: the new window becomes focused and its app frontmost
};

// CFUUIDCreateString / CFUUIDCreateFromString: "37D8832A-2D66-42CA-B9F7-8F3000000001".
std::string uuid_text(const macos::Uuid& uuid);
std::optional<macos::Uuid> parse_uuid_text(std::string_view text);

class SimDesktop {
public:
    explicit SimDesktop(const WorldSpec& world, bool virtual_time = false);
    ~SimDesktop();
    SimDesktop(const SimDesktop&) = delete;
    SimDesktop& operator=(const SimDesktop&) = delete;

    SimClock& clock() { return clock_; }

    // ---- clients -------------------------------------------------------------
    ClientId connect(std::shared_ptr<ClientInbox> inbox, std::string name);
    // Drops every registration and every window of the client; the world stays.
    void disconnect(ClientId client);

    // Runs the desktop's own delayed steps that are due. A waiting client calls
    // this; the daemon also calls it on its own.
    void run_due_timers();
    std::optional<macos::Instant> next_timer_due();
    // The client's wait inside next_event: in virtual time it moves the clock to
    // the deadline or the next delayed step; in real time it blocks on the inbox.
    void wait_for_client(ClientId client, ClientInbox& inbox, macos::Instant deadline);

    // ---- accessibility -------------------------------------------------------
    bool ax_is_process_trusted(ClientId c);
    bool ax_is_process_trusted_with_options(ClientId c, bool prompt);
    macos::AxElement ax_create_system_wide(ClientId c);
    std::optional<macos::AxElement> ax_create_application(ClientId c, macos::Pid pid);
    macos::AxError ax_set_messaging_timeout(ClientId c, const macos::AxElement& element,
                                            float seconds);
    macos::AxAttributeResult ax_copy_attribute_value(ClientId c, const macos::AxElement& element,
                                                     std::string_view attribute);
    macos::AxError ax_set_attribute_value(ClientId c, const macos::AxElement& element,
                                          std::string_view attribute, const macos::AxValue& value);
    macos::AxSettableResult ax_is_attribute_settable(ClientId c, const macos::AxElement& element,
                                                     std::string_view attribute);
    macos::AxError ax_perform_action(ClientId c, const macos::AxElement& element,
                                     std::string_view action);
    macos::AxPidResult ax_element_pid(ClientId c, const macos::AxElement& element);
    macos::AxWindowIdResult ax_window_id(ClientId c, const macos::AxElement& element);
    std::optional<macos::AxElement> ax_create_with_remote_token(
        ClientId c, std::span<const std::uint8_t> token);
    macos::AxObserverResult ax_observer_create(ClientId c, macos::Pid pid, std::uint64_t callback);
    macos::AxError ax_observer_add_notification(ClientId c, macos::ObserverRef observer,
                                                const macos::AxElement& element,
                                                std::string_view notification,
                                                std::uint64_t refcon);
    macos::AxError ax_observer_remove_notification(ClientId c, macos::ObserverRef observer,
                                                   const macos::AxElement& element,
                                                   std::string_view notification);
    std::optional<macos::RunLoopSourceRef> ax_observer_run_loop_source(ClientId c,
                                                                       macos::ObserverRef observer);
    void ax_observer_release(ClientId c, macos::ObserverRef observer);

    // ---- window server -------------------------------------------------------
    macos::ConnectionId ws_main_connection_id(ClientId c);
    macos::ConnectionForPsnResult ws_connection_for_psn(ClientId c, macos::ConnectionId cid,
                                                        macos::Psn psn);
    int ws_space_management_mode(ClientId c, macos::ConnectionId cid);
    macos::CgError ws_register_connection_notify_proc(ClientId c, macos::ConnectionId cid,
                                                      std::uint32_t type, std::uint64_t callback);
    int ws_space_type(ClientId c, macos::ConnectionId cid, macos::SpaceId space);
    std::optional<std::vector<macos::ManagedDisplay>> ws_copy_managed_display_spaces(
        ClientId c, macos::ConnectionId cid);
    macos::SpaceId ws_managed_display_current_space(ClientId c, macos::ConnectionId cid,
                                                    std::string_view display_uuid);
    std::optional<std::string> ws_copy_active_menu_bar_display_identifier(ClientId c,
                                                                          macos::ConnectionId cid);
    macos::MenubarHeightResult ws_display_menubar_height(ClientId c, macos::DisplayId display);
    std::optional<std::vector<macos::WindowId>> ws_copy_windows_with_options_and_tags(
        ClientId c, macos::ConnectionId cid, macos::ConnectionId owner,
        std::span<const macos::SpaceId> spaces, std::uint32_t options, std::uint64_t set_tags,
        std::uint64_t clear_tags);
    std::optional<std::vector<macos::WindowQueryRecord>> ws_query_windows(
        ClientId c, macos::ConnectionId cid, std::span<const macos::WindowId> windows);
    bool ws_has_corner_radii(ClientId c);
    std::optional<std::vector<std::int64_t>> ws_copy_corner_radii(ClientId c,
                                                                  macos::ConnectionId cid,
                                                                  macos::WindowId window);
    std::optional<std::vector<std::int64_t>> ws_copy_associated_windows(ClientId c,
                                                                        macos::ConnectionId cid,
                                                                        macos::WindowId window);
    macos::FindWindowResult ws_find_window_and_owner(ClientId c, macos::ConnectionId cid,
                                                     macos::WindowId start, int direction,
                                                     int flags, macos::Point point);
    macos::OrderedInResult ws_window_is_ordered_in(ClientId c, macos::ConnectionId cid,
                                                   macos::WindowId window);
    macos::CursorResult ws_current_cursor_location(ClientId c, macos::ConnectionId cid);
    macos::CgError ws_set_window_list_brightness(ClientId c, macos::ConnectionId cid,
                                                 std::span<const macos::WindowId> windows,
                                                 std::span<const float> levels);
    macos::FrontProcessResult ws_front_process(ClientId c);
    macos::CgError ws_set_front_process_with_options(ClientId c, macos::Psn psn,
                                                     macos::WindowId window, std::uint32_t options);
    macos::CgError ws_post_event_record_to(ClientId c, macos::Psn psn,
                                           std::span<const std::uint8_t> record);
    std::optional<std::vector<macos::WindowInfo>> ws_copy_window_list_info(
        ClientId c, std::uint32_t options, macos::WindowId relative_to);

    // ---- displays ------------------------------------------------------------
    macos::ActiveDisplaysResult dp_active_display_list(ClientId c);
    std::optional<macos::Rect> dp_display_bounds(ClientId c, macos::DisplayId display);
    std::optional<macos::Uuid> dp_create_uuid_from_display_id(ClientId c, macos::DisplayId display);
    macos::DisplayId dp_display_id_from_uuid(ClientId c, const macos::Uuid& uuid);
    macos::CgError dp_register_reconfiguration_callback(ClientId c, std::uint64_t callback);
    macos::CgError dp_remove_reconfiguration_callback(ClientId c, std::uint64_t callback);
    macos::CgError dp_set_local_events_suppression_interval(ClientId c, double seconds);
    macos::CgError dp_warp_mouse_cursor_position(ClientId c, macos::Point point);
    macos::CgError dp_associate_mouse_and_cursor_position(ClientId c, bool connected);
    std::vector<macos::ScreenInfo> dp_screens(ClientId c);

    // ---- input tap -----------------------------------------------------------
    std::optional<macos::TapRef> tap_create(ClientId c, macos::TapLocation location,
                                            macos::TapPlacement placement,
                                            macos::TapOptions options, std::uint64_t mask,
                                            std::uint64_t callback);
    void tap_enable(ClientId c, macos::TapRef tap, bool enable);
    bool tap_is_enabled(ClientId c, macos::TapRef tap);
    bool tap_port_is_valid(ClientId c, macos::TapRef tap);
    void tap_port_invalidate(ClientId c, macos::TapRef tap);
    std::optional<macos::RunLoopSourceRef> tap_create_run_loop_source(ClientId c,
                                                                      macos::TapRef tap);
    void tap_release(ClientId c, macos::TapRef tap);
    std::optional<macos::GestureEvent> tap_convert_to_gesture(ClientId c,
                                                              const macos::CgEvent& event);
    // The client's answer for an event it was shown: passed on or consumed.
    void tap_verdict(ClientId c, std::uint64_t sequence, bool passed);

    // ---- processes -----------------------------------------------------------
    macos::NextProcessResult pr_next_process(ClientId c, macos::Psn after);
    macos::ProcessPidResult pr_process_pid(ClientId c, macos::Psn psn);
    std::optional<std::string> pr_copy_process_name(ClientId c, macos::Psn psn);
    macos::InstallHandlerResult pr_install_application_event_handler(
        ClientId c, std::span<const macos::EventTypeSpec> types, std::uint64_t callback);
    macos::OsStatus pr_remove_event_handler(ClientId c, macos::EventHandlerRef handler);
    std::optional<macos::RunningApplication> pr_running_application(ClientId c, macos::Pid pid);
    std::vector<macos::Pid> pr_running_applications_with_bundle_identifier(
        ClientId c, std::string_view bundle_identifier);
    KvoAddResult pr_add_kvo_observer(ClientId c, macos::Pid pid, std::string_view key_path,
                                     std::uint32_t options, std::uint64_t callback);
    bool pr_remove_kvo_observer(ClientId c, macos::Pid pid, std::string_view key_path,
                                std::uint64_t callback);

    // ---- workspace -----------------------------------------------------------
    void wk_add_observer(ClientId c, macos::NotificationCenter center, std::string_view name,
                         std::uint64_t callback);
    void wk_remove_observer(ClientId c, macos::NotificationCenter center, std::uint64_t callback);
    std::optional<std::string> wk_user_default_string(ClientId c, std::string_view key);
    macos::OsVersion wk_operating_system_version(ClientId c);
    bool wk_low_power_mode_enabled(ClientId c);

    // ---- run loop ------------------------------------------------------------
    void rl_set_activation_policy(ClientId c, int policy);
    void rl_finish_launching(ClientId c);
    void rl_send_event(ClientId c, const macos::AppEvent& event);
    void rl_update_windows(ClientId c);
    std::optional<macos::AppEvent> rl_make_other_event(ClientId c, const macos::AppEvent& event);
    void rl_add_source(ClientId c, macos::RunLoopSourceRef source, macos::RunLoopMode mode);
    void rl_remove_source(ClientId c, macos::RunLoopSourceRef source, macos::RunLoopMode mode);
    void rl_invalidate_source(ClientId c, macos::RunLoopSourceRef source);

    // ---- the client's own user interface --------------------------------------
    macos::StatusItemRef ui_status_item_create(ClientId c, double length);
    double ui_status_bar_thickness(ClientId c);
    void ui_status_item_set_visible(ClientId c, macos::StatusItemRef item, bool visible);
    bool ui_status_item_has_button(ClientId c, macos::StatusItemRef item);
    void ui_status_item_set_image(ClientId c, macos::StatusItemRef item,
                                  const std::optional<macos::LabelImage>& image);
    void ui_status_item_set_image_position(ClientId c, macos::StatusItemRef item, int position);
    void ui_status_item_set_tool_tip(ClientId c, macos::StatusItemRef item, std::string_view tip);
    void ui_status_item_set_length(ClientId c, macos::StatusItemRef item, double length);
    void ui_status_item_set_menu(ClientId c, macos::StatusItemRef item, macos::MenuRef menu);
    std::optional<double> ui_status_item_backing_scale(ClientId c, macos::StatusItemRef item);
    macos::MenuRef ui_menu_create(ClientId c);
    void ui_menu_set_autoenables_items(ClientId c, macos::MenuRef menu, bool autoenables);
    void ui_menu_remove_all_items(ClientId c, macos::MenuRef menu);
    // `spec` without its callback; `callback` is the token of (callback, target).
    macos::MenuItemRef ui_menu_add_item(ClientId c, macos::MenuRef menu,
                                        const macos::MenuItemSpec& spec, std::uint64_t callback);
    void ui_menu_item_set_enabled(ClientId c, macos::MenuItemRef item, bool enabled);
    void ui_menu_item_set_state(ClientId c, macos::MenuItemRef item, int state);
    std::optional<macos::Size> ui_system_symbol_size(ClientId c, std::string_view name);
    macos::Size ui_measure_text(ClientId c, std::string_view text, const macos::Font& font);
    macos::OverlayWindowRef ui_window_create(ClientId c, macos::Rect content_rect,
                                             std::uint64_t style_mask, int backing, bool defer);
    void ui_window_set_opaque(ClientId c, macos::OverlayWindowRef window, bool opaque);
    void ui_window_set_background_color(ClientId c, macos::OverlayWindowRef window,
                                        macos::Rgba color);
    void ui_window_set_ignores_mouse_events(ClientId c, macos::OverlayWindowRef window,
                                            bool ignores);
    void ui_window_set_has_shadow(ClientId c, macos::OverlayWindowRef window, bool shadow);
    void ui_window_set_level(ClientId c, macos::OverlayWindowRef window, int level);
    void ui_window_set_collection_behavior(ClientId c, macos::OverlayWindowRef window,
                                           std::uint64_t behavior);
    void ui_window_set_content_view(ClientId c, macos::OverlayWindowRef window,
                                    const macos::ViewSpec& view);
    void ui_window_set_frame(ClientId c, macos::OverlayWindowRef window, macos::Rect frame,
                             bool display);
    void ui_window_order_front(ClientId c, macos::OverlayWindowRef window);
    void ui_window_order_out(ClientId c, macos::OverlayWindowRef window);
    void ui_window_release(ClientId c, macos::OverlayWindowRef window);
    void ui_pasteboard_clear_contents(ClientId c);
    bool ui_pasteboard_set_string(ClientId c, std::string_view text, std::string_view type);
    long ui_run_modal_alert(ClientId c, const macos::AlertSpec& alert);
    void ui_activate_application(ClientId c, bool ignoring_other_apps);
    macos::ToolResult ui_spawn_tool(ClientId c, std::string_view path,
                                    const std::vector<std::string>& arguments, bool wait);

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

    // ---- driver: windows -----------------------------------------------------
    // 0 when the pid is unknown.
    macos::WindowId open_window(macos::Pid pid, const OpenWindowRequest& request);
    void close_window(macos::WindowId id);
    // A user move or resize: no clamping to the display, min/max size still hold.
    void user_set_frame(macos::WindowId id, macos::Rect frame);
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
    void remove_display(macos::DisplayId display);
    void move_display(macos::DisplayId display, macos::Point origin);
    void resize_display(macos::DisplayId display, macos::Size size);

    // ---- driver: system ------------------------------------------------------
    void mission_control(MissionControl state);
    void restart_dock();
    void set_dock(DockEdge edge, double size);
    void set_theme(bool dark);
    void set_menu_bar_hidden(bool hidden);
    void wake();
    void set_low_power_mode(bool on);
    void set_trust(bool trusted);
    void set_separate_spaces(bool on);
    void set_os_version(macos::OsVersion version);
    void set_echo_writes(bool echo);  // echo AXWindowMoved/Resized for AX writes
    void set_corner_radii_available(bool available);
    // Answers SLSCopyManagedDisplaySpaces with these records instead of the real ones
    // (a missing "Spaces", a negative "id64", "Main"); none goes back to the real ones.
    void set_managed_spaces_override(std::optional<std::vector<macos::ManagedDisplay>> records);
    // Makes calls named `call` ("AXObserverAddNotification", or with a qualifier,
    // "AXUIElementCopyAttributeValue:AXWindows") answer `code`: `times` times, or always (< 0).
    void fail(std::string call, std::int32_t code, int times = -1);
    void clear_failures();
    void set_alert_answers(std::vector<long> answers);  // next answers of run_modal_alert
    void set_tool_result(macos::ToolResult result);

    // ---- driver: input -------------------------------------------------------
    // Sends an event through the taps in order; the verdicts land in input_log().
    void inject(const macos::CgEvent& event);
    void set_pointer(macos::Point point);
    void timeout_tap(macos::TapRef tap);
    void invalidate_tap(macos::TapRef tap);
    // Clicks a status-menu item by title; false when no enabled item has that title.
    bool click_menu_item(std::string_view title);
    void advance_time(macos::Duration by);

    // ---- queries -------------------------------------------------------------
    WorldSnapshot snapshot();
    std::optional<SimWindow> window(macos::WindowId id);
    std::optional<SimProcess> process(macos::Pid pid);
    macos::Pid dock_pid();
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

    struct Impl;

private:
    // Runs `f` on the state with the mutex held.
    template <class F>
    decltype(auto) locked(F&& f) {
        std::lock_guard lock(mutex_);
        return f(*impl_);
    }

    SimClock clock_;
    std::unique_ptr<Impl> impl_;
    std::mutex mutex_;
};

}  // namespace korvix::sim
