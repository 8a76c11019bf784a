#pragma once
// Display reconfiguration: every callback of the system becomes one display event.

#include <cstdint>
#include <memory>

#include "engine/platform/engine_result.h"
#include "engine/platform/event_channel.h"
#include "engine/platform/macos/display_port.h"

namespace korvix_engine::platform {

// The event for one callback: the first flag set of added (0x10), removed (0x20),
// moved (0x2) and resized (0x1000), in that order; DisplayConfigured otherwise,
// including the callback that only announces a reconfiguration (0x1).
Event display_event_for_flags(DisplayId display, std::uint32_t flags);

class DisplayHandler {
public:
    // Fails with PermissionDenied "registering display handler callback: <result>".
    static EngineResult<std::unique_ptr<DisplayHandler>> start(EventSender sender,
                                                               macos::DisplayPort& displays);
    DisplayHandler(const DisplayHandler&) = delete;
    DisplayHandler& operator=(const DisplayHandler&) = delete;
    // Removes the callback.
    ~DisplayHandler();

private:
    struct Context {
        EventSender sender;
    };
    DisplayHandler(std::unique_ptr<Context> context, macos::DisplayPort& displays)
        : context_(std::move(context)), displays_(displays) {}

    static void on_reconfiguration(DisplayId display, std::uint32_t flags, void* context);

    std::unique_ptr<Context> context_;
    macos::DisplayPort& displays_;
};

}  // namespace korvix_engine::platform
