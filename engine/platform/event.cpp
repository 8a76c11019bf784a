/*
 * Gives events their names, their debug text and the test for input. Names and the input range
 * both work on the variant's index, so they depend on the order of alternatives in Event::Variant.
 * The debug text is the name followed by what FieldText returns for the alternative held: an
 * overload of its own where the form is special, otherwise a template that chooses the format by
 * the fields the type has.
 */
#include "engine/platform/event.h"

#include <array>
#include <cmath>

#include <fmt/format.h>

namespace korvix_engine::platform {

namespace {

// Indexed by the variant's index, so a new alternative needs its name at the same position. Too
// many names do not compile, but too few do, and leave the last entries empty.
constexpr std::array<std::string_view, std::variant_size_v<Event::Variant>> kNames = {
    "KorvixWake", "Exit", "ProcessesLoaded", "InitialConfig", "ConfigRefresh",
    "ApplicationLaunched", "ApplicationTerminated", "ApplicationFrontSwitched",
    "ApplicationActivated", "ApplicationDeactivated", "ApplicationVisible", "ApplicationHidden",
    "WindowCreated", "WindowSpawned", "WindowDestroyed", "WindowFocused", "WindowMoved", "WindowResized",
    "WindowMinimized", "WindowDeminimized", "WindowTitleChanged", "MouseDown", "MouseUp",
    "MouseDragged", "MouseMoved", "Swipe", "VerticalSwipe", "VerticalScrollTick", "Scroll",
    "PixelScroll", "WindowDrag", "TouchpadDown", "TouchpadUp", "SpaceCreated", "SpaceDestroyed",
    "SpaceChanged", "DisplayAdded", "DisplayRemoved", "DisplayMoved", "DisplayResized",
    "DisplayConfigured", "DisplayChanged", "MissionControlShowAllWindows",
    "MissionControlShowFrontWindows", "MissionControlShowDesktop", "MissionControlExit",
    "DockDidChangePref", "DockDidRestart", "MenuOpened", "MenuClosed", "MenuBarHiddenChanged",
    "SystemWoke", "ThemeChanged", "Command",
};

// Counts up from the first alternative until the type matches. A type that is not in the variant
// runs past the end and fails to compile.
template <class T, std::size_t I = 0>
constexpr std::size_t index_of() {
    if constexpr (std::is_same_v<std::variant_alternative_t<I, Event::Variant>, T>)
        return I;
    else
        return index_of<T, I + 1>();
}

// The input variants are declared one after another.
constexpr std::size_t kFirstInput = index_of<events::MouseDown>();
constexpr std::size_t kLastInput = index_of<events::TouchpadUp>();
// MouseDown is at index 21 and TouchpadUp at 32, and 32 - 21 + 1 = 12. A variant inserted between
// them stops the build here, since is_input would silently take it in.
static_assert(kLastInput - kFirstInput + 1 == 12);

// A float as a debug form shows it: always with a fractional part ("1.0").
std::string float_text(double value) {
    // Whole values below 1e16 get one decimal, so 3 shows as 3.0. Others, such as 2.5, larger
    // whole numbers, infinities and NaN, take fmt's default form.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e16)
        return fmt::format("{:.1f}", value);
    return fmt::format("{}", value);
}

std::string point_text(macos::Point point) {
    return fmt::format("CGPoint {{ x: {}, y: {} }}", float_text(point.x), float_text(point.y));
}

std::string psn_text(ProcessSerialNumber psn) {
    return fmt::format("ProcessSerialNumber {{ high: {}, low: {} }}", psn.high, psn.low);
}

std::string_view source_text(WindowDestroySource source) {
    return source == WindowDestroySource::Accessibility ? "Accessibility" : "SpaceNotification";
}

std::string_view phase_text(DragPhase phase) {
    switch (phase) {
        case DragPhase::Begin: return "Begin";
        case DragPhase::Move: return "Move";
        case DragPhase::End: return "End";
    }
    // Reached only by a value that is none of the enumerators.
    return "?";
}

// Puts a backslash before quotes and backslashes and writes a newline as \n, which keeps such a
// text on one log line. Other characters are copied unchanged.
std::string debug_quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

std::string optional_text(const std::optional<std::string>& text) {
    return text ? "Some(" + debug_quoted(*text) + ")" : std::string("None");
}

// The fields of one variant, or empty for a variant without any.
struct FieldText {
    // A fixed text: the configuration's contents are not shown.
    std::string operator()(const events::InitialConfig&) const { return "(Config { inner: .. })"; }
    std::string operator()(const events::ConfigRefresh& e) const {
        return "(" + to_debug_string(e.change) + ")";
    }
    std::string operator()(const events::ApplicationLaunched& e) const {
        // The observer is a fixed word too; its pointer is not read, so a null one does no harm.
        return fmt::format(" {{ psn: {}, observer: WorkspaceObserver }}", psn_text(e.psn));
    }
    std::string operator()(const events::ApplicationTerminated& e) const { return psn_field(e.psn); }
    std::string operator()(const events::ApplicationFrontSwitched& e) const {
        return psn_field(e.psn);
    }
    std::string operator()(const events::WindowCreated&) const {
        return " { element: AxElement }";
    }
    std::string operator()(const events::WindowSpawned& e) const {
        // Read without a null check, relying on the constructor that fills it. An event that has
        // been moved from has lost its details and must not be printed.
        const events::WindowSpawned::Details& d = *e.details;
        return fmt::format(
            " {{ window_id: {}, pid: {}, app_name: {}, bundle_id: {}, title: {}, role: {}, subrole: {}, frame: "
            "CGRect {{ origin: {}, size: CGSize {{ width: {}, height: {} }} }}, floating: {}, managed: {} }}",
            e.window_id, e.pid, debug_quoted(d.app_name), debug_quoted(d.bundle_id), optional_text(d.title),
            optional_text(d.role), optional_text(d.subrole), point_text(d.frame.origin), float_text(d.frame.size.width),
            float_text(d.frame.size.height), d.floating, d.managed);
    }
    std::string operator()(const events::WindowDestroyed& e) const {
        return fmt::format(" {{ window_id: {}, source: {} }}", e.window_id, source_text(e.source));
    }
    std::string operator()(const events::WindowDrag& e) const {
        return fmt::format(" {{ phase: {}, button: {}, point: {} }}", phase_text(e.phase),
                           e.button == DragButton::Primary ? "Primary" : "Secondary",
                           point_text(e.point));
    }
    std::string operator()(const events::Command& e) const {
        return " { command: " + types::to_debug_string(e.command) + " }";
    }

