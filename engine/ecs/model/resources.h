#pragma once
// Resources several subsystems share. Application assembly inserts most of them;
// the plugins that own the others say so below.

#include <cstdint>
#include <deque>
#include <functional>
#include <unordered_map>
#include <optional>
#include <string_view>

#include "ecs/entity.h"
#include "ecs/time.h"
#include "engine/manager/display.h"

namespace korvix_engine::model {

using ecs::Entity;

// Present while the start-up scan of processes and windows runs; finish_setup removes it.
struct Initializing {};

// True while Mission Control shows.
struct MissionControlActive {
    bool active = false;
};

// The system's low-power state; lengthens the idle wait of the frame loop.
struct LowPowerMode {
    bool enabled = false;
};

// Read by the focus and pointer systems through their skip_reshuffle field.
struct SkipReshuffle {
    bool skip = false;
};

// An application the engine keeps no window of came to the front (Korvix
// itself, with its settings window key): the keyboard is in none of the
// managed windows until a focus lands on one again, so the focused window is
// not decorated meanwhile.
struct UnmanagedFront {
    bool in_front = false;
    friend bool operator==(const UnmanagedFront&, const UnmanagedFront&) = default;
};

// The window that focus-follows-mouse last acted on.
struct FocusFollowsMouseId {
    std::optional<std::int32_t> window_id;
};

// The system appearance is dark.
struct DarkMode {
    bool dark = false;
};

// Per strip (by its Space id): the tiled and the floating window focused last.
// Inserted empty by the focus plugin.
struct FocusHistory {
    struct Slots {
        std::optional<Entity> tiled;
        std::optional<Entity> floating;
    };
    std::unordered_map<std::uint64_t, Slots> strips;
};

// The edge the Dock sits on and the room it takes.
using DockPosition = manager::DockPosition;

// The latest notice for the application: a fixed text and a count that grows by
// one with every notice, so that a repeated notice is still seen as new.
struct Notices {
    std::optional<std::string_view> text;
    std::uint64_t count = 0;
    void leave(std::string_view notice) {
        text = notice;
        ++count;
    }
};

// The window the current frame's socket action names; emptied at the end of every frame.
struct CommandTarget {
    std::optional<Entity> window;
};

// Which form of window-rule snippet copy_rule_handler produces; 0 is the
// configuration-file (TOML) form.
struct SnippetDialect {
    std::uint8_t form = 0;
};

// Asks the system whether the engine may control windows, anew each time.
struct AccessibilityTrust {
    static constexpr bool reaches_outside = true;  // the schedule never trusts it unchanged
    std::function<bool()> query;
};

// Whether the status document must be published again, and when it last was
// (on the frame clock's monotonic time).
struct StatusChangeTracker {
    std::optional<ecs::Duration> last_publication;
    bool changed = true;
};

}  // namespace korvix_engine::model
