#pragma once
// Window-server connection notifications about Spaces and destroyed windows.
// The window server offers no way to unregister these callbacks, so their
// context lives for the whole process and is switched off when the handler goes.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "engine/platform/engine_result.h"
#include "engine/platform/event_channel.h"
#include "engine/platform/macos/window_server_port.h"

namespace korvix_engine::platform::notify {

// The notification types registered, in registration order.
inline constexpr std::uint32_t kRegisteredTypes[] = {1327, 1329, 1328, 1326};

// What one notification means: the event to send (if any) and its debug line.
struct NotificationOutcome {
    std::optional<Event> event;
    std::string log_line;  // empty: nothing to log
};

// The Space type the window server reports for a Space (0 is a user Space).
using SpaceTypeLookup = std::function<int(SpaceId)>;

// Decodes one notification's payload. Types 1327 and 1329 ask `space_type`.
NotificationOutcome decode_notification(std::uint32_t type, std::span<const std::uint8_t> data,
                                        const SpaceTypeLookup& space_type);

// The name a known notification type is logged under; none for unknown types.
std::optional<std::string> notification_name(std::uint32_t type);

class NotifyHandler {
public:
    // Registers the callback for the four types on the connection; the first
    // refused registration fails with Generic "<operation>: MacOS Error Code: <code>".
    static EngineResult<NotifyHandler> start(EventSender sender, macos::ConnectionId connection,
                                             macos::WindowServerPort& window_server);

    NotifyHandler(NotifyHandler&& other) noexcept;
    NotifyHandler& operator=(NotifyHandler&& other) noexcept;
    NotifyHandler(const NotifyHandler&) = delete;
    NotifyHandler& operator=(const NotifyHandler&) = delete;
    // Switches the context off: a callback that still arrives does nothing.
    ~NotifyHandler();

    struct Context;

private:
    explicit NotifyHandler(Context* context) : context_(context) {}
    void stop();

    Context* context_ = nullptr;  // owned by the process-wide list of contexts
};

}  // namespace korvix_engine::platform::notify
