#pragma once
// The thread "ax-window-resolver": turns the accessibility elements that the
// application observers report (focus, move, resize, menus) into window ids off
// the main thread, and sends the matching events.

#include <cstdint>
#include <memory>
#include <string_view>
#include <thread>

#include "base/channel.h"
#include "engine/platform/event_channel.h"
#include "engine/platform/macos/accessibility_port.h"
#include "engine/platform/own_frame_writes.h"

namespace korvix_engine::platform {

enum class ResolverKind : std::uint8_t { Focused, Moved, Resized, MenuOpened, MenuClosed };
std::string_view to_string(ResolverKind kind);

struct ResolverMessage {
    macos::AxElement element;
    ResolverKind kind = ResolverKind::Focused;
    // The element's window when its application knows it already; 0: ask.
    WindowId window_id = 0;
};

using ResolverSender = korvix::Sender<ResolverMessage>;
using ResolverReceiver = korvix::Receiver<ResolverMessage>;

// The event for a resolved window id.
Event resolved_event(ResolverKind kind, WindowId window_id);

// The thread's body: one message at a time, in arrival order, until every sender is gone.
// Only a message without its window id costs a window-id call.
// An echo of the engine's own write (`own_writes`, when given) is sent without a
// wake-up; the resize notification owed for a size written and read back is
// sent marked as the engine's own (WindowResized::own_echo).
void run_window_id_resolver(ResolverReceiver receiver, EventSender sender, macos::AccessibilityPort& ax,
                            std::shared_ptr<OwnFrameWrites> own_writes = nullptr);

// Starts the thread; the caller detaches it (or joins it once every sender is gone).
std::thread spawn_window_id_resolver(ResolverReceiver receiver, EventSender sender, macos::AccessibilityPort& ax,
                                     std::shared_ptr<OwnFrameWrites> own_writes = nullptr);

}  // namespace korvix_engine::platform
