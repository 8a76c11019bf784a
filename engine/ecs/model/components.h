#pragma once
// The engine's model vocabulary: the components every subsystem shares.
//
// Entity kinds and the bundle each is spawned with:
//   launched process      FreshMarker, Timeout, BProcess
//   existing process      ExistingMarker, BProcess
//   launched application  Application, FreshMarker, Timeout, ChildOf(process)
//   existing application  Application, ExistingMarker, ChildOf(process)
//   window                Position, Bounds, WidthRatio, Window, LayoutPosition, ChildOf(application)
//   display               Display, ActiveDisplayMarker
//   floating layer        FloatingLayer, ChildOf(display)
//   workspace strip       LayoutStrip, Position, ChildOf(display)
//   virtual-row strip     ... plus PreviousStripPosition
//   full-screen strip     ... plus NativeFullscreenMarker
//
// Request markers (RepositionMarker, ResizeMarker, ReshuffleAroundMarker,
// EnsureVisibleMarker, VerifyWindowPosition) are left by one system for another;
// adding one while one is present replaces its payload. Singleton markers
// (FocusedMarker, ActiveDisplayMarker, ActiveWorkspaceMarker,
// SelectedVirtualMarker, VerifyFocus) are kept on one entity by observers.
// A time-limited state is the state component together with a Timeout.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ecs/commands.h"
#include "ecs/entity.h"
#include "ecs/time.h"
#include "engine/layout/drag_geometry.h"
#include "engine/layout/geometry.h"
#include "engine/layout/layout_strip.h"
#include "engine/layout/reshuffle.h"
#include "engine/layout/vertical_layout.h"
#include "engine/layout/scroll_physics.h"
#include "engine/manager/application_api.h"
#include "engine/manager/display.h"
#include "engine/manager/process_api.h"
#include "engine/manager/window_api.h"
#include "engine/types/command.h"

namespace korvix_engine::model {

using ecs::Entity;
using layout::LayoutStrip;

// ---- Identity --------------------------------------------------------------

// The operating-system process behind a process entity.
struct BProcess {
    static constexpr bool reaches_outside = true;  // the schedule never trusts it unchanged
    std::unique_ptr<manager::ProcessApi> process;
    manager::ProcessApi* operator->() const { return process.get(); }
};

// The running application of an application entity.
struct Application {
    static constexpr bool reaches_outside = true;  // the schedule never trusts it unchanged
    std::unique_ptr<manager::ApplicationApi> application;
    manager::ApplicationApi* operator->() const { return application.get(); }
};

// The window a window entity stands for.
struct Window {
    static constexpr bool reaches_outside = true;  // the schedule never trusts it unchanged
    std::unique_ptr<manager::WindowApi> window;
    manager::WindowApi* operator->() const { return window.get(); }
    manager::WindowApi& operator*() const { return *window; }
};

// One connected display (id, bounds, menu-bar height and its override, notch height).
using Display = manager::Display;

// The floating-window layer of one display; the lifecycle systems keep its state.
struct FloatingLayer {
    std::uint64_t space_id = 0;  // the Space whose floating windows it holds
    bool raised = false;
    std::vector<Entity> windows;
    friend bool operator==(const FloatingLayer&, const FloatingLayer&) = default;
};

// ---- Geometry of windows and strips ----------------------------------------

// On a window: the top-left corner of its frame. On a strip: its scroll offset.
struct Position {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const Position&, const Position&) = default;
};

// A window's size.
struct Bounds {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const Bounds&, const Bounds&) = default;
};

// The share of the display width the window's column takes.
struct WidthRatio {
    double ratio = 0;
    friend bool operator==(const WidthRatio&, const WidthRatio&) = default;
};

// The window's place inside its strip, as the layout systems computed it.
struct LayoutPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const LayoutPosition&, const LayoutPosition&) = default;
};

// ---- Kind markers ----------------------------------------------------------

// Launched while the engine runs and not yet fully taken into the model.
struct FreshMarker {};
// Already running at start-up and not yet fully taken into the model.
struct ExistingMarker {};
// A launched process that did not become ready in time: kept, and tried again
// when it is activated, launched again or opens a window.
struct StalledProcess {};

// ---- Requests and states ---------------------------------------------------

// The one window with the keyboard focus.
struct FocusedMarker {};

// Why a window is not tiled; 0 is the reason used when windows are rescued from
// a strip that lost its display.
struct Unmanaged {
    static constexpr std::uint8_t Floating = 0;
    static constexpr std::uint8_t Minimized = 1;
    static constexpr std::uint8_t Hidden = 2;
    static constexpr std::uint8_t Fullscreen = 3;
    std::uint8_t reason = 0;
    friend bool operator==(const Unmanaged&, const Unmanaged&) = default;
};

