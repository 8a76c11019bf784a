/*
 * Turns process launches, terminations and front switches into events on the engine's channel.
 * ProcessHandler::start puts a Context on the heap, sends a launch event for each process already
 * running, then installs on_application_event with that Context's address as its user data. The
 * callback reads the process serial number and sends the matching event through the Context's
 * sender. The ProcessHandler returned owns the Context and removes the callback when destroyed.
 */
#include "engine/platform/process_handler.h"

#include "base/spdlog.h"
#include "engine/platform/run_loop_source.h"

namespace korvix_engine::platform::process {

namespace {

constexpr std::string_view kStart = "korvix_engine::platform::process::ProcessHandler::start";

// A failed send is logged and goes no further, so a closed channel stops neither the walk in start
// nor the callback.
void send_logged(const EventSender& sender, Event event) {
    const auto sent = sender.send(std::move(event));
    if (!sent) spdlog::error("error sending event: {}", sent.error().display());
}

void launched(const ProcessHandler::Context& context, ProcessSerialNumber psn) {
    send_logged(context.sender, events::ApplicationLaunched{psn, context.observer});
}

macos::OsStatus on_application_event(const macos::CarbonEvent& event, void* context) {
    if (!context) {
        spdlog::error("Zero passed to Process Handler.");
        return macos::os_status::no_error;
    }
    const auto& ctx = *static_cast<ProcessHandler::Context*>(context);
    const auto psn = ctx.processes->event_psn_parameter(event);
    // Without a readable serial number there is nothing to report: no event is sent and the status
    // goes back to the caller.
    if (psn.status != macos::os_status::no_error) return psn.status;
    switch (event.kind) {
        case macos::app_event_kind::launched: launched(ctx, psn.psn); break;
        case macos::app_event_kind::terminated:
            send_logged(ctx.sender, events::ApplicationTerminated{psn.psn});
            break;
        case macos::app_event_kind::front_switched:
            send_logged(ctx.sender, events::ApplicationFrontSwitched{psn.psn});
            break;
        default: spdlog::error("Unknown process event: {}", event.kind); break;
    }
    return macos::os_status::no_error;
}

}  // namespace

EngineResult<std::unique_ptr<ProcessHandler>> ProcessHandler::start(
    EventSender sender, std::shared_ptr<WorkspaceObserver> observer, macos::ProcessPort& processes) {
    spdlog::info("Registering process_handler");
    auto context = std::make_unique<Context>(Context{std::move(sender), std::move(observer), &processes});

    // Starts from an empty serial number and feeds each result back in to get the next. The first
    // status other than no_error ends the walk, be it the end of the list or a failure.
    for (auto next = processes.next_process({}); next.status == macos::os_status::no_error;
         next = processes.next_process(next.psn)) {
        launched(*context, next.psn);
    }

    const macos::EventTypeSpec types[] = {
        {macos::event_class_application, macos::app_event_kind::launched},
        {macos::event_class_application, macos::app_event_kind::terminated},
        {macos::event_class_application, macos::app_event_kind::front_switched},
    };
    // The callback keeps this raw address. Moving the unique_ptr into the ProcessHandler below
    // does not move the Context itself, so the address holds for the handler object's lifetime.
    const auto installed =
        processes.install_application_event_handler(types, &on_application_event, context.get());
    if (installed.status != macos::os_status::no_error || !installed.handler) {
        return korvix::fail(EngineError::permission_denied(
            std::string(kStart) + ": Error registering process event handler."));
    }
    spdlog::debug("Registered process_handler (result = {}): {}", installed.status,
                  handle_text(installed.handler.id));
    return std::unique_ptr<ProcessHandler>(new ProcessHandler(std::move(context), installed.handler));
}

// The body runs before the members are destroyed, so context_ still exists while the callback is
// being removed.
ProcessHandler::~ProcessHandler() {
    spdlog::info("Unregistering process_handler: {}", handle_text(handler_.id));
    context_->processes->remove_event_handler(handler_);
}

}  // namespace korvix_engine::platform::process
