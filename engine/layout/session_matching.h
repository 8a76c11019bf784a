#pragma once
// Matching the windows of a saved session to the windows open now, and turning
// the saved arrangement into strip plans made of live windows. Pure: nothing
// here reads the world or the platform, so every decision is tested as a table.
//
// A saved window is found again by its exact identity (bundle id, window id,
// process id), which survives an engine restart; failing that, after an
// application restart, by its texts (bundle id, title, accessibility
// identifier, role, subrole) among the live windows no saved record names
// exactly. Two live windows that fit one record equally are left alone rather
// than guessed.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ecs/entity.h"
#include "engine/formats/session_file.h"
#include "engine/layout/strip_column.h"

namespace korvix_engine::layout {

// A window-server id as the session file holds it: its 32 bits read as signed,
// so ids from 2^31 up come back unchanged. Capture and matching both use it.
constexpr std::int32_t saved_window_id(std::uint32_t window_id) { return static_cast<std::int32_t>(window_id); }

// The exact identity of a window.
struct WindowKey {
    std::string bundle_id;
    std::int32_t window_id = 0;
    std::int32_t pid = 0;
    friend bool operator==(const WindowKey&, const WindowKey&) = default;
};
struct WindowKeyHash {
    std::size_t operator()(const WindowKey& key) const;
};
using WindowKeySet = std::unordered_set<WindowKey, WindowKeyHash>;

WindowKey key_of(const formats::SavedWindow& saved);

// The windows of one saved column in saved order (stack rows and tab groups flattened).
std::vector<const formats::SavedWindow*> saved_column_windows(const formats::SavedColumn& column);
// The exact identities of every window of the document.
WindowKeySet saved_window_keys(const formats::OndrikState& state);
// Whether any saved window has this exact identity (a scan, for when no key set was built).
bool saved_state_holds(const formats::OndrikState& state, const WindowKey& key);
// Whether any saved window has a non-empty title (else live titles need not be read).
bool any_saved_title(const formats::OndrikState& state);

// A saved width worth applying again: finite and from 0.05 to 2.0.
bool restorable_width_ratio(double ratio);

// A window open now, as one restore pass sees it. The texts stay empty unless read.
struct LiveWindow {
    std::string bundle_id;
    std::string title;
    std::string identifier;
    std::string role;
    std::string subrole;
    Entity entity;
    std::int32_t window_id = 0;
    std::int32_t pid = 0;

    WindowKey key() const { return WindowKey{bundle_id, window_id, pid}; }
};

// The matching of one pass: each live window is claimed by one saved record at
// most, earlier records first.
class SessionMatcher {
public:
    // `live` in walk order; both must outlive the matcher.
    SessionMatcher(std::span<const LiveWindow> live, const WindowKeySet& saved_keys);

    // The live window the record stands for, claimed now; none (counted missing or
    // ambiguous) when there is no single fit.
    std::optional<Entity> match_saved_window(const formats::SavedWindow& saved);
    // The column made of the matched windows; none when nothing of it matched.
    std::optional<StripColumn> restore_column(const formats::SavedColumn& column);

    std::size_t matched() const { return claimed_.size(); }
    std::size_t missing() const { return missing_; }
    std::size_t ambiguous() const { return ambiguous_; }
    // Saved width ratios of matched windows, where they are worth applying.
    const std::unordered_map<Entity, double>& width_ratios() const { return width_ratios_; }
    bool claimed(Entity window) const { return claimed_.contains(window); }

private:
    std::optional<std::size_t> exact(const formats::SavedWindow& saved) const;
    std::optional<std::size_t> fuzzy(const formats::SavedWindow& saved);
    std::optional<StackEntry> restore_entry(const formats::SavedStackEntry& entry);
    std::vector<Entity> match_all(const std::vector<formats::SavedWindow>& windows);

    std::span<const LiveWindow> live_;
    const WindowKeySet& saved_keys_;
    std::vector<bool> live_claimed_;
    std::unordered_set<Entity> claimed_;
    std::unordered_map<Entity, double> width_ratios_;
    std::size_t missing_ = 0;
    std::size_t ambiguous_ = 0;
};

// One saved strip rebuilt from live windows.
struct StripPlan {
    std::uint32_t virtual_index = 0;
    std::vector<StripColumn> columns;
};

// One saved workspace: its strips that kept at least one column, and the row to show.
struct WorkspacePlan {
    std::uint64_t space_id = 0;
    std::optional<std::uint32_t> display_id;
    std::vector<StripPlan> strips;
    std::optional<std::uint32_t> chosen_row;
};

// The row of a workspace to show: the plan index nearest the saved active one
// (the smaller on a tie), else the smallest; none without plans.
std::optional<std::uint32_t> chosen_row(std::span<const std::uint32_t> plan_indices,
                                        std::optional<std::uint32_t> saved_active);

// Matches the whole document in its order (workspaces, strips, columns,
// windows) and returns a plan per workspace that kept any strip.
std::vector<WorkspacePlan> plan_workspaces(const formats::OndrikState& state, SessionMatcher& matcher);

// ---- Where a plan goes -------------------------------------------------------

struct LiveStripView {
    std::uint64_t space_id = 0;
    std::uint32_t virtual_index = 0;
    std::optional<std::uint32_t> display_id;  // of the display the strip hangs under
    bool active = false;                      // carries ActiveWorkspaceMarker
};

struct LiveDisplayView {
    std::uint32_t id = 0;
    bool active = false;  // carries ActiveDisplayMarker
};

struct PlanPlace {
    std::optional<std::size_t> display;  // index into the displays; none: skip the plan
    std::uint64_t space_id = 0;          // the Space to build in, the saved one unless remapped
    bool joins_space = false;            // the Space is another workspace's: its rows are added after that one's
    std::vector<std::string> notes;      // what to log at info level, in order
};

// The display (and Space) of a saved workspace: the display of a live strip of
// its Space; else its saved display; else the active display; else the display
// with the smallest id. A workspace whose Space no longer exists (ids change on
// reboot) moves to the current Space of that display, else (another saved
// workspace names that Space or an earlier one moved there: `taken_spaces`,
// which this adds to) to another Space of that display nobody takes, else its
// rows join the current Space's, so that every saved row has a live home.
PlanPlace place_workspace(std::uint64_t space_id, std::optional<std::uint32_t> saved_display,
                          std::span<const LiveStripView> strips, std::span<const LiveDisplayView> displays,
                          std::unordered_set<std::uint64_t>& taken_spaces);

}  // namespace korvix_engine::layout
