#pragma once
// Resources that hold objects of the main thread: the platform handle with every
// event source, and the receiving end of the event channel. The schedule runs
// every system on the main thread, so holding them in the world is safe.

#include <memory>

#include "engine/platform/event_channel.h"
#include "engine/platform/platform_handlers.h"

namespace korvix_engine::model {

// The platform handle; dropping it tears every event source down.
struct PlatformHandle {
    std::unique_ptr<platform::PlatformHandlers> handlers;
    platform::PlatformHandlers* operator->() const { return handlers.get(); }
};

// The receiving end of the event channel.
struct EventReceiverHandle {
    platform::EventReceiver receiver;
};

}  // namespace korvix_engine::model
