#pragma once
// Everything that happens outside the engine's model enters it as one Event: a key
// press, a window moving, an application quitting, a display being unplugged, a
// socket request waiting. Operating-system callbacks and the engine's own threads
// send them through the event channel (event_channel.h).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/modifier_mask.h"
#include "engine/core/option_handle.h"
#include "engine/platform/macos/accessibility_port.h"
#include "engine/platform/macos/types.h"
#include "engine/types/command.h"

namespace korvix_engine::platform {

// The Carbon process identity: two 32-bit halves, equal when both are.
using ProcessSerialNumber = macos::Psn;
using WindowId = std::int32_t;
using ProcessId = std::int32_t;
using DisplayId = std::uint32_t;
using SpaceId = std::uint64_t;
using Modifiers = config::ModifierMask;

class WorkspaceObserver;

enum class WindowDestroySource : std::uint8_t { Accessibility, SpaceNotification };
enum class DragPhase : std::uint8_t { Begin, Move, End };
enum class DragButton : std::uint8_t { Primary, Secondary };

// One change the configuration-file watcher saw: its kind and the paths concerned.
struct ConfigChange {
    enum class Kind : std::uint8_t { Created, Modified, Removed, Renamed, Other };
    Kind kind = Kind::Other;
    std::vector<std::string> paths;
    friend bool operator==(const ConfigChange&, const ConfigChange&) = default;
};

namespace events {

#define KORVIX_UNIT_EVENT(Name) \
    struct Name {               \
        friend bool operator==(const Name&, const Name&) = default; \
    }

KORVIX_UNIT_EVENT(KorvixWake);
KORVIX_UNIT_EVENT(Exit);
KORVIX_UNIT_EVENT(ProcessesLoaded);
struct InitialConfig {
    config::Config config;
    // Two handles are the same configuration when they share their snapshot cell.
    friend bool operator==(const InitialConfig& a, const InitialConfig& b) {
        return a.config.snapshot() == b.config.snapshot();
    }
};
struct ConfigRefresh {
    ConfigChange change;
    friend bool operator==(const ConfigRefresh&, const ConfigRefresh&) = default;
};
struct ApplicationLaunched {
    ProcessSerialNumber psn;
    std::shared_ptr<WorkspaceObserver> observer;
    friend bool operator==(const ApplicationLaunched&, const ApplicationLaunched&) = default;
};
struct ApplicationTerminated {
    ProcessSerialNumber psn;
    friend bool operator==(const ApplicationTerminated&, const ApplicationTerminated&) = default;
};
struct ApplicationFrontSwitched {
    ProcessSerialNumber psn;
    friend bool operator==(const ApplicationFrontSwitched&, const ApplicationFrontSwitched&) = default;
};

#define KORVIX_PID_EVENT(Name) \
    struct Name {              \
        ProcessId pid = 0;     \
        friend bool operator==(const Name&, const Name&) = default; \
    }
KORVIX_PID_EVENT(ApplicationActivated);
KORVIX_PID_EVENT(ApplicationDeactivated);
KORVIX_PID_EVENT(ApplicationVisible);
KORVIX_PID_EVENT(ApplicationHidden);

struct WindowCreated {
    macos::AxElement element;
    friend bool operator==(const WindowCreated&, const WindowCreated&) = default;
};
// A window entity was made from a manageable window; queued for whoever
// follows new windows. Texts the window would not give are absent.
// Start-up queues one for every window at once, so the texts and the frame
// live behind a pointer and the event itself stays as small as the others.
struct WindowSpawned {
    struct Details {
        std::string app_name;
        std::string bundle_id;  // empty when the application gives none
        std::optional<std::string> title;
        std::optional<std::string> role;
        std::optional<std::string> subrole;
        macos::Rect frame;  // as the entity's Position and Bounds
        bool floating = false;
        bool managed = true;
        friend bool operator==(const Details&, const Details&) = default;
    };

    WindowSpawned(macos::WindowId window_id, ProcessId pid, std::string app_name, std::string bundle_id,
                  std::optional<std::string> title, std::optional<std::string> role,
                  std::optional<std::string> subrole, macos::Rect frame, bool floating, bool managed)
        : window_id(window_id),
          pid(pid),
          details(std::make_shared<const Details>(Details{std::move(app_name), std::move(bundle_id), std::move(title),
                                                          std::move(role), std::move(subrole), frame, floating,
                                                          managed})) {}

    macos::WindowId window_id = 0;
    ProcessId pid = 0;
    // Never null; shared by the copies, which never change it.
    std::shared_ptr<const Details> details;

