#pragma once
// The application's own top-level windows as the desktop knows them: for each
// one a record (what it is, where, how it shows and the identified elements
// inside it), its rendering whenever its content changed, and its removal.
// The desktop draws them among the other windows and hands back the input
// that lands on them (the pointer over a window, the keys while one is key, a
// press anywhere else) as events, on the main thread, like every callback of
// the ports (see run_loop_port.h).
//
// Coordinates are the desktop's global ones: origin at the top left of the
// main screen, y growing downwards, in points (geometry/desktop_coordinates.h
// converts from the screens' own).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/geometry/geometry.h"

namespace korvix_app::ports {

// One control or text inside a window that has an accessibility identifier or
// label. `role` is one word: "button", "checkbox", "switch", "radio",
// "textField", "staticText", "heading", "slider", "list", "row", "tab",
// "popUpButton", "image", "progress", "scrollArea", "group".
struct WindowElement {
    std::string identifier;
    std::string role;
    std::string label;
    std::string value;  // a field's or a text's content, a switch's state, a slider's value
    geometry::Rect frame;
    bool enabled = true;
    std::optional<bool> checked;
    std::optional<bool> selected;
    std::vector<std::string> actions;  // the named actions VoiceOver offers on it, in order
    // Scrolled out of its scroll area's view: listed all the same, as the
    // accessibility tree keeps it, with its whole frame, and `scrollViewport`
    // (the area it scrolls in) says where to turn the wheel to bring it in.
    bool hittable = true;
    geometry::Rect scrollViewport;
    friend bool operator==(const WindowElement&, const WindowElement&) = default;
};

struct AppWindowRecord {
    std::uint64_t id = 0;  // the application's own number for the window
    std::string identifier;
    std::string label;
    std::string title;
    std::int32_t level = 0;  // the window level: 0 normal, 3 floating, floating + n = 3 + n
    geometry::Rect frame;
    double alpha = 1;
    bool visible = false;
    bool key = false;
    // It can be the key window (canBecomeKeyWindow): false for panels that never
    // take the keys, pop-ups and windows that let clicks through.
    bool canBecomeKey = true;
    // A pop-up or context menu: while it shows it takes the keyboard (arrows,
    // Return, Escape), and the window it opened from stays key.
    bool popUp = false;
    bool clickThrough = false;
    // A document window (settings, feedback): the desktop draws its title bar
    // above `frame`, which is its content.
    bool titled = false;
    std::uint64_t parent = 0;  // a sheet's window: the sheet always stands in front of it
    std::vector<WindowElement> elements;
    friend bool operator==(const AppWindowRecord&, const AppWindowRecord&) = default;
};

// A window's pixels: a PNG picture of `pixelWidth` x `pixelHeight` that covers
// the window's frame.
struct AppWindowImage {
    std::int32_t pixelWidth = 0;
    std::int32_t pixelHeight = 0;
    std::vector<std::uint8_t> png;
    friend bool operator==(const AppWindowImage&, const AppWindowImage&) = default;
};

enum class AppWindowEventKind : std::uint8_t {
    pointerEntered,  // the pointer came over the window
    pointerExited,   // and left it
    pointerMoved,    // with no button held
    pointerDown,
    pointerUp,
    pointerDragged,  // moved with a button held; goes to the window the press went to
    scrollWheel,
    keyDown,  // to the key window, or to a pop-up menu while one shows
    keyUp,
    pressOutside,  // a press on none of the application's windows (window 0)
    // The desktop makes the window key: the application's key window closed
    // while the application was active, and this is its next window in front
    // order that can be key (a sheet's own window first), as AppKit picks it.
    madeKey,
};

enum class PointerButton : std::uint8_t { left, right };

struct AppWindowEvent {
    std::uint64_t window = 0;  // 0 for a press outside the application's windows
    AppWindowEventKind kind = AppWindowEventKind::pointerMoved;
    geometry::Point location;  // where the pointer is, in global coordinates
    PointerButton button = PointerButton::left;
    std::uint64_t modifierFlags = 0;  // CGEventFlags: 0x20000 shift, 0x40000 control, 0x80000 option, 0x100000 command
    std::uint64_t timestampMs = 0;    // the desktop's clock, for double clicks
    std::uint16_t keyCode = 0;        // the virtual key code (kVK_...)
    std::string characters;           // what the key types, when it types something
    bool isRepeat = false;
    double scrollX = 0;  // lines, for scrollWheel
    double scrollY = 0;
    friend bool operator==(const AppWindowEvent&, const AppWindowEvent&) = default;
};

using AppWindowEventHandler = void (*)(const AppWindowEvent& event, void* context);

class AppWindowsPort {
public:
    virtual ~AppWindowsPort() = default;
    // Adds the window or replaces its record.
    virtual void setWindow(const AppWindowRecord& record) = 0;
    // The window's pixels since it was last drawn; ignored for a window the
    // desktop does not know.
    virtual void setWindowImage(std::uint64_t id, const AppWindowImage& image) = 0;
    virtual void removeWindow(std::uint64_t id) = 0;
    // The one handler of the application that hears the input for its windows;
    // none stops it.
    virtual void setEventHandler(AppWindowEventHandler handler, void* context) = 0;
    // Moves the VoiceOver cursor to an element of one of its windows (by the
    // element's identifier), as posting the layout-changed notification that
    // names the element does (NSAccessibilityLayoutChangedNotification with
    // NSAccessibilityUIElementsKey). Ignored for a window the desktop does not know.
    virtual void postFocusChange(std::uint64_t window, std::string_view element) = 0;
};

}  // namespace korvix_app::ports
