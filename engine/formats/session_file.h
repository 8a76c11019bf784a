#pragma once
// The session file: a snapshot of every display, workspace, strip and column
// with enough identity per window to find it again after a restart. Written
// periodically and at exit, read once at start-up for session restore.
//
// Pretty JSON, keys in declaration order, no line feed at the end. Readers take
// keys in any order, skip unknown keys, refuse a key given twice and accept each
// record as an array of its values as well. Window titles make the file private:
// it is written 0600 inside a folder created 0700.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"
#include "base/json/node.h"
#include "engine/core/geometry.h"

namespace korvix_engine::formats {

inline constexpr std::uint32_t kSessionVersion = 2;

struct ProcessSerialNumber {
    std::uint32_t high = 0;
    std::uint32_t low = 0;
    friend bool operator==(const ProcessSerialNumber&, const ProcessSerialNumber&) = default;
};

struct SavedWindow {
    std::int32_t window_id = 0;
    std::int32_t pid = 0;
    ProcessSerialNumber psn;
    std::string bundle_id;
    std::string title;
    std::string identifier;
    std::string role;
    std::string subrole;
    std::optional<double> width_ratio;  // unknown: the key is left out
    friend bool operator==(const SavedWindow&, const SavedWindow&) = default;
};

// The column kinds, each written as an object whose only key is the kind name.
struct SavedSingle {
    SavedWindow window;
    friend bool operator==(const SavedSingle&, const SavedSingle&) = default;
};
struct SavedTabs {
    std::vector<SavedWindow> windows;
    friend bool operator==(const SavedTabs&, const SavedTabs&) = default;
};
using SavedStackEntry = std::variant<SavedSingle, SavedTabs>;
struct SavedStack {
    std::vector<SavedStackEntry> rows;
    friend bool operator==(const SavedStack&, const SavedStack&) = default;
};
struct SavedFullscreen {
    SavedWindow window;
    friend bool operator==(const SavedFullscreen&, const SavedFullscreen&) = default;
};
using SavedColumn = std::variant<SavedSingle, SavedStack, SavedTabs, SavedFullscreen>;

struct SavedStrip {
    std::uint32_t virtual_index = 0;
    std::vector<SavedColumn> columns;
    friend bool operator==(const SavedStrip&, const SavedStrip&) = default;
};

struct SavedWorkspace {
    std::uint64_t workspace_id = 0;
    std::optional<std::uint32_t> display_id;
    std::optional<std::uint32_t> active_virtual_index;
    std::vector<SavedStrip> strips;  // ascending virtual_index
    friend bool operator==(const SavedWorkspace&, const SavedWorkspace&) = default;
};

struct SavedDisplay {
    std::uint32_t display_id = 0;
    core::Rect bounds;
    bool active = false;
    std::vector<std::uint64_t> workspace_ids;
    friend bool operator==(const SavedDisplay&, const SavedDisplay&) = default;
};

// The document; also the start-up resource holding the previous session.
struct OndrikState {
    std::uint32_t version = kSessionVersion;
    std::uint64_t timestamp = 0;  // seconds since the Unix epoch
    std::optional<std::uint32_t> active_display_id;
    std::vector<SavedDisplay> displays;
    std::vector<SavedWorkspace> workspaces;
    friend bool operator==(const OndrikState&, const OndrikState&) = default;
};

std::string session_to_pretty_json(const OndrikState& state);
// Any readable document, whatever its version.
korvix::Result<OndrikState, korvix::json::Error> decode_session(std::string_view text);

// What decides where the session file lies when no path is set for it.
struct SessionEnvironment {
    std::optional<std::string> state_path;      // KORVIX_STATE_PATH
    std::optional<std::string> xdg_state_home;  // XDG_STATE_HOME
    std::optional<std::string> home;            // the home folder
};
// KORVIX_STATE_PATH unchanged; otherwise "ondrik/state.json" in the state
// folder (XDG_STATE_HOME when it is an absolute path, else ~/.local/state).
// None when there is neither a set path nor a home folder.
std::optional<std::filesystem::path> resolve_state_path(const SessionEnvironment& environment);
// The same for this process's environment.
std::optional<std::filesystem::path> state_path();

// Writes the document through a private staging file that is synced and then
// renamed over the path, so a reader sees the old or the new document whole.
// Missing folders on the way are created 0700.
korvix::Status save_state(const OndrikState& state, const std::filesystem::path& path);
// The document of version 2 at the path, or none when the file is missing,
// unreadable, malformed or of another version. Logs nothing.
std::optional<OndrikState> load_saved_state(const std::filesystem::path& path);

}  // namespace korvix_engine::formats