    friend bool operator==(const WindowSpawned& a, const WindowSpawned& b) {
        return a.window_id == b.window_id && a.pid == b.pid && *a.details == *b.details;
    }
};
struct WindowDestroyed {
    WindowId window_id = 0;
    WindowDestroySource source = WindowDestroySource::Accessibility;
    friend bool operator==(const WindowDestroyed&, const WindowDestroyed&) = default;
};

#define KORVIX_WINDOW_EVENT(Name) \
    struct Name {                 \
        WindowId window_id = 0;   \
        friend bool operator==(const Name&, const Name&) = default; \
    }
KORVIX_WINDOW_EVENT(WindowFocused);
KORVIX_WINDOW_EVENT(WindowMoved);
// `own_echo`: the window server's answer to a size the engine wrote and read
// back (marked by the window-id resolver); the window's cached frame already holds its news.
struct WindowResized {
    WindowId window_id = 0;
    bool own_echo = false;
    friend bool operator==(const WindowResized&, const WindowResized&) = default;
};
KORVIX_WINDOW_EVENT(WindowMinimized);
KORVIX_WINDOW_EVENT(WindowDeminimized);
KORVIX_WINDOW_EVENT(WindowTitleChanged);

#define KORVIX_POINTER_EVENT(Name) \
    struct Name {                  \
        macos::Point point;        \
        Modifiers modifiers;       \
        friend bool operator==(const Name&, const Name&) = default; \
    }
// The window under a press, looked up when the press happened: by the time a
// frame reads the press the window may have been dragged away or another one
// raised over the point.
struct PressedWindow {
    macos::WindowId window_id = 0;  // 0: nothing of anyone's under the press
    macos::Point origin;     // the window's top-left then, unpadded
    friend bool operator==(const PressedWindow&, const PressedWindow&) = default;
};
struct MouseDown {
    macos::Point point;
    Modifiers modifiers;
    std::optional<PressedWindow> pressed;  // none: the window server could not say
    friend bool operator==(const MouseDown&, const MouseDown&) = default;
};
KORVIX_POINTER_EVENT(MouseUp);
KORVIX_POINTER_EVENT(MouseDragged);
KORVIX_POINTER_EVENT(MouseMoved);

#define KORVIX_SWIPE_EVENT(Name) \
    struct Name {                \
        double delta = 0;        \
        std::uint32_t fingers = 0; \
        friend bool operator==(const Name&, const Name&) = default; \
    }
KORVIX_SWIPE_EVENT(Swipe);
KORVIX_SWIPE_EVENT(VerticalSwipe);

#define KORVIX_DELTA_EVENT(Name) \
    struct Name {                \
        double delta = 0;        \
        friend bool operator==(const Name&, const Name&) = default; \
    }
KORVIX_DELTA_EVENT(VerticalScrollTick);
KORVIX_DELTA_EVENT(Scroll);
KORVIX_DELTA_EVENT(PixelScroll);

struct WindowDrag {
    DragPhase phase = DragPhase::Begin;
    DragButton button = DragButton::Primary;
    macos::Point point;
    friend bool operator==(const WindowDrag&, const WindowDrag&) = default;
};
KORVIX_UNIT_EVENT(TouchpadDown);
KORVIX_UNIT_EVENT(TouchpadUp);

#define KORVIX_SPACE_EVENT(Name) \
    struct Name {                \
        SpaceId space_id = 0;    \
        friend bool operator==(const Name&, const Name&) = default; \
    }
KORVIX_SPACE_EVENT(SpaceCreated);
KORVIX_SPACE_EVENT(SpaceDestroyed);
KORVIX_UNIT_EVENT(SpaceChanged);

#define KORVIX_DISPLAY_EVENT(Name) \
    struct Name {                  \
        DisplayId display_id = 0;  \
        friend bool operator==(const Name&, const Name&) = default; \
    }
KORVIX_DISPLAY_EVENT(DisplayAdded);
KORVIX_DISPLAY_EVENT(DisplayRemoved);
KORVIX_DISPLAY_EVENT(DisplayMoved);
KORVIX_DISPLAY_EVENT(DisplayResized);
KORVIX_DISPLAY_EVENT(DisplayConfigured);
KORVIX_UNIT_EVENT(DisplayChanged);

KORVIX_UNIT_EVENT(MissionControlShowAllWindows);
KORVIX_UNIT_EVENT(MissionControlShowFrontWindows);
KORVIX_UNIT_EVENT(MissionControlShowDesktop);
KORVIX_UNIT_EVENT(MissionControlExit);

#define KORVIX_MESSAGE_EVENT(Name) \
    struct Name {                  \
        std::string msg;           \
        friend bool operator==(const Name&, const Name&) = default; \
    }
KORVIX_MESSAGE_EVENT(DockDidChangePref);
KORVIX_MESSAGE_EVENT(DockDidRestart);
KORVIX_WINDOW_EVENT(MenuOpened);
KORVIX_WINDOW_EVENT(MenuClosed);
KORVIX_MESSAGE_EVENT(MenuBarHiddenChanged);
KORVIX_MESSAGE_EVENT(SystemWoke);
KORVIX_UNIT_EVENT(ThemeChanged);

struct Command {
    types::Command command;
    friend bool operator==(const Command&, const Command&) = default;
};

#undef KORVIX_UNIT_EVENT
#undef KORVIX_PID_EVENT
#undef KORVIX_WINDOW_EVENT
#undef KORVIX_POINTER_EVENT
#undef KORVIX_SWIPE_EVENT
#undef KORVIX_DELTA_EVENT
#undef KORVIX_SPACE_EVENT
#undef KORVIX_DISPLAY_EVENT
#undef KORVIX_MESSAGE_EVENT

}  // namespace events

class Event {
public:
    // Declaration order is the variants' order.
    using Variant = std::variant<
        events::KorvixWake, events::Exit, events::ProcessesLoaded, events::InitialConfig,
        events::ConfigRefresh, events::ApplicationLaunched, events::ApplicationTerminated,
        events::ApplicationFrontSwitched, events::ApplicationActivated,
        events::ApplicationDeactivated, events::ApplicationVisible, events::ApplicationHidden,
        events::WindowCreated, events::WindowSpawned, events::WindowDestroyed, events::WindowFocused,
        events::WindowMoved, events::WindowResized, events::WindowMinimized,
        events::WindowDeminimized, events::WindowTitleChanged, events::MouseDown,
        events::MouseUp, events::MouseDragged, events::MouseMoved, events::Swipe,
        events::VerticalSwipe, events::VerticalScrollTick, events::Scroll, events::PixelScroll,
        events::WindowDrag, events::TouchpadDown, events::TouchpadUp, events::SpaceCreated,
        events::SpaceDestroyed, events::SpaceChanged, events::DisplayAdded,
        events::DisplayRemoved, events::DisplayMoved, events::DisplayResized,
        events::DisplayConfigured, events::DisplayChanged, events::MissionControlShowAllWindows,
        events::MissionControlShowFrontWindows, events::MissionControlShowDesktop,
        events::MissionControlExit, events::DockDidChangePref, events::DockDidRestart,
        events::MenuOpened, events::MenuClosed, events::MenuBarHiddenChanged,
        events::SystemWoke, events::ThemeChanged, events::Command>;

