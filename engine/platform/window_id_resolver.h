#pragma once
// The thread "ax-window-resolver": turns the accessibility elements that the
// application observers report (focus, move, resize, menus) into window ids off
// the main thread, and sends the matching events.

#include <cstdint>
#include <string_view>
#include <thread>

#include "base/channel.h"
#include "engine/platform/event_channel.h"
#include "engine/platform/macos/accessibility_port.h"

namespace korvix_engine::platform {

enum class ResolverKind : std::uint8_t { Focused, Moved, Resized, MenuOpened, MenuClosed };
std::string_view to_string(ResolverKind kind);

struct ResolverMessage {
    macos::AxElement element;
    ResolverKind kind = ResolverKind::Focused;
};

using ResolverSender = korvix::Sender<ResolverMessage>;
using ResolverReceiver = korvix::Receiver<ResolverMessage>;

// The event for a resolved window id.
Event resolved_event(ResolverKind kind, WindowId window_id);

// The thread's body: one message at a time, in arrival order, until every sender is gone.
void run_window_id_resolver(ResolverReceiver receiver, EventSender sender,
                            macos::AccessibilityPort& ax);

// Starts the thread; the caller detaches it (or joins it once every sender is gone).
std::thread spawn_window_id_resolver(ResolverReceiver receiver, EventSender sender,
                                     macos::AccessibilityPort& ax);

}  // namespace korvix_engine::platform
