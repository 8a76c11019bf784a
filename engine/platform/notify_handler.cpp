/*
 * Receives window-server notifications and turns their raw payloads into engine events or debug
 * lines. start creates a Context in a process-wide list and registers on_notification with it for
 * each type in kRegisteredTypes; every callback then locks that context, has decode_notification
 * interpret the bytes, logs the line and sends the event. A NotifyHandler is a movable handle to
 * one context, and stop, reached through the destructor or a move assignment, marks the context
 * stopped and drops its sender. The context's mutex orders callbacks against stop.
 */
#include "engine/platform/notify_handler.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <mutex>

#include <fmt/format.h>

#include "base/spdlog.h"
#include "engine/platform/error_texts.h"

namespace korvix_engine::platform::notify {

namespace {

constexpr std::string_view kStart = "korvix_engine::platform::notify::NotifyHandler::start";

// Short names for the types that decode_notification handles in its switch; kKnownTypes uses them
// too, so each of these has a name.
constexpr std::uint32_t kWindowDestroyed = macos::notify_type::window_destroyed;
constexpr std::uint32_t kSpaceCreated = macos::notify_type::space_created;
constexpr std::uint32_t kSpaceDestroyed = macos::notify_type::space_destroyed;
constexpr std::uint32_t kSpaceChanged = macos::notify_type::space_changed;
constexpr std::uint32_t kAllBits = 0xFFFFFFFF;

struct KnownType {
    std::uint32_t type;
    std::string_view name;
};

// Every notification type the engine knows by name.
constexpr KnownType kKnownTypes[] = {
    {102, "DisplayWillReconfigure"},
    {103, "DisplayDidReconfigure"},
    {723, "MenuBarChanged"},
    {804, "WindowOrderedIn"},
    {806, "WindowOrderedOut"},
    {807, "WindowTagsChanged"},
    {808, "WindowLevelChanged"},
    {811, "WindowBoundsChanged"},
    {815, "WindowTitleChanged"},
    {816, "WindowAlphaChanged"},
    {1204, "MissionControlEntered"},
    {1308, "ConnectionCreated"},
    {1322, "FrontProcessChanged"},
    {1325, "WindowMovedToSpace"},
    {kWindowDestroyed, "SpaceWindowDestroyed"},
    {kSpaceCreated, "SpaceCreated"},
    {kSpaceDestroyed, "SpaceDestroyed"},
    {kSpaceChanged, "SpaceChanged"},
    {1333, "WindowOrderedOnSpace"},
    {1334, "SpaceOrderChanged"},
    {1335, "SpaceTypeChanged"},
    {1336, "WindowRemovedFromSpace"},
    {1338, "ManagedDisplaysChanged"},
    {1339, "ManagedSpacesChanged"},
    {1340, "CurrentSpaceChanged"},
    {1341, "WindowSpaceChanged"},
    {1342, "SpaceNameChanged"},
    {1400, "DisplayAdded"},
    {1401, "DisplayRemoved"},
    {1402, "DisplayMoved"},
    {1403, "DisplayResized"},
    {1404, "DisplayMirrored"},
    {1405, "DisplayConfigured"},
    {1411, "MenuBarShown"},
    {1412, "MenuBarHidden"},
    {1413, "DockShown"},
    {1414, "DockHidden"},
    {1415, "DockMoved"},
    {1416, "DockResized"},
    {1508, "ConnectionClosed"},
    {1700, "SessionChanged"},
    {kAllBits, "AllNotifications"},
};

// Types whose payload starts with a window id.
bool logs_window_id(std::uint32_t type) {
    // The range also spans numbers without a row in kKnownTypes, such as 805; those never get
    // here, because the caller tests for a missing name first.
    return type == 1325 || type == 1333 || type == 1336 || type == 1341 ||
           (type >= 804 && type <= 816);
}

// Copies the value out with memcpy, since the payload is a plain byte buffer with no promised
// alignment for T. There is no bounds check: the caller must have made sure that offset +
// sizeof(T) bytes are present.
template <class T>
T read_at(std::span<const std::uint8_t> data, std::size_t offset) {
    T value{};
    std::memcpy(&value, data.data() + offset, sizeof value);
    return value;
}

// Bytes are written as decimal numbers: 1 and 255 give "Some([1, 255])", an empty payload gives
// "None".
std::string bytes_text(std::span<const std::uint8_t> data) {
    if (data.empty()) return "None";
    std::string out = "Some([";
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (i) out += ", ";
        out += std::to_string(data[i]);
    }
    return out + "])";
}

}  // namespace

std::optional<std::string> notification_name(std::uint32_t type) {
    for (const auto& known : kKnownTypes)
        if (known.type == type) return std::string(known.name);
    return std::nullopt;
}

