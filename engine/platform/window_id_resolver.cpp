/*
 * Receives messages about accessibility elements, finds the window id of each and sends the
 * matching event. A message that already carries an id skips the accessibility call, and one whose
 * window can't be named is logged and dropped. Before sending, the event is compared with the
 * engine's own frame writes, which decides whether it is marked as an echo and whether it is sent
 * quietly. The thread's function just sets its name and runs this loop.
 */
#include "engine/platform/window_id_resolver.h"

#include <pthread.h>

#include "base/spdlog.h"
#include "engine/platform/error_texts.h"

namespace korvix_engine::platform {

std::string_view to_string(ResolverKind kind) {
    switch (kind) {
        case ResolverKind::Focused: return "Focused";
        case ResolverKind::Moved: return "Moved";
        case ResolverKind::Resized: return "Resized";
        case ResolverKind::MenuOpened: return "MenuOpened";
        case ResolverKind::MenuClosed: return "MenuClosed";
    }
    // Reached just for a value outside the enumeration, as each enumerator returns above.
    return "?";
}

Event resolved_event(ResolverKind kind, WindowId window_id) {
    switch (kind) {
        case ResolverKind::Focused: return events::WindowFocused{window_id};
        case ResolverKind::Moved: return events::WindowMoved{window_id};
        case ResolverKind::Resized: return events::WindowResized{window_id};
        case ResolverKind::MenuOpened: return events::MenuOpened{window_id};
        case ResolverKind::MenuClosed: return events::MenuClosed{window_id};
    }
    return events::WindowFocused{window_id};
}

void run_window_id_resolver(ResolverReceiver receiver, EventSender sender, macos::AccessibilityPort& ax,
                            std::shared_ptr<OwnFrameWrites> own_writes) {
    while (auto message = receiver.receive().value) {
        WindowId window_id = message->window_id;
        if (window_id == 0) {
            const auto resolved = ax.window_id(message->element);
            // Both checks are needed: an id of 0 stands for no window here, even when the call
            // reports success.
            if (resolved.error != macos::ax_error::success || resolved.window_id == 0) {
                spdlog::debug("naming window for {}: {}", to_string(message->kind),
                              unable_to_get_window_id(message->element.address()).display());
                // One element without a window must not stop the thread, so it goes on to the next
                // message.
                continue;
            }
            window_id = static_cast<WindowId>(resolved.window_id);
        }
        Event event = resolved_event(message->kind, window_id);
        // Matched as it comes rather than when the main loop takes it: an idle
        // loop may sleep past the echo window while the echo waits in the channel.
        if (own_writes && message->kind == ResolverKind::Resized &&
            own_writes->take_resize_echo(static_cast<macos::WindowId>(window_id)))
            event = events::WindowResized{window_id, true};
        // Asked about the final event, after a resize may have been replaced by its marked form.
        // Without `own_writes` each event takes the normal send.
        if (own_writes && own_writes->is_echo(event))
            (void)sender.send_quietly(std::move(event));
        else
            (void)sender.send(std::move(event));
    }
}

std::thread spawn_window_id_resolver(ResolverReceiver receiver, EventSender sender, macos::AccessibilityPort& ax,
                                     std::shared_ptr<OwnFrameWrites> own_writes) {
    // The channel ends and the shared pointer move into the thread, but `ax` is captured by
    // reference, so the port must outlive the thread. The lambda is mutable because its captures
    // are moved on into the loop.
    return std::thread([receiver = std::move(receiver), sender = std::move(sender), &ax,
                        own_writes = std::move(own_writes)]() mutable {
        // Thread names are limited to 15 characters.
        pthread_setname_np(pthread_self(), "ax-window-resol");
        run_window_id_resolver(std::move(receiver), std::move(sender), ax, std::move(own_writes));
    });
}

}  // namespace korvix_engine::platform
