#pragma once
// The records the simulated desktop keeps. Plain data; SimDesktop owns and
// guards them, and hands out copies to tests and to the daemon's queries.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/macos/accessibility_port.h"
#include "engine/platform/macos/display_port.h"
#include "engine/platform/macos/input_tap_port.h"
#include "engine/platform/macos/process_port.h"
#include "engine/platform/macos/ui_port.h"
#include "engine/platform/macos/workspace_port.h"
#include "sim/app/app_world.h"
#include "sim/world.h"

namespace korvix::sim {

using ClientId = std::uint32_t;

struct SimSpace {
    macos::SpaceId id = 0;
    macos::DisplayId display = 0;
    int type = 0;                        // 0 user, 4 full screen
    macos::WindowId full_screen_of = 0;  // the window a full-screen Space was made for
};

struct SimDisplay {
    macos::DisplayId id = 0;
    macos::Rect bounds;  // global points, top-left origin
    double menu_bar_height = 0;
    double safe_area_top = 0;
    double scale = 1;
    bool built_in = false;  // CGDisplayIsBuiltin: the laptop's own screen
    macos::Uuid uuid{};
    std::vector<macos::SpaceId> spaces;
    macos::SpaceId current_space = 0;
    DockEdge dock_edge = DockEdge::Hidden;  // the Dock on this display, and the room it takes
    double dock_size = 0;
};

// How an application answers when another program asks it to focus one of its
// windows: it obeys, keeps the focus where it is, or gives it to another window
// of its own. The user's own clicks are always obeyed.
enum class FocusAnswer { Obey, Ignore, Redirect };

// What "AXEnhancedUserInterface" of an application answers.
enum class EnhancedUi { Unsupported, NoValue, On, Off };

struct SimProcess {
    macos::Pid pid = 0;
    macos::Psn psn;
    std::string name;
    std::optional<std::string> bundle_id;
    macos::ConnectionId connection = 0;
    bool has_running_application = true;
    int activation_policy = macos::activation_policy::regular;
    bool finished_launching = true;
    // Accessibility readiness: while false every notification is refused with
    // cannot-complete; the names listed are refused even when ready.
    bool ax_ready = true;
    std::set<std::string> refused_notifications;
    bool hidden = false;
    EnhancedUi enhanced_ui = EnhancedUi::Unsupported;
    bool enhanced_ui_write_reports_error = false;  // takes effect but answers failure
    bool enhanced_ui_write_fails = false;          // answers failure, changes nothing
    macos::WindowId focused_window = 0;
    FocusAnswer focus_answer = FocusAnswer::Obey;
    macos::WindowId focus_redirect = 0;  // with Redirect
    std::uint64_t next_element_id = 1;
    std::uint32_t color = 0x808080;
    bool is_dock = false;
};

struct SimWindow {
    macos::WindowId id = 0;
    macos::Pid pid = 0;
    std::uint64_t element_id = 0;  // accessibility element number inside the app
    macos::SpaceId space = 0;
    macos::Rect frame;
    macos::Rect opened_frame;  // where it stood when it opened
    macos::Size min_size{0, 0};
    std::optional<macos::Size> max_size;
    std::string role = "AXWindow";
    std::string subrole = "AXStandardWindow";
    std::string title;
    std::string identifier;
    bool resizable = true;
    bool minimized = false;
    bool full_screen = false;
    std::optional<macos::Rect> frame_before_full_screen;
    macos::SpaceId space_before_full_screen = 0;
    bool ordered_in = true;
    std::uint64_t tags = 0x1;
    std::uint64_t attributes = 0x2;
    macos::WindowId parent = 0;
    std::optional<std::int64_t> corner_radius = 10;
    float brightness = 0;
    // Role and subrole answer "AXUnknown" this many times. Reads count it down
    // while they share the desktop, so they change it through std::atomic_ref.
    mutable int unknown_role_reads = 0;
    std::set<std::string> failing_attributes;  // reads of these fail with cannot-complete
    bool clamp_to_display = true;              // size writes stop at the display's far edges
    bool clamp_below_menu_bar = true;          // position writes keep the top below the menu bar
    std::uint64_t tab_group = 0;               // 0: not tabbed
    std::vector<macos::WindowId> associated;
    // When it last came to the front (0: sent to the back): the menu-bar
    // application's normal windows stand among these by the same count.
    std::uint64_t stacked_at = 0;
};

// One of a client's own windows (overlays and flash messages).
struct SimOverlay {
    macos::OverlayWindowRef ref;
    macos::WindowId window_id = 0;
    ClientId owner = 0;
    macos::Rect frame;  // AppKit coordinates
    bool ordered_in = false;
    bool opaque = true;
    bool ignores_mouse = false;
    bool has_shadow = true;
    int level = 0;
    std::uint64_t collection_behavior = 0;
    std::optional<macos::ViewSpec> view;
    int views_made = 0;
    int frame_sets = 0;
};

struct SimMenuItem {
    macos::MenuItemRef ref;
    macos::MenuRef menu;
    std::string title;
    std::string action;
    std::string key_equivalent;
    std::int64_t tag = 0;
    bool separator = false;
    bool enabled = true;
    int state = 0;
    std::uint64_t callback = 0;  // token of (callback, target) in the owner's table
};

struct SimMenu {
    macos::MenuRef ref;
    ClientId owner = 0;
    bool autoenables_items = true;
    std::vector<macos::MenuItemRef> items;
};

struct SimStatusItem {
    macos::StatusItemRef ref;
    ClientId owner = 0;
    bool visible = true;
    double length = -1;
    std::optional<macos::LabelImage> image;
    int image_position = 0;
    std::string tool_tip;
    macos::MenuRef menu;
};

struct AxWriteRecord {
    macos::Instant at;
    macos::AxElement element;
    std::string attribute;
    macos::AxValue value;
    macos::AxError result = 0;
};

struct AxActionRecord {
    macos::Instant at;
    macos::AxElement element;
    std::string action;
};

struct FrontProcessCall {
    macos::Instant at;
    macos::Psn psn;
    macos::WindowId window = 0;
    std::uint32_t options = 0;
};

struct EventRecordPost {
    macos::Instant at;
    macos::Psn psn;
    std::vector<std::uint8_t> bytes;
};

struct InputLogEntry {
    macos::CgEvent event;
    bool consumed = false;
    macos::Pid delivered_to = 0;  // the front application, when it passed
};

struct ToolRun {
    std::string path;
    std::vector<std::string> arguments;
    bool waited = false;
};

// A switch that makes a call with a status fail: `remaining` times, or always when < 0.
struct FailureSwitch {
    int remaining = -1;
    std::int32_t code = 0;
};

enum class MissionControl { Hidden, AllWindows, FrontWindows, Desktop };

// A summary of the whole world, for tests and the daemon's queries.
struct WorldSnapshot {
    std::vector<SimDisplay> displays;
    std::vector<SimSpace> spaces;
    std::vector<SimProcess> processes;
    std::vector<SimWindow> windows;  // front to back
    std::vector<SimOverlay> overlays;
    std::vector<SimStatusItem> status_items;
    std::vector<AppStatusItem> app_status_items;  // the menu-bar application's, oldest first
    std::vector<AppWindow> app_windows;           // the menu-bar application's own, front to back
    // The menus the menu bar shows for the menu-bar application while it is
    // active with the regular policy (its name is the first one's title); empty otherwise.
    std::vector<korvix_app::ports::Menu> app_menus;
    std::vector<SimMenu> menus;
    std::vector<SimMenuItem> menu_items;
    macos::Pid front_pid = 0;
    macos::Point cursor;
    DockEdge dock_edge = DockEdge::Hidden;  // on the main display
    double dock_size = 0;
    bool trusted = true;
    bool separate_spaces = true;
    bool dark = false;
    bool menu_bar_hidden = false;
    MissionControl mission_control = MissionControl::Hidden;
    macos::DisplayId active_display = 0;
    macos::DisplayId main_display = 0;
    bool asleep = false;
    std::vector<SimDisplay> unplugged;  // displays that may be plugged back, with their Spaces
};

}  // namespace korvix::sim