// Leaves both the event and the log line empty when a type from the switch arrives with too short
// a payload, so such a notification passes silently. Other types only ever produce a log line.
NotificationOutcome decode_notification(std::uint32_t type, std::span<const std::uint8_t> data,
                                        const SpaceTypeLookup& space_type) {
    NotificationOutcome outcome;
    const auto name = notification_name(type);
    switch (type) {
        case kWindowDestroyed: {
            // The payload is a 64-bit Space id at offset 0 and a 32-bit window id at offset 8,
            // which makes 12 bytes the minimum. Extra bytes are ignored.
            if (data.size() < 12) return outcome;
            const auto space = read_at<std::uint64_t>(data, 0);
            const auto window = read_at<std::int32_t>(data, 8);
            outcome.log_line = fmt::format("{} space = {}, window_id = {}", *name, space, window);
            outcome.event = events::WindowDestroyed{window, WindowDestroySource::SpaceNotification};
            return outcome;
        }
        case kSpaceCreated:
        case kSpaceChanged: {
            if (data.size() < 8) return outcome;
            const auto space = read_at<std::uint64_t>(data, 0);
            const int kind = space_type(space);
            // Only a newly created user Space becomes an event, and it gets no log line. A created
            // Space of another type, or any change of a Space, is just logged with its type.
            if (type == kSpaceCreated && kind == macos::space_type::user) {
                outcome.event = events::SpaceCreated{space};
            } else {
                outcome.log_line =
                    fmt::format("{} space = {}, space_type = {}", *name, space, kind);
            }
            return outcome;
        }
        case kSpaceDestroyed:
            if (data.size() >= 8) outcome.event = events::SpaceDestroyed{read_at<std::uint64_t>(data, 0)};
            return outcome;
        default: break;
    }
    // Must be tested before the branches below, which dereference name.
    if (!name) {
        outcome.log_line = fmt::format("Unknown event received: {}", type);
    } else if (logs_window_id(type)) {
        const std::string window = data.size() >= 4
                                       ? fmt::format("Some({})", read_at<std::uint32_t>(data, 0))
                                       : std::string("None");
        outcome.log_line = fmt::format("{} window_id = {}", *name, window);
    } else {
        outcome.log_line = fmt::format("Unhandled event {}: {}", *name, bytes_text(data));
    }
    return outcome;
}

// A registration's context. The window server keeps calling it for the life of
// the process, so contexts are never freed; a stopped one ignores every call.
struct NotifyHandler::Context {
    // Guards the fields below once the context has been handed to the window server.
    std::mutex mutex;
    bool stopped = false;
    std::optional<EventSender> sender;
    macos::ConnectionId connection = 0;
    macos::WindowServerPort* window_server = nullptr;
};

namespace {

// Guards only the growth of the list; the contents of a context are under its own mutex.
std::mutex contexts_mutex;
// A std::list keeps its elements in place as it grows. The window server holds raw pointers to
// these contexts, so a container that moves its elements would leave those pointers dangling.
std::list<NotifyHandler::Context>& contexts() {
    static std::list<NotifyHandler::Context> list;
    return list;
}

void on_notification(std::uint32_t type, const void* data, std::size_t length, void* context) {
    if (!context) {
        spdlog::error("Zero passed to Notify Handler.");
        return;
    }
    auto& ctx = *static_cast<NotifyHandler::Context*>(context);
    // Held until the event is sent, so stop waits for a running callback, and one that arrives
    // later sees stopped and returns. The window server port is therefore used only while the
    // handler is active and must live at least that long.
    std::lock_guard lock(ctx.mutex);
    if (ctx.stopped || !ctx.sender) return;
    // A null data pointer becomes an empty span whatever length says, and the size checks in
    // decode_notification then apply.
    const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(data),
                                              data ? length : 0);
    auto outcome = decode_notification(type, bytes, [&](SpaceId space) {
        return ctx.window_server->space_type(ctx.connection, space);
    });
    if (!outcome.log_line.empty()) spdlog::debug("notify_handler: {}", outcome.log_line);
    // The result of send is deliberately discarded: a failed send leaves no trace here.
    if (outcome.event) (void)ctx.sender->send(std::move(*outcome.event));
}

}  // namespace

EngineResult<NotifyHandler> NotifyHandler::start(EventSender sender, macos::ConnectionId connection,
                                                 macos::WindowServerPort& window_server) {
    spdlog::debug("Registering notify handler");
    Context* context = nullptr;
    {
        std::lock_guard lock(contexts_mutex);
        context = &contexts().emplace_back();
    }
    // The fields are filled before the first registration, because a callback may come as soon as
    // a type is registered.
    context->sender = std::move(sender);
    context->connection = connection;
    context->window_server = &window_server;
    NotifyHandler handler(context);
    for (const std::uint32_t type : kRegisteredTypes) {
        const macos::CgError result =
            window_server.register_connection_notify_proc(connection, &on_notification, type, context);
        if (result != macos::cg_error::success) {
            // Types registered before the refused one stay registered with this context, so it has
            // to be stopped for their callbacks to be ignored.
            handler.stop();
            return korvix::fail(macos_error(kStart, result));
        }
    }
    return handler;
}

NotifyHandler::NotifyHandler(NotifyHandler&& other) noexcept
    : context_(std::exchange(other.context_, nullptr)) {}

NotifyHandler& NotifyHandler::operator=(NotifyHandler&& other) noexcept {
    // Without this test, a self-move would stop the handler's own context and end up with none.
    if (this != &other) {
        stop();
        context_ = std::exchange(other.context_, nullptr);
    }
    return *this;
}

NotifyHandler::~NotifyHandler() {
    // A moved-from or already stopped handler has no context and goes without the log line.
    if (!context_) return;
    spdlog::debug("Unregistering notify handler");
    stop();
}

void NotifyHandler::stop() {
    if (!context_) return;
    // The guard refers to the mutex itself, not to context_, so clearing the pointer below does
    // not disturb the unlock. The context stays in the list.
    std::lock_guard lock(context_->mutex);
    context_->stopped = true;
    context_->sender.reset();
    context_ = nullptr;
}

}  // namespace korvix_engine::platform::notify
