/*
 * Implements the macOS ports on top of a Transport. A plain port method is a single macro call
 * that names a SimDesktop method; one that registers a callback first swaps the function pointer
 * and its context for a token from the callback table. Records from the desktop arrive in the
 * transport's inbox, where RunLoop::next_event takes them out one by one, looks up their tokens
 * and makes the real calls. The nested ports share the callback table and the sets of run-loop
 * sources through a reference to the SimPortSet that owns them.
 */
#pragma once
// The ports implemented on a simulated desktop, written once for both ways of
// reaching it. `Transport` is either the in-process link (a direct call on a
// SimDesktop) or the wire client (a request over the daemon's socket); it offers
//   call<&SimDesktop::method>("method", args...)   the desktop call for this client
//   inbox()                                          this client's queue
//   wait(deadline)                                   block until work or the deadline
//   now(), sleep_for(d)                              the desktop's clock
// Callbacks are kept here, in the client: the desktop sees tokens only, and due
// callbacks run inside next_event, on the thread that waits.
//
// Implementation header: only the two transports' .cpp files include it.

#include <unistd.h>

#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/platform/macos/ports.h"
#include "sim/callback_table.h"
#include "sim/client_inbox.h"
#include "sim/sim_desktop.h"

// Passes the method twice, as a member pointer for the compiler and as text for the transport,
// from one spelling, so the two cannot differ. The word template is needed because the transport's
// type depends on a template parameter. __VA_OPT__ adds the comma only when arguments follow:
// KORVIX_SIM_CALL(ws_main_connection_id) passes just the name. The macro expects a member called
// set_ in scope, which the nested ports have and SimPortSet itself lacks, so SimPortSet has to
// spell its own desktop call out in full.
#define KORVIX_SIM_CALL(method, ...) \
    set_.transport().template call<&SimDesktop::method>(#method __VA_OPT__(, ) __VA_ARGS__)

namespace korvix::sim {

// Owns the transport, the callback table, the source sets and one object for each port. The ports
// point back at this object, so it must stay at the address where it was built; the mutex member
// already rules out copying and moving it.
template <class Transport>
class SimPortSet final : public macos::Ports {
public:
    // The arguments go on to the transport's constructor unchanged. The ports are given a
    // reference to a set that is still being built, which works because their constructors store
    // it and call nothing through it.
    template <class... A>
    explicit SimPortSet(A&&... transport_args)
        : transport_(std::forward<A>(transport_args)...),
          accessibility_(*this),
          window_server_(*this),
          displays_(*this),
          input_tap_(*this),
          processes_(*this),
          workspace_(*this),
          run_loop_(*this),
          ui_(*this),
          clock_(*this) {}

    // The references handed out by these accessors are to members, so they hold only as long as
    // the set itself lives.
    macos::AccessibilityPort& accessibility() override { return accessibility_; }
    macos::WindowServerPort& window_server() override { return window_server_; }
    macos::DisplayPort& displays() override { return displays_; }
    macos::InputTapPort& input_tap() override { return input_tap_; }
    macos::ProcessPort& processes() override { return processes_; }
    macos::WorkspacePort& workspace() override { return workspace_; }
    macos::RunLoopPort& run_loop() override { return run_loop_; }
    macos::UiPort& ui() override { return ui_; }
    macos::ClockPort& clock() override { return clock_; }

    // The nested ports reach the desktop, the inbox and the clock through this. The owner of the
    // set can use it too, for what the port interfaces do not offer, such as the client's id.
    Transport& transport() { return transport_; }
    CallbackTable& callbacks() { return callbacks_; }

    // Run-loop sources this client has added and not removed or invalidated.
    void source_added(macos::RunLoopSourceRef source) {
        std::lock_guard lock(sources_mutex_);
        // An invalidated id is never taken out of invalidated_ again, so adding such a source
        // later leaves it inactive here and its callbacks stay silent.
        if (!invalidated_.count(source.id)) active_.insert(source.id);
    }
    void source_removed(macos::RunLoopSourceRef source, bool invalidate) {
        std::lock_guard lock(sources_mutex_);
        // Erasing an id that is not in the set does nothing, so a source may be removed twice or
        // without having been added. After a plain removal it can be added again; after an
        // invalidation it cannot become active any more.
        active_.erase(source.id);
        if (invalidate) invalidated_.insert(source.id);
    }
    bool source_active(macos::RunLoopSourceRef source) {
        std::lock_guard lock(sources_mutex_);
        // The lock ends with this lookup, before a callback runs. A callback may therefore add or
        // remove sources itself without locking the same mutex twice on one thread.
        return active_.count(source.id) > 0;
    }

    // After a removal: the desktop drops what it still holds for the registration,
    // and this drops what already reached this client's queue (over the wire,
    // records can be on their way when the desktop drops its own).
    void drop_queued(const Removal& removal) { transport_.inbox().drop_queued_for(removal); }

    // Turns one record into the real call. Runs on the waiting thread, no lock held.
    void deliver(const CallbackRecord& record) {
        // The record's type picks the deliver_one overload at compile time, so a new kind of
        // record needs an overload of its own below.
        std::visit([this](const auto& r) { deliver_one(r); }, record);
    }

private:
    void deliver_one(const AxNotificationRecord& r) {
        // The source is checked at delivery and not when the record was queued. If one callback
        // removes a source, records for that source further back in the queue no longer reach
        // their callbacks.
        if (!source_active(r.source)) return;
        auto entry = callbacks_.find(r.callback);
        if (!entry) return;
        // The refcon has a token apart from the callback's, because the callback is given once,
        // when the observer is created, while each added notification brings a refcon of its own.
        // If the token is not found, the callback gets null.
        auto refcon = callbacks_.find(r.refcon);
        auto callback = CallbackTable::function_as<macos::AxObserverCallback>(*entry);
        // The element pointer leads into the record, or is null when the record has none. The
        // record lives only for this delivery, so a callback that wants to keep the element must
        // copy it.
        callback(r.observer, r.element ? &*r.element : nullptr, r.notification,
                 refcon ? refcon->first : nullptr);
    }
    void deliver_one(const ConnectionNotifyRecord& r) {
        // No run-loop source has to be active here, unlike for accessibility and tap records; a
        // token the table knows is enough. The data pointer comes from the record and must not be
        // kept after the callback returns.
        if (auto entry = callbacks_.find(r.callback))
            CallbackTable::function_as<macos::ConnectionNotifyProc> (*entry)(
                r.type, r.data.data(), r.data.size(), entry->first);
    }
    void deliver_one(const DisplayReconfigurationRecord& r) {
        // The context comes out of the table and not out of the record, since registration sent
        // the desktop a token in place of the pointer.
        if (auto entry = callbacks_.find(r.callback))
            CallbackTable::function_as<macos::DisplayReconfigurationProc> (*entry)(
                r.display, r.flags, entry->first);
    }
    void deliver_one(const CarbonEventRecord& r) {
        // The handler gets the event as it stands in the record, and can pass it to
        // event_psn_parameter, which reads the process serial number from it without asking the
        // desktop.
        if (auto entry = callbacks_.find(r.callback))
            CallbackTable::function_as<macos::CarbonEventHandler> (*entry)(r.event, entry->first);
    }
    void deliver_one(const KvoRecord& r) {
        // This callback needs two stored pointers: first is the observer and second the context,
        // the order in which add_kvo_observer put them into the table. Swapping them in one place
        // only would hand the callback the wrong pointers.
        if (auto entry = callbacks_.find(r.callback))
            CallbackTable::function_as<macos::KvoCallback> (*entry)(entry->first, r.key_path, r.pid,
                                                                    r.change, entry->second);
    }
    void deliver_one(const NotificationRecord& r) {
        // The stored pointer is the observer, which is also what remove_observer searches the
        // table for.
        if (auto entry = callbacks_.find(r.callback))
            CallbackTable::function_as<macos::NotificationCallback> (*entry)(entry->first,
                                                                             r.notification);
    }
    void deliver_one(const TapEventRecord& r) {
        // Starts as passed on, so an event whose callback is unknown or whose source is no longer
        // active goes through instead of being swallowed.
        bool passed = true;
        auto entry = callbacks_.find(r.callback);
        if (entry && source_active(r.source)) {
            auto callback = CallbackTable::function_as<macos::TapCallback>(*entry);
            // A null return means the callback consumed the event. Any other pointer counts as
            // passed on; what it points to is not looked at, and only the yes or no goes back to
            // the desktop.
            passed = callback(r.event.type, r.event, entry->first) != nullptr;
        }
        // A record with sequence 0 gets no verdict. For any other, the verdict is sent even when
        // no callback ran, so an inactive source or an unknown token does not leave the desktop
        // without an answer.
        if (r.sequence != 0)
            transport_.template call<&SimDesktop::tap_verdict>("tap_verdict", r.sequence, passed);
    }
    void deliver_one(const MenuActionRecord& r) {
        // The stored pointer is the target from the item's spec. An item added without a callback
        // was sent to the desktop with token 0 and has no entry of its own in the table.
        if (auto entry = callbacks_.find(r.callback))
            CallbackTable::function_as<macos::MenuActionCallback> (*entry)(entry->first, r.selector,
                                                                           r.tag);
    }

    // ---- the ports -----------------------------------------------------------------------

    class Accessibility final : public macos::AccessibilityPort {
    public:
        // This port and the ones after it keep no state beyond set_, the name the call macro
        // relies on. Whatever they have to remember goes into the SimPortSet, where delivery can
        // find it.
        explicit Accessibility(SimPortSet& set) : set_(set) {}
        bool is_process_trusted() override { return KORVIX_SIM_CALL(ax_is_process_trusted); }
        bool is_process_trusted_with_options(bool prompt) override {
            return KORVIX_SIM_CALL(ax_is_process_trusted_with_options, prompt);
        }
        macos::AxElement create_system_wide() override {
            return KORVIX_SIM_CALL(ax_create_system_wide);
        }
        std::optional<macos::AxElement> create_application(macos::Pid pid) override {
            return KORVIX_SIM_CALL(ax_create_application, pid);
        }
        macos::AxError set_messaging_timeout(const macos::AxElement& element,
                                             float seconds) override {
            return KORVIX_SIM_CALL(ax_set_messaging_timeout, element, seconds);
        }
        macos::AxAttributeResult copy_attribute_value(const macos::AxElement& element,
                                                      std::string_view attribute) override {
            return KORVIX_SIM_CALL(ax_copy_attribute_value, element, attribute);
        }
        macos::AxError set_attribute_value(const macos::AxElement& element,
                                           std::string_view attribute,
                                           const macos::AxValue& value) override {
            return KORVIX_SIM_CALL(ax_set_attribute_value, element, attribute, value);
        }
        macos::AxSettableResult is_attribute_settable(const macos::AxElement& element,
                                                      std::string_view attribute) override {
            return KORVIX_SIM_CALL(ax_is_attribute_settable, element, attribute);
        }
        macos::AxError perform_action(const macos::AxElement& element,
                                      std::string_view action) override {
            return KORVIX_SIM_CALL(ax_perform_action, element, action);
        }
        macos::AxPidResult element_pid(const macos::AxElement& element) override {
            return KORVIX_SIM_CALL(ax_element_pid, element);
        }
        macos::AxWindowIdResult window_id(const macos::AxElement& element) override {
            return KORVIX_SIM_CALL(ax_window_id, element);
        }
        std::optional<macos::AxElement> create_with_remote_token(
            std::span<const std::uint8_t> token) override {
            return KORVIX_SIM_CALL(ax_create_with_remote_token, token);
        }
        macos::AxObserverResult observer_create(macos::Pid pid,
                                                macos::AxObserverCallback callback) override {
            // A null callback is refused before a token is made, so the table gets no entry that
            // could not be called and the desktop is not asked at all.
            if (!callback) return {macos::ax_error::illegal_argument, {}};
            // The context slot stays null on purpose: the refcon arrives later, with each
            // observer_add_notification call.
            std::uint64_t token = set_.callbacks().add(callback, nullptr);
            return KORVIX_SIM_CALL(ax_observer_create, pid, token);
        }
        macos::AxError observer_add_notification(macos::ObserverRef observer,
                                                 const macos::AxElement& element,
                                                 std::string_view notification,
                                                 void* refcon) override {
            // add_value stores a pointer without a function. The desktop gets this token next to
            // the observer, and the records bring it back as their refcon token, which deliver_one
            // turns into the pointer again.
            std::uint64_t token = set_.callbacks().add_value(refcon);
            return KORVIX_SIM_CALL(ax_observer_add_notification, observer, element, notification,
                                   token);
        }
        macos::AxError observer_remove_notification(macos::ObserverRef observer,
                                                    const macos::AxElement& element,
                                                    std::string_view notification) override {
            return KORVIX_SIM_CALL(ax_observer_remove_notification, observer, element,
                                   notification);
        }
        // Accessibility callbacks run only while the source named in their record is active, so
        // the caller has to pass the observer's source to RunLoop::add_source before notifications
        // can reach it.
        std::optional<macos::RunLoopSourceRef> observer_run_loop_source(
            macos::ObserverRef observer) override {
            return KORVIX_SIM_CALL(ax_observer_run_loop_source, observer);
        }
        void observer_release(macos::ObserverRef observer) override {
            KORVIX_SIM_CALL(ax_observer_release, observer);
        }

    private:
        SimPortSet& set_;
    };

    class WindowServer final : public macos::WindowServerPort {
    public:
        explicit WindowServer(SimPortSet& set) : set_(set) {}
        macos::ConnectionId main_connection_id() override {
            return KORVIX_SIM_CALL(ws_main_connection_id);
        }
        macos::ConnectionForPsnResult connection_for_psn(macos::ConnectionId cid,
                                                         macos::Psn psn) override {
            return KORVIX_SIM_CALL(ws_connection_for_psn, cid, psn);
        }
        int space_management_mode(macos::ConnectionId cid) override {
            return KORVIX_SIM_CALL(ws_space_management_mode, cid);
        }
        macos::CgError register_connection_notify_proc(macos::ConnectionId cid,
                                                       macos::ConnectionNotifyProc proc,
                                                       std::uint32_t type, void* context) override {
            // Refused here, without a desktop call, because there would be no function to run when
            // a record came back.
            if (!proc) return macos::cg_error::illegal_argument;
            // The proc and its context are kept together under one token. The desktop is told the
            // connection, the event type and that token, and deliver_one needs only the token to
            // find both pointers again.
            std::uint64_t token = set_.callbacks().add(proc, context);
            return KORVIX_SIM_CALL(ws_register_connection_notify_proc, cid, type, token);
        }
        int space_type(macos::ConnectionId cid, macos::SpaceId space) override {
            return KORVIX_SIM_CALL(ws_space_type, cid, space);
        }
        std::optional<std::vector<macos::ManagedDisplay>> copy_managed_display_spaces(
            macos::ConnectionId cid) override {
            return KORVIX_SIM_CALL(ws_copy_managed_display_spaces, cid);
        }
        macos::SpaceId managed_display_current_space(macos::ConnectionId cid,
                                                     std::string_view display_uuid) override {
            return KORVIX_SIM_CALL(ws_managed_display_current_space, cid, display_uuid);
        }
        std::optional<std::string> copy_active_menu_bar_display_identifier(
            macos::ConnectionId cid) override {
            return KORVIX_SIM_CALL(ws_copy_active_menu_bar_display_identifier, cid);
        }
        macos::MenubarHeightResult display_menubar_height(macos::DisplayId display) override {
            return KORVIX_SIM_CALL(ws_display_menubar_height, display);
        }
        std::optional<std::vector<macos::WindowId>> copy_windows_with_options_and_tags(
            macos::ConnectionId cid, macos::ConnectionId owner,
            std::span<const macos::SpaceId> spaces, std::uint32_t options, std::uint64_t set_tags,
            std::uint64_t clear_tags) override {
            return KORVIX_SIM_CALL(ws_copy_windows_with_options_and_tags, cid, owner, spaces,
                                   options, set_tags, clear_tags);
        }
        std::optional<std::vector<macos::WindowQueryRecord>> query_windows(
            macos::ConnectionId cid, std::span<const macos::WindowId> windows) override {
            return KORVIX_SIM_CALL(ws_query_windows, cid, windows);
        }
        bool has_corner_radii() override { return KORVIX_SIM_CALL(ws_has_corner_radii); }
        std::optional<std::vector<std::int64_t>> copy_corner_radii(
            macos::ConnectionId cid, macos::WindowId window) override {
            return KORVIX_SIM_CALL(ws_copy_corner_radii, cid, window);
        }
        std::optional<std::vector<std::int64_t>> copy_associated_windows(
            macos::ConnectionId cid, macos::WindowId window) override {
            return KORVIX_SIM_CALL(ws_copy_associated_windows, cid, window);
        }
        macos::FindWindowResult find_window_and_owner(macos::ConnectionId cid,
                                                      macos::WindowId start, int direction,
                                                      int flags, macos::Point point) override {
            return KORVIX_SIM_CALL(ws_find_window_and_owner, cid, start, direction, flags, point);
        }
        macos::OrderedInResult window_is_ordered_in(macos::ConnectionId cid,
                                                    macos::WindowId window) override {
            return KORVIX_SIM_CALL(ws_window_is_ordered_in, cid, window);
        }
        macos::CursorResult current_cursor_location(macos::ConnectionId cid) override {
            return KORVIX_SIM_CALL(ws_current_cursor_location, cid);
        }
        macos::CgError set_window_list_brightness(macos::ConnectionId cid,
                                                  std::span<const macos::WindowId> windows,
                                                  std::span<const float> levels) override {
            return KORVIX_SIM_CALL(ws_set_window_list_brightness, cid, windows, levels);
        }
        macos::FrontProcessResult front_process() override {
            return KORVIX_SIM_CALL(ws_front_process);
        }
        macos::CgError set_front_process_with_options(macos::Psn psn, macos::WindowId window,
                                                      std::uint32_t options) override {
            return KORVIX_SIM_CALL(ws_set_front_process_with_options, psn, window, options);
        }
        macos::CgError post_event_record_to(macos::Psn psn,
                                            std::span<const std::uint8_t> record) override {
            return KORVIX_SIM_CALL(ws_post_event_record_to, psn, record);
        }
        std::optional<std::vector<macos::WindowInfo>> copy_window_list_info(
            std::uint32_t options, macos::WindowId relative_to) override {
            return KORVIX_SIM_CALL(ws_copy_window_list_info, options, relative_to);
        }

    private:
        SimPortSet& set_;
    };

    class Displays final : public macos::DisplayPort {
    public:
        explicit Displays(SimPortSet& set) : set_(set) {}
        macos::ActiveDisplaysResult active_display_list() override {
            return KORVIX_SIM_CALL(dp_active_display_list);
        }
        std::optional<macos::Rect> display_bounds(macos::DisplayId display) override {
            return KORVIX_SIM_CALL(dp_display_bounds, display);
        }
        std::optional<macos::Uuid> create_uuid_from_display_id(macos::DisplayId display) override {
            return KORVIX_SIM_CALL(dp_create_uuid_from_display_id, display);
        }
        // Turning a UUID into text and back depends on nothing the desktop holds, so both
        // directions are worked out here without a call through the transport.
        std::optional<std::string> uuid_to_string(const macos::Uuid& uuid) override {
            return uuid_text(uuid);
        }
        std::optional<macos::Uuid> uuid_from_string(std::string_view text) override {
            return parse_uuid_text(text);
        }
        macos::DisplayId display_id_from_uuid(const macos::Uuid& uuid) override {
            return KORVIX_SIM_CALL(dp_display_id_from_uuid, uuid);
        }
        macos::CgError register_reconfiguration_callback(macos::DisplayReconfigurationProc proc,
                                                         void* context) override {
            // Same rule as for the other registrations: a null function is turned away before it
            // can get a token.
            if (!proc) return macos::cg_error::illegal_argument;
            std::uint64_t token = set_.callbacks().add(proc, context);
            return KORVIX_SIM_CALL(dp_register_reconfiguration_callback, token);
        }
        macos::CgError remove_reconfiguration_callback(macos::DisplayReconfigurationProc proc,
                                                       void* context) override {
            // The callback is identified by the same pair of proc and context it was registered
            // with. A pair the table does not know is refused here, as there is no token to name
            // to the desktop.
            auto token = set_.callbacks().token(proc, context);
            if (!token) return macos::cg_error::illegal_argument;
            // The desktop is asked first and the local queue cleared after. The other way round,
            // the desktop could still queue a record for this token between the two steps, and the
            // callback would run after its removal.
            macos::CgError error = KORVIX_SIM_CALL(dp_remove_reconfiguration_callback, *token);
            // If the desktop answers with an error, the records already queued are left in place
            // and will still be delivered.
            if (error == macos::cg_error::success)
                set_.drop_queued(RemovedReconfigurationCallback{*token});
            return error;
        }
        macos::CgError set_local_events_suppression_interval(double seconds) override {
            return KORVIX_SIM_CALL(dp_set_local_events_suppression_interval, seconds);
        }
        macos::CgError warp_mouse_cursor_position(macos::Point point) override {
            return KORVIX_SIM_CALL(dp_warp_mouse_cursor_position, point);
        }
        macos::CgError associate_mouse_and_cursor_position(bool connected) override {
            return KORVIX_SIM_CALL(dp_associate_mouse_and_cursor_position, connected);
        }
        std::vector<macos::ScreenInfo> screens() override { return KORVIX_SIM_CALL(dp_screens); }

    private:
        SimPortSet& set_;
    };

    class InputTap final : public macos::InputTapPort {
    public:
        explicit InputTap(SimPortSet& set) : set_(set) {}
        // Creating a tap is not enough to have its callback run. The caller also has to make a
        // source for it with create_run_loop_source and add that to the run loop, because
        // deliver_one calls the callback only while the record's source is active.
        std::optional<macos::TapRef> tap_create(macos::TapLocation location,
                                                macos::TapPlacement placement,
                                                macos::TapOptions options, std::uint64_t mask,
                                                macos::TapCallback callback, void* user) override {
            if (!callback) return std::nullopt;
            // The user pointer travels with the callback under one token and comes back as the
            // callback's last argument.
            std::uint64_t token = set_.callbacks().add(callback, user);
            return KORVIX_SIM_CALL(tap_create, location, placement, options, mask, token);
        }
        void tap_enable(macos::TapRef tap, bool enable) override {
            KORVIX_SIM_CALL(tap_enable, tap, enable);
        }
        bool tap_is_enabled(macos::TapRef tap) override {
            return KORVIX_SIM_CALL(tap_is_enabled, tap);
        }
        bool port_is_valid(macos::TapRef tap) override {
            return KORVIX_SIM_CALL(tap_port_is_valid, tap);
        }
        void port_invalidate(macos::TapRef tap) override {
            KORVIX_SIM_CALL(tap_port_invalidate, tap);
        }
        std::optional<macos::RunLoopSourceRef> create_run_loop_source(macos::TapRef tap) override {
            return KORVIX_SIM_CALL(tap_create_run_loop_source, tap);
        }
        void tap_release(macos::TapRef tap) override { KORVIX_SIM_CALL(tap_release, tap); }
        std::optional<macos::GestureEvent> convert_to_gesture(
            const macos::CgEvent& event) override {
            return KORVIX_SIM_CALL(tap_convert_to_gesture, event);
        }

    private:
        SimPortSet& set_;
    };

    class Processes final : public macos::ProcessPort {
    public:
        explicit Processes(SimPortSet& set) : set_(set) {}
        macos::NextProcessResult next_process(macos::Psn after) override {
            return KORVIX_SIM_CALL(pr_next_process, after);
        }
        macos::ProcessPidResult process_pid(macos::Psn psn) override {
            return KORVIX_SIM_CALL(pr_process_pid, psn);
        }
        std::optional<std::string> copy_process_name(macos::Psn psn) override {
            return KORVIX_SIM_CALL(pr_copy_process_name, psn);
        }
        macos::InstallHandlerResult install_application_event_handler(
            std::span<const macos::EventTypeSpec> types, macos::CarbonEventHandler handler,
            void* context) override {
            // The result carries a status and a handler reference, so a null handler is answered
            // with param_error and an empty reference.
            if (!handler) return {macos::os_status::param_error, {}};
            std::uint64_t token = set_.callbacks().add(handler, context);
            return KORVIX_SIM_CALL(pr_install_application_event_handler, types, token);
        }
        macos::OsStatus remove_event_handler(macos::EventHandlerRef handler) override {
            macos::OsStatus status = KORVIX_SIM_CALL(pr_remove_event_handler, handler);
            // A handler is removed by the reference the desktop gave out, so its queued records
            // are named by that reference and not by a token. The queue is touched only after the
            // desktop has reported success.
            if (status == macos::os_status::no_error) set_.drop_queued(RemovedEventHandler{handler});
            return status;
        }
        // Answers from the event in hand, without a desktop call. An event that carries no process
        // serial number gives event_parameter_not_found with a default value, so the status has to
        // be checked before the number is used.
        macos::EventPsnResult event_psn_parameter(const macos::CarbonEvent& event) override {
            if (!event.psn) return {macos::os_status::event_parameter_not_found, {}};
            return {macos::os_status::no_error, *event.psn};
        }
        std::optional<macos::RunningApplication> running_application(macos::Pid pid) override {
            return KORVIX_SIM_CALL(pr_running_application, pid);
        }
        std::vector<macos::Pid> running_applications_with_bundle_identifier(
            std::string_view bundle_identifier) override {
            return KORVIX_SIM_CALL(pr_running_applications_with_bundle_identifier,
                                   bundle_identifier);
        }
        bool add_kvo_observer(macos::Pid pid, std::string_view key_path, std::uint32_t options,
                              macos::KvoCallback callback, void* observer, void* context) override {
            if (!callback) return false;
            // Both pointers are stored because both are needed later: delivery hands them to the
            // callback, and remove_kvo_observer finds the token by the pair. The token exists
            // before the desktop is called, so a change reported straight after registration can
            // already be looked up.
            std::uint64_t token = set_.callbacks().add(callback, observer, context);
            // The initial value comes back as part of this result, so telling it does not have to
            // wait until the client next runs next_event. The callback is called directly, on the
            // thread that registers, before this method returns.
            KvoAddResult result =
                KORVIX_SIM_CALL(pr_add_kvo_observer, pid, key_path, options, token);
            // The initial value is told inside the registering call, as on the real system.
            if (result.added && result.initial)
                callback(observer, key_path, pid, *result.initial, context);
            return result.added;
        }
        bool remove_kvo_observer(macos::Pid pid, std::string_view key_path, void* observer,
                                 void* context) override {
            bool removed = false;
            // Several tokens can belong to one pair of observer and context, and the table was
            // never told the process or key path of any of them. So the desktop is asked about
            // each token in turn, and those it does not confirm are skipped.
            for (std::uint64_t token : set_.callbacks().tokens_with(observer, context)) {
                if (!KORVIX_SIM_CALL(pr_remove_kvo_observer, pid, key_path, token)) continue;
                // The removal names process and key path along with the token, so it describes
                // this one registration and not everything the token might stand for.
                set_.drop_queued(RemovedKvoObserver{token, pid, std::string(key_path)});
                removed = true;
            }
            // True when the desktop confirmed at least one of the tokens; false also when the
            // table had none for this pair.
            return removed;
        }

    private:
        SimPortSet& set_;
    };

    class Workspace final : public macos::WorkspacePort {
    public:
        explicit Workspace(SimPortSet& set) : set_(set) {}
        void add_observer(macos::NotificationCenter center, std::string_view name,
                          macos::NotificationCallback callback, void* observer) override {
            // There is no status to return, so a null callback is ignored without a word and
            // nothing is registered.
            if (!callback) return;
            std::uint64_t token = set_.callbacks().add(callback, observer);
            KORVIX_SIM_CALL(wk_add_observer, center, name, token);
        }
        void remove_observer(macos::NotificationCenter center, void* observer) override {
            // Removal goes by observer alone, without a notification name: the tokens the table
            // finds for the observer are each taken off the given center.
            for (std::uint64_t token : set_.callbacks().tokens_with(observer)) {
                KORVIX_SIM_CALL(wk_remove_observer, center, token);
                // The desktop call gives no answer that is used here, so the queue is cleared for
                // each token regardless. The center is part of the removal, which keeps this apart
                // from a registration of the same token on another center.
                set_.drop_queued(RemovedNotificationObserver{token, center});
            }
        }
        std::optional<std::string> user_default_string(std::string_view key) override {
            return KORVIX_SIM_CALL(wk_user_default_string, key);
        }
        macos::OsVersion operating_system_version() override {
            return KORVIX_SIM_CALL(wk_operating_system_version);
        }
        bool low_power_mode_enabled() override {
            return KORVIX_SIM_CALL(wk_low_power_mode_enabled);
        }

    private:
        SimPortSet& set_;
    };

    class RunLoop final : public macos::RunLoopPort {
    public:
        explicit RunLoop(SimPortSet& set) : set_(set) {}
        void set_activation_policy(int policy) override {
            KORVIX_SIM_CALL(rl_set_activation_policy, policy);
        }
        void finish_launching() override { KORVIX_SIM_CALL(rl_finish_launching); }
        void application_load() override {}
        // Each round first delivers queued records, then looks for a posted event, then checks the
        // deadline, and only then waits. Because the deadline comes after the first two, a timeout
        // of zero still runs the callbacks that are due and still answers an event that is already
        // there.
        std::optional<macos::AppEvent> next_event(macos::Duration timeout) override {
            auto& transport = set_.transport();
            // The deadline is fixed once, so time spent in callbacks and in repeated waits all
            // counts against the one timeout.
            macos::Instant deadline = transport.now() + timeout;
            while (true) {
                // The records queued now, one at a time (later ones wait for the next round).
                bool delivered = false;
                // The count is read once, at the start of the round. With three records queued and
                // a callback that causes a fourth, this loop delivers three; the fourth waits
                // until posted events have been looked at. Without this limit, callbacks that keep
                // causing records could hold back events for good.
                for (std::size_t due = transport.inbox().queued_records(); due > 0; --due) {
                    auto record = transport.inbox().take_record();
                    // The queue can hold fewer records than were counted, because a callback that
                    // removes a registration also drops the records queued for it.
                    if (!record) break;
                    // The record is already out of the inbox and owned by this loop, so dropping
                    // queued records from inside the callback does not pull it away from under the
                    // call.
                    set_.deliver(*record);
                    delivered = true;
                }
                // An event posted by one of the callbacks just run is found here, in the same
                // round. Records that arrived meanwhile stay queued until the next call.
                if (auto event = transport.inbox().take_event()) return event;
                // Another round also picks up the records that the callbacks themselves caused.
                // The deadline is not looked at until a round has delivered nothing, so callbacks
                // that are due can run past it.
                if (delivered) continue;  // a callback may have posted an event
                // Reached only when there was no record to deliver and no event. A closed inbox
                // ends the wait early, and the caller gets the same empty answer as at the
                // deadline.
                if (transport.now() >= deadline || transport.inbox().closed()) return std::nullopt;
                // The wait may end for any reason, so nothing is assumed about it: the loop goes
                // round and looks at the inbox and the clock again.
                transport.wait(deadline);
            }
        }
        void send_event(const macos::AppEvent& event) override {
            KORVIX_SIM_CALL(rl_send_event, event);
        }
        void update_windows() override { KORVIX_SIM_CALL(rl_update_windows); }
        std::optional<macos::AppEvent> make_other_event(std::uint32_t type, macos::Point location,
                                                        std::uint64_t flags, double timestamp,
                                                        std::int64_t window_number,
                                                        std::int16_t subtype, std::int64_t data1,
                                                        std::int64_t data2) override {
            // The values are listed in the order of AppEvent's fields, so a change to that type
            // has to be followed here. The desktop gets one finished event in place of eight
            // separate arguments.
            macos::AppEvent event{type,          location, flags, timestamp,
                                  window_number, subtype,  data1, data2};
            return KORVIX_SIM_CALL(rl_make_other_event, event);
        }
        void post_event(const macos::AppEvent& event, bool at_start) override {
            // A posted event goes straight into this client's own inbox without passing through
            // the desktop, and next_event takes it from there.
            set_.transport().inbox().post(event, at_start);
        }
        void add_source(macos::RunLoopSourceRef source, macos::RunLoopMode mode) override {
            // Marked active here before the desktop hears of it. Once the desktop knows the source
            // it may queue records for it, and one delivered while the source was still inactive
            // here would not reach its callback.
            set_.source_added(source);
            KORVIX_SIM_CALL(rl_add_source, source, mode);
        }
        void remove_source(macos::RunLoopSourceRef source, macos::RunLoopMode mode) override {
            // The source goes inactive here first, so records already queued for it, or still
            // arriving while the desktop is told, no longer run a callback. Passing false leaves
            // the way open to add it again.
            set_.source_removed(source, false);
            KORVIX_SIM_CALL(rl_remove_source, source, mode);
        }
        void invalidate_source(macos::RunLoopSourceRef source) override {
            // Passing true also remembers the id as invalidated, which is what makes a later
            // source_added for it have no effect.
            set_.source_removed(source, true);
            KORVIX_SIM_CALL(rl_invalidate_source, source);
        }

    private:
        SimPortSet& set_;
    };

    class Ui final : public macos::UiPort {
    public:
        explicit Ui(SimPortSet& set) : set_(set) {}
        macos::StatusItemRef status_item_create(double length) override {
            return KORVIX_SIM_CALL(ui_status_item_create, length);
        }
        double status_bar_thickness() override { return KORVIX_SIM_CALL(ui_status_bar_thickness); }
        void status_item_set_visible(macos::StatusItemRef item, bool visible) override {
            KORVIX_SIM_CALL(ui_status_item_set_visible, item, visible);
        }
        bool status_item_has_button(macos::StatusItemRef item) override {
            return KORVIX_SIM_CALL(ui_status_item_has_button, item);
        }
        void status_item_set_image(macos::StatusItemRef item,
                                   const std::optional<macos::LabelImage>& image) override {
            KORVIX_SIM_CALL(ui_status_item_set_image, item, image);
        }
        void status_item_set_image_position(macos::StatusItemRef item, int position) override {
            KORVIX_SIM_CALL(ui_status_item_set_image_position, item, position);
        }
        void status_item_set_tool_tip(macos::StatusItemRef item, std::string_view tip) override {
            KORVIX_SIM_CALL(ui_status_item_set_tool_tip, item, tip);
        }
        void status_item_set_length(macos::StatusItemRef item, double length) override {
            KORVIX_SIM_CALL(ui_status_item_set_length, item, length);
        }
        void status_item_set_menu(macos::StatusItemRef item, macos::MenuRef menu) override {
            KORVIX_SIM_CALL(ui_status_item_set_menu, item, menu);
        }
        std::optional<double> status_item_backing_scale(macos::StatusItemRef item) override {
            return KORVIX_SIM_CALL(ui_status_item_backing_scale, item);
        }
        macos::MenuRef menu_create() override { return KORVIX_SIM_CALL(ui_menu_create); }
        void menu_set_autoenables_items(macos::MenuRef menu, bool autoenables) override {
            KORVIX_SIM_CALL(ui_menu_set_autoenables_items, menu, autoenables);
        }
        void menu_remove_all_items(macos::MenuRef menu) override {
            KORVIX_SIM_CALL(ui_menu_remove_all_items, menu);
        }
        macos::MenuItemRef menu_add_item(macos::MenuRef menu,
                                         const macos::MenuItemSpec& spec) override {
            // An item without a callback, such as one that only shows text, gets token 0 and no
            // table entry. Otherwise the target is stored next to the callback and comes back as
            // its first argument when the item is chosen.
            std::uint64_t token =
                spec.callback ? set_.callbacks().add(spec.callback, spec.target) : 0;
            return KORVIX_SIM_CALL(ui_menu_add_item, menu, spec, token);
        }
        void menu_item_set_enabled(macos::MenuItemRef item, bool enabled) override {
            KORVIX_SIM_CALL(ui_menu_item_set_enabled, item, enabled);
        }
        void menu_item_set_state(macos::MenuItemRef item, int state) override {
            KORVIX_SIM_CALL(ui_menu_item_set_state, item, state);
        }
        std::optional<macos::Size> system_symbol_size(std::string_view name) override {
            return KORVIX_SIM_CALL(ui_system_symbol_size, name);
        }
        macos::Size measure_text(std::string_view text, const macos::Font& font) override {
            return KORVIX_SIM_CALL(ui_measure_text, text, font);
        }
        macos::OverlayWindowRef window_create(macos::Rect content_rect, std::uint64_t style_mask,
                                              int backing, bool defer) override {
            return KORVIX_SIM_CALL(ui_window_create, content_rect, style_mask, backing, defer);
        }
        void window_set_opaque(macos::OverlayWindowRef window, bool opaque) override {
            KORVIX_SIM_CALL(ui_window_set_opaque, window, opaque);
        }
        void window_set_background_color(macos::OverlayWindowRef window,
                                         macos::Rgba color) override {
            KORVIX_SIM_CALL(ui_window_set_background_color, window, color);
        }
        void window_set_ignores_mouse_events(macos::OverlayWindowRef window,
                                             bool ignores) override {
            KORVIX_SIM_CALL(ui_window_set_ignores_mouse_events, window, ignores);
        }
        void window_set_has_shadow(macos::OverlayWindowRef window, bool shadow) override {
            KORVIX_SIM_CALL(ui_window_set_has_shadow, window, shadow);
        }
        void window_set_level(macos::OverlayWindowRef window, int level) override {
            KORVIX_SIM_CALL(ui_window_set_level, window, level);
        }
        void window_set_collection_behavior(macos::OverlayWindowRef window,
                                            std::uint64_t behavior) override {
            KORVIX_SIM_CALL(ui_window_set_collection_behavior, window, behavior);
        }
        void window_set_content_view(macos::OverlayWindowRef window,
                                     const macos::ViewSpec& view) override {
            KORVIX_SIM_CALL(ui_window_set_content_view, window, view);
        }
        void window_set_frame(macos::OverlayWindowRef window, macos::Rect frame,
                              bool display) override {
            KORVIX_SIM_CALL(ui_window_set_frame, window, frame, display);
        }
        void window_order_front(macos::OverlayWindowRef window) override {
            KORVIX_SIM_CALL(ui_window_order_front, window);
        }
        void window_order_out(macos::OverlayWindowRef window) override {
            KORVIX_SIM_CALL(ui_window_order_out, window);
        }
        void window_release(macos::OverlayWindowRef window) override {
            KORVIX_SIM_CALL(ui_window_release, window);
        }
        void pasteboard_clear_contents() override { KORVIX_SIM_CALL(ui_pasteboard_clear_contents); }
        bool pasteboard_set_string(std::string_view text, std::string_view type) override {
            return KORVIX_SIM_CALL(ui_pasteboard_set_string, text, type);
        }
        long run_modal_alert(const macos::AlertSpec& alert) override {
            return KORVIX_SIM_CALL(ui_run_modal_alert, alert);
        }
        void activate_application(bool ignoring_other_apps) override {
            KORVIX_SIM_CALL(ui_activate_application, ignoring_other_apps);
        }
        macos::ToolResult spawn_tool(std::string_view path,
                                     const std::vector<std::string>& arguments,
                                     bool wait) override {
            return KORVIX_SIM_CALL(ui_spawn_tool, path, arguments, wait);
        }
        std::optional<std::string> executable_path() override {
            char buffer[4096];
            // Asks the operating system and not the desktop, so the path is that of the process
            // that holds these ports. One byte of the buffer is left unused, which limits the read
            // to 4095 bytes.
            ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
            // Covers both a failed read, such as on a system without this link, and an empty one.
            if (n <= 0) return std::nullopt;
            // readlink writes no terminating zero, so the string is built from the returned
            // length.
            return std::string(buffer, std::size_t(n));
        }

    private:
        SimPortSet& set_;
    };

    class Clock final : public macos::ClockPort {
    public:
        explicit Clock(SimPortSet& set) : set_(set) {}
        // Time is asked of the transport and not of the system, so that code using this port
        // follows the desktop's clock, virtual or real, and agrees with the deadlines in
        // next_event.
        macos::Instant now() override { return set_.transport().now(); }
        void sleep_for(macos::Duration duration) override { set_.transport().sleep_for(duration); }

    private:
        SimPortSet& set_;
    };

    // Declared first, so it is built before the members below and destroyed after them. The ports
    // and the callback table are gone by the time the transport's destructor ends the connection.
    Transport transport_;
    // Where tokens are turned back into function and context pointers. The pointers are the
    // client's own, so whatever they refer to must stay valid for as long as a record can still be
    // delivered to it.
    CallbackTable callbacks_;
    // Guards the two sets below, so that sources can be added or removed on one thread while
    // another delivers records.
    std::mutex sources_mutex_;
    // Ids of the sources whose callbacks may run now; deliver_one asks for them through
    // source_active.
    std::set<std::uint64_t> active_;
    // Ids are only put in, never taken out, so an invalidation lasts as long as this set of ports.
    std::set<std::uint64_t> invalidated_;
    // The port objects come after the state they share, so that state is ready before any of them
    // is built and outlives them all.
    Accessibility accessibility_;
    WindowServer window_server_;
    Displays displays_;
    InputTap input_tap_;
    Processes processes_;
    Workspace workspace_;
    RunLoop run_loop_;
    Ui ui_;
    Clock clock_;
};

}  // namespace korvix::sim

#undef KORVIX_SIM_CALL
