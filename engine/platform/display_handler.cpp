/*
 * Passes the system's display callbacks into the event channel. Registration hands the system a
 * static function and a pointer to a Context; each callback turns its flags into one event and
 * sends it through that Context's sender. The destructor unregisters with the same function and
 * pointer.
 */
#include "engine/platform/display_handler.h"

#include "base/spdlog.h"

namespace korvix_engine::platform {

namespace change = macos::display_change;

Event display_event_for_flags(DisplayId display, std::uint32_t flags) {
    // Flags can come combined, and the first match wins: added together with moved gives
    // DisplayAdded alone.
    if (flags & change::added) return events::DisplayAdded{display};
    if (flags & change::removed) return events::DisplayRemoved{display};
    if (flags & change::moved) return events::DisplayMoved{display};
    if (flags & change::desktop_shape_changed) return events::DisplayResized{display};
    return events::DisplayConfigured{display};
}

EngineResult<std::unique_ptr<DisplayHandler>> DisplayHandler::start(EventSender sender,
                                                                    macos::DisplayPort& displays) {
    spdlog::info(" Registering display handler");
    // On the heap, so the address given to the system stays the same when ownership moves into the
    // handler.
    auto context = std::make_unique<Context>(Context{std::move(sender)});
    const macos::CgError result =
        displays.register_reconfiguration_callback(&DisplayHandler::on_reconfiguration, context.get());
    if (result != macos::cg_error::success) {
        return korvix::fail(EngineError::permission_denied(
            "registering display handler callback: " + std::to_string(result)));
    }
    return std::unique_ptr<DisplayHandler>(new DisplayHandler(std::move(context), displays));
}

DisplayHandler::~DisplayHandler() {
    spdlog::info("Unregistering display handler");
    // Members are destroyed after this body, so the Context still exists while the callback is
    // being removed.
    displays_.remove_reconfiguration_callback(&DisplayHandler::on_reconfiguration, context_.get());
}

void DisplayHandler::on_reconfiguration(DisplayId display, std::uint32_t flags, void* context) {
    if (!context) {
        spdlog::error("Zero passed to Display Handler.");
        return;
    }
    spdlog::debug("display change {}: {}", display, flags);
    const auto sent =
        static_cast<Context*>(context)->sender.send(display_event_for_flags(display, flags));
    if (!sent) spdlog::warn("error sending event: {}", sent.error().display());
}

}  // namespace korvix_engine::platform