    // Takes the types without an overload above. The first field found decides the format and
    // fields it does not name are left out: WindowResized shows window_id but not own_echo,
    // MouseDown leaves out `pressed`. The order matters for swipes, which have both `delta` and
    // `fingers`: asked for `delta` first, they would lose their finger count. A type with none of
    // these fields gives an empty text.
    template <class T>
    std::string operator()(const T& e) const {
        if constexpr (requires { e.pid; }) {
            return fmt::format(" {{ pid: {} }}", e.pid);
        } else if constexpr (requires { e.window_id; }) {
            return fmt::format(" {{ window_id: {} }}", e.window_id);
        } else if constexpr (requires { e.modifiers; }) {
            // The width of 6 includes the 0x, so bits of 2 show as 0x0002.
            return fmt::format(" {{ point: {}, modifiers: {:#06x} }}", point_text(e.point),
                               e.modifiers.bits());
        } else if constexpr (requires { e.fingers; }) {
            return fmt::format(" {{ delta: {}, fingers: {} }}", float_text(e.delta), e.fingers);
        } else if constexpr (requires { e.delta; }) {
            return fmt::format(" {{ delta: {} }}", float_text(e.delta));
        } else if constexpr (requires { e.space_id; }) {
            return fmt::format(" {{ space_id: {} }}", e.space_id);
        } else if constexpr (requires { e.display_id; }) {
            return fmt::format(" {{ display_id: {} }}", e.display_id);
        } else if constexpr (requires { e.msg; }) {
            return " { msg: " + debug_quoted(e.msg) + " }";
        } else {
            return {};
        }
    }

    static std::string psn_field(ProcessSerialNumber psn) {
        return " { psn: " + psn_text(psn) + " }";
    }
};

}  // namespace

Event::Event(const Event& other) = default;
Event::Event(Event&& other) noexcept(std::is_nothrow_move_constructible_v<Variant>) = default;
Event& Event::operator=(const Event& other) = default;
Event& Event::operator=(Event&& other) noexcept(std::is_nothrow_move_assignable_v<Variant>) = default;
Event::~Event() = default;

// Different alternatives are unequal; the same one compares by its own operator, which for
// WindowSpawned looks at the details themselves and not at the pointer.
bool operator==(const Event& a, const Event& b) { return a.value == b.value; }

std::string_view Event::name() const { return kNames[value.index()]; }

// Holds because the input variants sit side by side in the variant; one declared outside that
// range would not count as input.
bool Event::is_input() const { return value.index() >= kFirstInput && value.index() <= kLastInput; }

std::string to_debug_string(const ConfigChange& change) {
    // In the order of ConfigChange::Kind, whose numeric value is the index below.
    static constexpr std::array<std::string_view, 5> kinds = {"Created", "Modified", "Removed",
                                                              "Renamed", "Other"};
    std::string paths;
    for (const auto& path : change.paths) {
        // Even an empty path adds its two quotes, so a text that is still empty means no path came
        // before.
        if (!paths.empty()) paths += ", ";
        paths += debug_quoted(path);
    }
    return fmt::format("ConfigChange {{ kind: {}, paths: [{}] }}",
                       kinds[static_cast<std::size_t>(change.kind)], paths);
}

std::string to_debug_string(const Event& event) {
    // WindowFocused for window 7 gives "WindowFocused { window_id: 7 }"; Exit, having no fields,
    // gives just "Exit".
    return std::string(event.name()) + std::visit(FieldText{}, event.value);
}

}  // namespace korvix_engine::platform
