// The ports of a program connected to the daemon. Every call on the wire lists
// (wire_calls.h) is forwarded as it is by an override made from its list line;
// what is written out here is only what the client does on its own side: keeping
// callbacks (the desktop gets their tokens), tracking run-loop sources, dropping
// records of a removed registration, and the run-loop wait itself.

#include <chrono>
#include <string>
#include <thread>

#include "sim/wire/wire_forwarding.h"

namespace korvix::sim::wire {

namespace {

using namespace forwarding;

using ForwardedAccessibility = KORVIX_SIM_WIRE_FORWARDED(macos::AccessibilityPort,
                                                         KORVIX_SIM_ACCESSIBILITY_CALLS);
using ForwardedWindowServer = KORVIX_SIM_WIRE_FORWARDED(macos::WindowServerPort,
                                                        KORVIX_SIM_WINDOW_SERVER_CALLS);
using ForwardedDisplays = KORVIX_SIM_WIRE_FORWARDED(macos::DisplayPort, KORVIX_SIM_DISPLAYS_CALLS);
using ForwardedInputTap = KORVIX_SIM_WIRE_FORWARDED(macos::InputTapPort,
                                                    KORVIX_SIM_INPUT_TAP_CALLS);
using ForwardedProcesses = KORVIX_SIM_WIRE_FORWARDED(macos::ProcessPort,
                                                     KORVIX_SIM_PROCESSES_CALLS);
using ForwardedWorkspace = KORVIX_SIM_WIRE_FORWARDED(macos::WorkspacePort,
                                                     KORVIX_SIM_WORKSPACE_CALLS);
using ForwardedRunLoop = KORVIX_SIM_WIRE_FORWARDED(macos::RunLoopPort, KORVIX_SIM_RUN_LOOP_CALLS);
using ForwardedUi = KORVIX_SIM_WIRE_FORWARDED(macos::UiPort, KORVIX_SIM_UI_CALLS);
using ForwardedTextInput = KORVIX_SIM_WIRE_FORWARDED(macos::TextInputPort, KORVIX_SIM_TEXT_INPUT_CALLS);

// A function pointer or refcon only has meaning in this process, so both overrides store it in the
// client's callback table and send the daemon the token that stands for it.
class WireAccessibility final : public ForwardedAccessibility {
public:
    using ForwardedAccessibility::ForwardedAccessibility;

    macos::AxObserverResult observer_create(macos::Pid pid,
                                            macos::AxObserverCallback callback) override {
        // A null callback is refused before a token is taken, so it costs no round trip and leaves
        // no entry in the table.
        if (!callback) return {macos::ax_error::illegal_argument, {}};
        // No context is stored with the callback: the refcon is given later, per notification, in
        // observer_add_notification.
        return send<&SimAccessibility::observer_create_with_token>(
            pid, side().callbacks().add(callback, nullptr));
    }
    macos::AxError observer_add_notification(macos::ObserverRef observer,
                                             const macos::AxElement& element,
                                             std::string_view notification, void* refcon) override {
        // Only a value is kept here, because the function to call was already given to
        // observer_create. The daemon gets the refcon's token beside the observer and
        // notification.
        return send<&SimAccessibility::observer_add_notification_with_token>(
            observer, element, notification, side().callbacks().add_value(refcon));
    }
};

class WireWindowServer final : public ForwardedWindowServer {
public:
    using ForwardedWindowServer::ForwardedWindowServer;

    macos::CgError register_connection_notify_proc(macos::ConnectionId cid,
                                                   macos::ConnectionNotifyProc proc,
                                                   std::uint32_t type, void* context) override {
        if (!proc) return macos::cg_error::illegal_argument;
        // One token carries both proc and context, so the pair must go into the table together.
        return send<&SimWindowServer::register_connection_notify_proc_with_token>(
            cid, type, side().callbacks().add(proc, context));
    }
};

class WireDisplays final : public ForwardedDisplays {
public:
    using ForwardedDisplays::ForwardedDisplays;