    template <class T, class = std::enable_if_t<std::is_constructible_v<Variant, T&&>>>
    Event(T&& event) : value(std::forward<T>(event)) {}

    // Copying, moving, destroying and comparing visit all the alternatives; they
    // are compiled once, in event.cpp, not in every file that passes an Event on.
    Event(const Event& other);
    Event(Event&& other) noexcept(std::is_nothrow_move_constructible_v<Variant>);
    Event& operator=(const Event& other);
    Event& operator=(Event&& other) noexcept(std::is_nothrow_move_assignable_v<Variant>);
    ~Event();

    template <class T>
    bool is() const { return std::holds_alternative<T>(value); }
    template <class T>
    const T* get_if() const { return std::get_if<T>(&value); }

    // The variant's name ("WindowMoved").
    std::string_view name() const;
    // One of the twelve pointer, scroll, gesture and drag variants that the input
    // systems read (MouseDown to TouchpadUp).
    bool is_input() const;

    friend bool operator==(const Event& a, const Event& b);

    Variant value;
};

// The queue holds a thousand of these at start-up and every frame's messages
// copy them: an alternative with a large payload keeps it behind a pointer.
static_assert(sizeof(Event) <= 64, "an event grew: keep its large payload behind a pointer");

// A copy of one input event (Event::is_input), for the pointer and gesture systems.
struct InputEvent {
    Event event;
    friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

// The debug form for logs: the variant's name and its named fields,
// "WindowDestroyed { window_id: 3, source: SpaceNotification }".
std::string to_debug_string(const Event& event);
std::string to_debug_string(const ConfigChange& change);

}  // namespace korvix_engine::platform