// A pending move of the window to this origin.
struct RepositionMarker {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const RepositionMarker&, const RepositionMarker&) = default;
};

// A pending resize of the window to this size.
struct ResizeMarker {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const ResizeMarker&, const ResizeMarker&) = default;
};

// Lay the window's strip out again around this window.
struct ReshuffleAroundMarker {};

// Scroll the strip so the window is visible: at once with snap, else animated.
struct EnsureVisibleMarker {
    bool snap = false;
    friend bool operator==(const EnsureVisibleMarker&, const EnsureVisibleMarker&) = default;
};

// Re-check the window's frame after it was written.
struct VerifyWindowPosition {
    std::uint8_t attempts = 0;
    friend bool operator==(const VerifyWindowPosition&, const VerifyWindowPosition&) = default;
};

// The column is toggled to full width; holds the width ratio to restore.
struct FullWidthMarker {
    double restore_ratio = 0;
    friend bool operator==(const FullWidthMarker&, const FullWidthMarker&) = default;
};

// A column width saved in the session, still to be applied once.
struct RestoredWidth {
    double ratio = 0;
    std::int32_t width = 0;  // the ratio times the display width, in points
    friend bool operator==(const RestoredWidth&, const RestoredWidth&) = default;
};

// The display macOS reports active.
struct ActiveDisplayMarker {};
// The strip of the active workspace.
struct ActiveWorkspaceMarker {};
// The selected virtual-workspace row of a native Space.
struct SelectedVirtualMarker {};

// The strip a window belonged to before it left tiling, named by the strip's
// (id, virtual_index) so it survives the strip entity being rebuilt.
struct PreviousManagedStrip {
    std::uint64_t id = 0;             // the strip's Space id
    std::uint64_t index = 0;          // the column that held the window
    std::uint32_t virtual_index = 0;  // the strip's row
    friend bool operator==(const PreviousManagedStrip&, const PreviousManagedStrip&) = default;
};

// The scroll position a virtual-row strip had before it was hidden, and a window of it.
struct PreviousStripPosition {
    Position position;
    std::optional<Entity> window;
    friend bool operator==(const PreviousStripPosition&, const PreviousStripPosition&) = default;
};

// The strip of a native full-screen Space, holding the one window in full
// screen: where that window came from, to go back there when the Space goes.
struct NativeFullscreenMarker {
    Entity previous_strip;
    std::uint64_t previous_space = 0;  // that strip's Space, should the strip be gone
    std::size_t column = 0;            // the window's column there
    friend bool operator==(const NativeFullscreenMarker&, const NativeFullscreenMarker&) = default;
};

// The window is to move to another row of its Space, following it or not.
struct VirtualMoveMarker {
    std::uint32_t row = 0;
    types::FollowMode mode = types::FollowMode::Follow;
    friend bool operator==(const VirtualMoveMarker&, const VirtualMoveMarker&) = default;
};

// The strip is moving under a swipe or by inertia.
struct Scrolling {
    ecs::Duration last_update{};  // frame-clock elapsed time when gesture input last arrived
    double velocity = 0;          // usable extents per second, before the direction factor
    double offset = 0;            // the strip's origin along its scroll axis, unrounded
    bool is_swiping = false;      // gesture input keeps arriving
    friend bool operator==(const Scrolling&, const Scrolling&) = default;
};

// The strip is springing to a column (target, position and velocity in points).
using SpringSnap = layout::SpringSnap;

// The strip's scroll comes from a finger swipe or pixel scrolling and ends in a snap.
struct FingerSwipe {
    std::uint8_t value = 0;
};

// The strip's offset was placed by a snap or centre command for these column
// extents (head, width); the reshuffle keeps the offset while they still match.
struct ManualStripOffset {
    std::vector<layout::ColumnExtent> column_extents;
    bool flag = false;  // the commands record it false; the layout does not read it
};

// A window held by the pointer during a manual move or resize; on an entity of
// its own, with a Timeout.
struct MouseHeldMarker {
    Entity window;
    friend bool operator==(const MouseHeldMarker&, const MouseHeldMarker&) = default;
};

// A focus request is being verified.
struct VerifyFocus {};

// ---- Components the housekeeping and status systems read --------------------

// A window that stays taller than the layout asks; the layout works with this.
struct HeightFloor {
    std::int32_t height = 0;
    friend bool operator==(const HeightFloor&, const HeightFloor&) = default;
};