    // Plain text work: no need to ask the desktop.
    std::optional<std::string> uuid_to_string(const macos::Uuid& uuid) override {
        return uuid_text(uuid);
    }
    std::optional<macos::Uuid> uuid_from_string(std::string_view text) override {
        return parse_uuid_text(text);
    }
    macos::CgError register_reconfiguration_callback(macos::DisplayReconfigurationProc proc,
                                                     void* context) override {
        if (!proc) return macos::cg_error::illegal_argument;
        return send<&SimDisplays::register_reconfiguration_callback_with_token>(
            side().callbacks().add(proc, context));
    }
    // The caller names the registration by its proc and context, and the daemon knows it by token.
    // The pair must therefore be the one used at registration; a pair the table does not hold is
    // answered here without asking the daemon.
    macos::CgError remove_reconfiguration_callback(macos::DisplayReconfigurationProc proc,
                                                   void* context) override {
        auto token = side().callbacks().token(proc, context);
        if (!token) return macos::cg_error::illegal_argument;
        macos::CgError error =
            send<&SimDisplays::remove_reconfiguration_callback_with_token>(*token);
        // Records for this callback may already wait in the inbox when the daemon agrees to the
        // removal. They are dropped after the answer, since dropping them before the send would
        // miss any that arrive in between. If the daemon refuses, the registration stands and its
        // records stay queued.
        if (error == macos::cg_error::success)
            side().drop_queued(RemovedReconfigurationCallback{*token});
        return error;
    }
};

class WireInputTap final : public ForwardedInputTap {
public:
    using ForwardedInputTap::ForwardedInputTap;

    std::optional<macos::TapRef> tap_create(macos::TapLocation location,
                                            macos::TapPlacement placement,
                                            macos::TapOptions options, std::uint64_t mask,
                                            macos::TapCallback callback, void* user) override {
        if (!callback) return std::nullopt;
        // The token takes the place of callback and user; location, placement, options and mask go
        // to the daemon unchanged.
        return send<&SimInputTap::tap_create_with_token>(location, placement, options, mask,
                                                         side().callbacks().add(callback, user));
    }
    // Not part of the InputTapPort interface: it is public so that WirePorts, which holds the
    // concrete type, can pass on a verdict, as send itself is protected.
    void tap_verdict(std::uint64_t sequence, bool passed) {
        send<&SimInputTap::tap_verdict>(sequence, passed);
    }
};

class WireProcesses final : public ForwardedProcesses {
public:
    using ForwardedProcesses::ForwardedProcesses;

    macos::InstallHandlerResult install_application_event_handler(
        std::span<const macos::EventTypeSpec> types, macos::CarbonEventHandler handler,
        void* context) override {
        if (!handler) return {macos::os_status::param_error, {}};
        return send<&SimProcesses::install_application_event_handler_with_token>(
            types, side().callbacks().add(handler, context));
    }
    // The handler reference is itself what the daemon understands, so no token is looked up, and
    // the queued records are matched by that same reference.
    macos::OsStatus remove_event_handler(macos::EventHandlerRef handler) override {
        macos::OsStatus status = send<&SimProcesses::remove_event_handler>(handler);
        if (status == macos::os_status::no_error) side().drop_queued(RemovedEventHandler{handler});
        return status;
    }
    bool add_kvo_observer(macos::Pid pid, std::string_view key_path, std::uint32_t options,
                          macos::KvoCallback callback, void* observer, void* context) override {
        if (!callback) return false;
        // Observer and context are both stored because remove_kvo_observer is given these two and
        // no callback, and finds the tokens through them.
        std::uint64_t token = side().callbacks().add(callback, observer, context);
        KvoAddResult result =
            send<&SimProcesses::add_kvo_observer_with_token>(pid, key_path, options, token);
        // The initial value is told inside the registering call, as on the real system.
        if (result.added && result.initial)
            callback(observer, key_path, pid, *result.initial, context);
        return result.added;
    }
    // Without the callback, one observer and context can match several tokens, so every match is
    // tried and the daemon decides by pid and key path. If two callbacks were added as tokens 7
    // and 9 and the daemon accepts only 9, the records of 9 are dropped, those of 7 stay, and the
    // answer is true. With no matching token nothing is sent and the answer is false.
    bool remove_kvo_observer(macos::Pid pid, std::string_view key_path, void* observer,
                             void* context) override {
        bool removed = false;
        for (std::uint64_t token : side().callbacks().tokens_with(observer, context)) {
            if (!send<&SimProcesses::remove_kvo_observer_with_token>(pid, key_path, token))
                continue;
            // The token was made without pid or key path, so the same one may serve several
            // observations; naming all three keeps the records of the others in the queue.
            side().drop_queued(RemovedKvoObserver{token, pid, std::string(key_path)});
            removed = true;
        }
        return removed;
    }
};

class WireWorkspace final : public ForwardedWorkspace {
public:
    using ForwardedWorkspace::ForwardedWorkspace;

