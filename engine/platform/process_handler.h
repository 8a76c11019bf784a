#pragma once
// Application launch, termination and front switch, and the processes already
// running at start-up: each becomes an Event carrying the process serial number.

#include <memory>

#include "engine/platform/engine_result.h"
#include "engine/platform/event_channel.h"
#include "engine/platform/macos/process_port.h"

namespace korvix_engine::platform {
class WorkspaceObserver;
}

namespace korvix_engine::platform::process {

class ProcessHandler {
public:
    // Sends ApplicationLaunched for every running process, then installs the
    // handler for launch (5), termination (6) and front switch (7).
    static EngineResult<std::unique_ptr<ProcessHandler>> start(
        EventSender sender, std::shared_ptr<WorkspaceObserver> observer,
        macos::ProcessPort& processes);
    ProcessHandler(const ProcessHandler&) = delete;
    ProcessHandler& operator=(const ProcessHandler&) = delete;
    // Removes the handler.
    ~ProcessHandler();

    struct Context {
        EventSender sender;
        std::shared_ptr<WorkspaceObserver> observer;
        macos::ProcessPort* processes;
    };

private:
    ProcessHandler(std::unique_ptr<Context> context, macos::EventHandlerRef handler)
        : context_(std::move(context)), handler_(handler) {}

    std::unique_ptr<Context> context_;
    macos::EventHandlerRef handler_;
};

}  // namespace korvix_engine::platform::process