// The smallest size a window accepts, learnt by the fixed layout (0: no minimum on that axis).
struct MinimumSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const MinimumSize&, const MinimumSize&) = default;
};

// A minimum seen once, waiting for a second agreeing observation.
struct PendingMinimum {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const PendingMinimum&, const PendingMinimum&) = default;
};

// The size the user or the session wants for a window.
struct PreferredDimensions {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool height_floor = false;
    friend bool operator==(const PreferredDimensions&, const PreferredDimensions&) = default;
};

// A strip laid out as a fixed layout (grid or columns).
struct FixedProjection {};

// A strip laid out top to bottom by the vertical strip layout.
struct VerticalStrip {};
// What the last layout of a vertical strip saw: its windows and the focused one.
using VerticalLayoutState = layout::VerticalLayoutState;

// The tab shown in front of its tab group.
struct FrontTab {};

// The user is dragging the window; the engine leaves its frame alone meanwhile.
// Holds the frame's top-left corner when the drag began.
struct ManualDrag {
    layout::Point origin;
    friend bool operator==(const ManualDrag&, const ManualDrag&) = default;
};

// The window being moved or resized with the drag modifier held (at most one).
struct ModifierDrag {
    std::vector<Entity> column_windows;  // resized together; the window alone when floating
    Entity held_marker;                  // the drag's MouseHeldMarker entity
    layout::Point pointer_start;
    layout::Point window_start;  // the frame's corners at the grab
    layout::Point window_end;
    std::optional<Entity> strip;  // none for a floating window
    layout::Point strip_origin;
    // The largest size along the axis: the usable extent of the strip's display
    // (0 without one); unbounded for a floating window.
    std::int32_t max_extent = 0;
    bool vertical = false;
    bool managed = false;  // tiled, not floating
    layout::DragMode mode = layout::DragMode::Relocate;

    // The drag sets this window's size, so a size read back from the system is stale.
    bool resizes(Entity window) const;
};

// A window set aside for native full screen: left out of the status document's
// groups and never moved back on pause or exit. Holds the Unmanaged reason the
// window had before (none_before when it was tiled), to return to it.
struct FullscreenExclusion {
    static constexpr std::uint8_t none_before = 255;
    std::uint8_t previous_reason = none_before;
    friend bool operator==(const FullscreenExclusion&, const FullscreenExclusion&) = default;
};

// The window's native full-screen state as last observed.
struct FullscreenSeen {
    bool full_screen = false;
    friend bool operator==(const FullscreenSeen&, const FullscreenSeen&) = default;
};

// A window that left native full screen, waiting for its frame to settle.
struct FullscreenLeaving {
    layout::Rect last_frame;
    ecs::Duration stable{};  // how long last_frame has held
    ecs::Duration total{};   // since the window left full screen
    friend bool operator==(const FullscreenLeaving&, const FullscreenLeaving&) = default;
};

// A window on a display the configuration leaves alone.
struct DisabledWindow {};

// A floating window that a window rule placed; put back on pause and exit all the same.
struct RulePlacedWindow {};

// ---- Time-limited states ---------------------------------------------------

// What a Timeout does when it ends: usually queue the removal of the component it
// guards. A Timeout without an action despawns its entity.
using ExpiryAction = std::function<void(ecs::Commands&, Entity)>;

// A one-shot timer advanced by the frame time. Its message is logged once, when
// the timer has run out; a Timeout removed earlier (the state ended in time)
// logs nothing.
struct Timeout {
    ecs::Timer timer;
    ExpiryAction on_expiry;
    std::optional<std::string> message;
    bool expired = false;  // dealt with; it stays only when its action left it

    explicit Timeout(ecs::Duration duration, ExpiryAction action = {})
        : timer(duration, ecs::TimerMode::Once), on_expiry(std::move(action)) {}
    static Timeout from_seconds(double seconds, ExpiryAction action = {});
    static Timeout with_message(ecs::Duration duration, std::string message) {
        Timeout timeout(duration);
        timeout.message = std::move(message);
        return timeout;
    }
};

// A message shown on screen until its Timeout ends.
struct FlashMessage {
    std::string text;
};

// A focus report for a window not yet in the model, remembered for a short time.
struct StrayFocusEvent {
    std::int32_t window_id = 0;
};

// A front switch whose application could not name its focused window yet.
struct RetryFrontSwitch {
    Entity application;
};

// Short-lived requests left on a strip after a virtual-workspace switch.
struct SnapStripMarker {
    Entity strip;  // whose windows move without animation for now
};
// The window whose focus is being restored.
struct RestoreFocusMarker {
    Entity window;
};

}  // namespace korvix_engine::model