    void add_observer(macos::NotificationCenter center, std::string_view name,
                      macos::NotificationCallback callback, void* observer) override {
        if (!callback) return;
        send<&SimWorkspace::add_observer_with_token>(center, name,
                                                     side().callbacks().add(callback, observer));
    }
    // No notification name is given, so the removal covers whatever the observer's tokens have in
    // this center. The daemon's answer is not looked at, but send still waits for it, so the drop
    // comes after the request has been dealt with.
    void remove_observer(macos::NotificationCenter center, void* observer) override {
        for (std::uint64_t token : side().callbacks().tokens_with(observer)) {
            send<&SimWorkspace::remove_observer_with_token>(center, token);
            // The center is part of the match, since the same callback and observer may also be
            // registered in another center.
            side().drop_queued(RemovedNotificationObserver{token, center});
        }
    }
};

class WireRunLoop final : public ForwardedRunLoop {
public:
    using ForwardedRunLoop::ForwardedRunLoop;

    void application_load() override {}
    // Making an event is the program's own business, as on the real system:
    // no round trip (a request's wake-up makes one on every request).
    std::optional<macos::AppEvent> make_other_event(std::uint32_t type, macos::Point location, std::uint64_t flags,
                                                    double timestamp, std::int64_t window_number,
                                                    std::int16_t subtype, std::int64_t data1,
                                                    std::int64_t data2) override {
        return macos::AppEvent{type, location, flags, timestamp, window_number, subtype, data1, data2};
    }
    // The wait happens in this process, over the inbox that callback records and posted events go
    // to, and is not a request to the daemon.
    std::optional<macos::AppEvent> next_event(macos::Duration timeout) override {
        return side().next_event(timeout);
    }
    // Goes straight into this program's own inbox, so the daemon never sees the event.
    void post_event(const macos::AppEvent& event, bool at_start) override {
        side().inbox().post(event, at_start);
    }
    // The client notes the source before the daemon is told, because records for it may arrive as
    // soon as the daemon has added it. The mode goes to the daemon only.
    void add_source(macos::RunLoopSourceRef source, macos::RunLoopMode mode) override {
        side().source_added(source);
        send<&SimRunLoop::add_source>(source, mode);
    }
    void remove_source(macos::RunLoopSourceRef source, macos::RunLoopMode mode) override {
        // The flag tells the two endings apart: false for a source taken out of one mode, true for
        // one that is invalidated.
        side().source_removed(source, false);
        send<&SimRunLoop::remove_source>(source, mode);
    }
    void invalidate_source(macos::RunLoopSourceRef source) override {
        side().source_removed(source, true);
        send<&SimRunLoop::invalidate_source>(source);
    }
};

class WireUi final : public ForwardedUi {
public:
    using ForwardedUi::ForwardedUi;

