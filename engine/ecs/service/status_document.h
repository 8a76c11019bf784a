#pragma once
// The status document: the engine's whole published state in one JSON object,
// which every successful socket reply and every long poll carries. Built from
// the model and a few readings from outside it (the permission, each display's
// Space, the windows' cached frames). A publication reuses the last document
// while none of these changed, told by the list in status_inputs.cpp: whatever
// the builder starts reading goes on that list too, or replies turn stale.
//
// Top level (keys sorted; "revision" is added to the copies handed out):
//   activeProfile, axis, capabilities, captureGroups, config, displays,
//   engineVersion, focusWindowId, groups, layoutMode, layoutSlots, notice?,
//   paused, permissionGranted, profiles, running, undoCount, upstreamVersion,
//   windows
// One window entry:
//   {"appName":"Mail","bundleId":"com.apple.mail","displayId":1,"floatedByEngine":false,
//    "floating":false,"focused":true,"frame":{"height":700,"width":800,"x":12,"y":37},
//    "id":41,"workspace":1}
// One display entry:
//   {"active":true,"axis":"horizontal","enabled":true,"height":945,"id":1,"layoutMode":"strip",
//    "layoutSlots":4,"name":"Display 1","spaceId":3,"width":1512,"workspace":1,
//    "workspaces":[1,2],"x":0,"y":37}
// Groups: one per column of a scrolling strip (status_pieces.h), then one per
// slot of a fixed layout:
//   {..., "id":"<strip>:slot:0", "layoutMode":"grid", "slot":1, ...}
// captureGroups: null unless a strip shows its layout focus; then the groups
// with that strip's real slots or columns in place of its focus view.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.h"
#include "ecs/world.h"
#include "engine/core/config.h"
#include "engine/ecs/service/desktop_readings.h"
#include "engine/ecs/service/status_pieces.h"
#include "engine/layout/geometry.h"
#include "engine/service/published_status.h"

namespace korvix_engine::service {

inline constexpr std::string_view kStatusEngineVersion = "0.1.0";
inline constexpr std::string_view kUpstreamVersion = "0.5.2";
// The menu-bar application's own windows are never listed.
inline constexpr std::string_view kOwnBundleId = "com.korvix.mac";

// Reads the model and the desktop's answers; changes nothing.
korvix::json::Object build_status_document(ecs::World& world, const DesktopReadings& desktop);
// The same, the desktop asked at once.
korvix::json::Object build_status_document(ecs::World& world);

// What one window's entry shows besides its application's names; the entry
// is a function of it and the names.
struct WindowEntryPlace {
    std::optional<std::uint32_t> display_id;
    std::optional<std::uint64_t> workspace;  // none for a window no strip holds
    layout::Rect frame{};
    std::int32_t id = 0;  // as written (written_window_id)
    bool floating = false;
    bool floated_by_engine = false;
    bool focused = false;
    friend bool operator==(const WindowEntryPlace&, const WindowEntryPlace&) = default;
};

// The text of the windows' entries and of the columns' groups of the last
// document written, in document order, each with what it was written from,
// and the configuration's text. A new revision writes again only the entries
// whose inputs changed, so a frame that moves a few windows of a thousand
// writes a few entries. The entries go into the text in runs of kRun, each run
// a piece shared with the last revision while none of its entries changed
// (StatusText): a revision holds a few dozen pieces, not one per entry.
struct StatusTextCache {
    static constexpr std::size_t kRun = 32;
    // Where an entry's text ("," and the entry) stands: in its run's text once
    // joined, so that it is held once; on its own while written anew.
    struct EntryText {
        std::string fresh;     // written anew, until its run is joined again
        std::uint32_t at = 0;  // in the run's text
        std::uint32_t size = 0;
        bool written() const { return size != 0 || !fresh.empty(); }
    };
    struct Window {
        std::string app_name;
        std::string bundle_id;
        WindowEntryPlace place;
        EntryText text;
    };
    struct Column {
        ColumnGroup group;
        EntryText text;
    };
    // The entries of a list and their runs' texts; a stale run is joined again
    // from its entries' fresh texts and the unchanged ones in its old text.
    template <class Entry>
    struct Runs {
        std::vector<Entry> entries;
        std::vector<std::shared_ptr<const std::string>> texts;
        std::vector<bool> stale;
    };
    Runs<Window> windows;
    Runs<Column> columns;
    std::optional<core::Config> config;  // what config_text was written from
    std::shared_ptr<const std::string> config_text;
};

// The document build_status_document gives, as its compact text, byte for
// byte, written with the pieces `cache` holds from the last call.
StatusText write_status_text(ecs::World& world, const DesktopReadings& desktop, StatusTextCache& cache);

}  // namespace korvix_engine::service