    macos::MenuItemRef menu_add_item(macos::MenuRef menu,
                                     const macos::MenuItemSpec& spec) override {
        // Token 0 stands for an item without a callback, so such an item puts nothing in the
        // table.
        std::uint64_t token =
            spec.callback ? side().callbacks().add(spec.callback, spec.target) : 0;
        return send<&SimUi::menu_add_item_with_token>(menu, spec, token);
    }
    // Answered here because the daemon is another process and would have a different path.
    std::optional<std::string> executable_path() override { return this_program_path(); }
};

// Time on the client's own steady clock: the daemon runs in real time.
class WireClock final : public macos::ClockPort {
public:
    // Keeps steady_clock's own epoch, which WirePorts::wait relies on when it turns an Instant
    // back into a steady_clock time.
    macos::Instant now() override {
        return std::chrono::time_point_cast<macos::Duration>(std::chrono::steady_clock::now());
    }
    // Blocks the calling thread for the full time without looking at the inbox, unlike
    // WirePorts::wait.
    void sleep_for(macos::Duration duration) override { std::this_thread::sleep_for(duration); }
};

// Owns the link, the client side and the ports that share them. The private Desk base is how the
// client side calls back into this object for the time, the wait and tap verdicts.
class WirePorts final : public macos::Ports, ClientSide::Desk {
public:
    // The client side receives this object before the ports below are built, so it may keep the
    // reference but must not call through it until construction ends.
    explicit WirePorts(std::shared_ptr<WireConnection> connection)
        : link_(std::move(connection)), side_(link_.inbox(), *this) {}

    macos::AccessibilityPort& accessibility() override { return accessibility_; }
    macos::WindowServerPort& window_server() override { return window_server_; }
    macos::DisplayPort& displays() override { return displays_; }
    macos::InputTapPort& input_tap() override { return input_tap_; }
    macos::ProcessPort& processes() override { return processes_; }
    macos::WorkspacePort& workspace() override { return workspace_; }
    macos::RunLoopPort& run_loop() override { return run_loop_; }
    macos::UiPort& ui() override { return ui_; }
    macos::ClockPort& clock() override { return clock_; }
    macos::TextInputPort& text_input() override { return text_input_; }

    macos::Instant now() override { return clock_.now(); }
    void wait(macos::Instant deadline) override {
        // Waits on the inbox instead of sleeping. The deadline is rebuilt from its time since the
        // epoch, which is right only while Instants come from the steady clock.
        link_.inbox().wait_until(std::chrono::steady_clock::time_point(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                deadline.time_since_epoch())));
    }
    void tap_verdict(std::uint64_t sequence, bool passed) override {
        input_tap_.tap_verdict(sequence, passed);
    }

private:
    // Declaration order matters: side_ needs the link's inbox, and the ports keep references to
    // both. Members are destroyed in reverse, so the ports go before what they refer to.
    WireLink link_;
    ClientSide side_;
    WireAccessibility accessibility_{link_, side_};
    WireWindowServer window_server_{link_, side_};
    WireDisplays displays_{link_, side_};
    WireInputTap input_tap_{link_, side_};
    WireProcesses processes_{link_, side_};
    WireWorkspace workspace_{link_, side_};
    WireRunLoop run_loop_{link_, side_};
    WireUi ui_{link_, side_};
    // Text input needs nothing on the client's side, so the forwarded class is used as it is.
    ForwardedTextInput text_input_{link_, side_};
    WireClock clock_;
};

}  // namespace

std::unique_ptr<macos::Ports> wire_ports(std::shared_ptr<WireConnection> connection) {
    // The ports refer to members of this object and side_ to the object itself, so it must stay at
    // one address; on the heap, moving the returned pointer does not move it.
    return std::make_unique<WirePorts>(std::move(connection));
}

}  // namespace korvix::sim::wire
