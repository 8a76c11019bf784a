/*
 * Turns a saved window session into indented JSON and back, and finds, writes and loads the file
 * that holds it. The writing half walks the state downwards, from displays and workspaces through
 * strips and columns to windows, all into one Writer. The reading half mirrors it: the text
 * becomes a node tree, each level is decoded by its own function, and the first fault ends the
 * whole read. Key and kind names appear in both halves and must stay equal. state_path() works out
 * the location from the environment, while save_state() and load_saved_state() take the path they
 * are given.
 */
#include "engine/formats/session_file.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>

#include "base/os_error.h"
#include "engine/formats/atomic_write.h"
#include "engine/formats/file_bytes.h"
#include "base/json/decode.h"
#include "base/json/messages.h"
#include "base/json/reader.h"
#include "base/json/writer.h"
#include "engine/formats/record_fields.h"

namespace korvix_engine::formats {

namespace fs = std::filesystem;

namespace {

using korvix::json::Decoded;
using korvix::json::DecodeStatus;
using korvix::json::Node;
using korvix::json::Writer;

// ---- writing -------------------------------------------------------------

void write_optional_u32(Writer& w, const std::optional<std::uint32_t>& n) {
    // Absent values are written as null, so the key is present in every file; the reader takes
    // them back through read_optional.
    if (n) {
        w.number(std::uint64_t{*n});
    } else {
        w.null();
    }
}

// Stores both corners rather than a size, so no subtraction can overflow and the coordinates are
// kept as they are.
void write_rect(Writer& w, const core::Rect& r) {
    w.begin_object();
    w.key("min_x");
    w.number(std::int64_t{r.min.x});
    w.key("min_y");
    w.number(std::int64_t{r.min.y});
    w.key("max_x");
    w.number(std::int64_t{r.max.x});
    w.key("max_y");
    w.number(std::int64_t{r.max.y});
    w.end_object();
}

void write_window(Writer& w, const SavedWindow& window) {
    w.begin_object();
    w.key("window_id");
    w.number(std::int64_t{window.window_id});
    w.key("pid");
    w.number(std::int64_t{window.pid});
    w.key("psn");
    w.begin_object();
    w.key("high");
    w.number(std::uint64_t{window.psn.high});
    w.key("low");
    w.number(std::uint64_t{window.psn.low});
    w.end_object();
    w.key("bundle_id");
    w.string(window.bundle_id);
    w.key("title");
    w.string(window.title);
    w.key("identifier");
    w.string(window.identifier);
    w.key("role");
    w.string(window.role);
    w.key("subrole");
    w.string(window.subrole);
    // Unlike the other optional values, which are written as null, this key is left out when there
    // is no ratio; bit 8 of the window shape is unset to match.
    if (window.width_ratio) {
        w.key("width_ratio");
        w.number(*window.width_ratio);
    }
    w.end_object();
}

void write_window_list(Writer& w, const std::vector<SavedWindow>& windows) {
    w.begin_array();
    for (const SavedWindow& window : windows) write_window(w, window);
    w.end_array();
}

// Writes the one key that names a column's kind, then its content. The caller must have opened an
// object and closes it afterwards, giving {"Single": {...}} or {"Tabs": [...]}; read_kinded takes
// this form apart again.
struct ColumnWriter {
    Writer& w;
    void operator()(const SavedSingle& single) const {
        w.key("Single");
        write_window(w, single.window);
    }
    void operator()(const SavedTabs& tabs) const {
        w.key("Tabs");
        write_window_list(w, tabs.windows);
    }
    void operator()(const SavedFullscreen& fullscreen) const {
        w.key("Fullscreen");
        write_window(w, fullscreen.window);
    }
    void operator()(const SavedStack& stack) const {
        w.key("Stack");
        w.begin_array();
        for (const SavedStackEntry& row : stack.rows) {
            w.begin_object();
            // A row is read back as Single or Tabs only (see kStackEntryKinds), so the same
            // visitor serves here and does not nest further.
            std::visit(*this, row);
            w.end_object();
        }
        w.end_array();
    }
};

void write_strip(Writer& w, const SavedStrip& strip) {
    w.begin_object();
    w.key("virtual_index");
    w.number(std::uint64_t{strip.virtual_index});
    w.key("columns");
    w.begin_array();
    for (const SavedColumn& column : strip.columns) {
        w.begin_object();
        std::visit(ColumnWriter{w}, column);
        w.end_object();
    }
    w.end_array();
    w.end_object();
}

void write_workspace(Writer& w, const SavedWorkspace& workspace) {
    w.begin_object();
    w.key("workspace_id");
    w.number(workspace.workspace_id);
    w.key("display_id");
    write_optional_u32(w, workspace.display_id);
    w.key("active_virtual_index");
    write_optional_u32(w, workspace.active_virtual_index);
    w.key("strips");
    w.begin_array();
    for (const SavedStrip& strip : workspace.strips) write_strip(w, strip);
    w.end_array();
    w.end_object();
}

void write_display(Writer& w, const SavedDisplay& display) {
    w.begin_object();
    w.key("display_id");
    w.number(std::uint64_t{display.display_id});
    w.key("bounds");
    write_rect(w, display.bounds);
    w.key("active");
    w.boolean(display.active);
    w.key("workspace_ids");
    w.begin_array();
    for (std::uint64_t id : display.workspace_ids) w.number(id);
    w.end_array();
    w.end_object();
}

// ---- reading -------------------------------------------------------------

// A record shape that skips unknown keys and, in the array form, needs every
// value from the first up to `min_array_length`.
constexpr korvix::json::RecordShape shape(std::string_view name, std::span<const std::string_view> fields,
                                  std::uint64_t required, std::size_t min_array_length) {
    // Bit i of `required` stands for fields[i]: 0b1001 on four fields requires the first and the
    // last.
    return {name, fields, required, min_array_length, korvix::json::UnknownFields::Skip};
}

// Runs read_record and hands back the record it filled.
template <class T, class OnField>
Decoded<T> decode_as(const Node& node, const korvix::json::RecordShape& record_shape, OnField&& on_field) {
    // An optional field missing from the text leaves its member as default construction made it.
    // The record is returned only if read_record succeeded, so a half-filled one does not get out.
    T record;
    auto status = korvix::json::read_record(node, record_shape,
                                    [&](std::size_t field, const Node& value) { return on_field(record, field, value); });
    if (!status) return korvix::fail(std::move(status).error());
    return record;
}

constexpr std::array<std::string_view, 4> kRectFields = {"min_x", "min_y", "max_x", "max_y"};
Decoded<core::Rect> read_rect(const Node& node) {
    return decode_as<core::Rect>(node, shape("SavedRect", kRectFields, 0b1111, 4),
                                 [](core::Rect& r, std::size_t field, const Node& value) {
                                     // Slot order follows kRectFields, so field 2, "max_x", lands
                                     // in r.max.x.
                                     std::int32_t* slots[] = {&r.min.x, &r.min.y, &r.max.x, &r.max.y};
                                     return store(*slots[field], korvix::json::read_i32(value));
                                 });
}

constexpr std::array<std::string_view, 2> kPsnFields = {"high", "low"};
Decoded<ProcessSerialNumber> read_psn(const Node& node) {
    return decode_as<ProcessSerialNumber>(node, shape("ProcessSerialNumber", kPsnFields, 0b11, 2),
                                          [](ProcessSerialNumber& psn, std::size_t field, const Node& value) {
                                              return store(field == 0 ? psn.high : psn.low, korvix::json::read_u32(value));
                                          });
}

constexpr std::array<std::string_view, 9> kWindowFields = {
    "window_id", "pid", "psn", "bundle_id", "title", "identifier", "role", "subrole", "width_ratio"};
Decoded<SavedWindow> read_window(const Node& node) {
    // Eight required bits cover window_id to subrole. width_ratio, the ninth, is optional in an
    // object and may be cut off in the array form, where 8 values are enough.
    return decode_as<SavedWindow>(
        node, shape("SavedWindow", kWindowFields, 0b0'1111'1111, 8),
        [](SavedWindow& w, std::size_t field, const Node& value) -> DecodeStatus {
            switch (field) {
                case 0: return store(w.window_id, korvix::json::read_i32(value));
                case 1: return store(w.pid, korvix::json::read_i32(value));
                case 2: return store(w.psn, read_psn(value));
                case 3: return store(w.bundle_id, korvix::json::read_string(value));
                case 4: return store(w.title, korvix::json::read_string(value));
                case 5: return store(w.identifier, korvix::json::read_string(value));
                case 6: return store(w.role, korvix::json::read_string(value));
                case 7: return store(w.subrole, korvix::json::read_string(value));
                default: return store(w.width_ratio, korvix::json::read_optional(value, korvix::json::read_f64));
            }
        });
}

// A column or stack row: an object whose one key names the kind. Gives the
// kind's index in `kinds` and its content.
struct KindedNode {
    std::size_t kind;
    // Points into the parsed tree, so it is valid only while that document lives; the callers
    // decode it before they return.
    const Node* content;
};
Decoded<KindedNode> read_kinded(const Node& node, std::span<const std::string_view> kinds) {
    if (!node.is_object()) return korvix::fail(korvix::json::invalid_type(node, "map with a single key"));
    // An empty object or one with two keys is refused, since the kind would be missing or
    // ambiguous.
    if (node.members.size() != 1) return korvix::fail(korvix::json::invalid_value(node, "map with a single key"));
    const korvix::json::NodeMember& only = node.members.front();
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] == only.key) return KindedNode{i, &only.value};
    }
    // The error carries the position of the key, not of the whole object, so it points at the
    // unknown name.
    return korvix::fail(korvix::json::Error{korvix::json::unknown_variant(only.key, kinds), only.key_position});
}

// These positions are not those of kColumnKinds, where "Tabs" is 2 instead of 1. Leaving Stack and
// Fullscreen out means that a stack inside a stack is refused as an unknown kind.
constexpr std::array<std::string_view, 2> kStackEntryKinds = {"Single", "Tabs"};
Decoded<SavedStackEntry> read_stack_entry(const Node& node) {
    auto kinded = read_kinded(node, kStackEntryKinds);
    if (!kinded) return korvix::fail(std::move(kinded).error());
    if (kinded->kind == 0) {
        auto window = read_window(*kinded->content);
        if (!window) return korvix::fail(std::move(window).error());
        return SavedStackEntry(SavedSingle{std::move(*window)});
    }
    auto windows = read_list(*kinded->content, read_window);
    if (!windows) return korvix::fail(std::move(windows).error());
    return SavedStackEntry(SavedTabs{std::move(*windows)});
}

// The switch in read_column uses these positions: Single 0, Stack 1, Tabs 2, Fullscreen 3. A new
// kind needs its own case, since the default branch reads anything else as Tabs.
constexpr std::array<std::string_view, 4> kColumnKinds = {"Single", "Stack", "Tabs", "Fullscreen"};
Decoded<SavedColumn> read_column(const Node& node) {
    auto kinded = read_kinded(node, kColumnKinds);
    if (!kinded) return korvix::fail(std::move(kinded).error());
    const Node& content = *kinded->content;
    switch (kinded->kind) {
        // Single and Fullscreen both hold one window and differ only in the type it is wrapped in.
        case 0:
        case 3: {
            auto window = read_window(content);
            if (!window) return korvix::fail(std::move(window).error());
            if (kinded->kind == 0) return SavedColumn(SavedSingle{std::move(*window)});
            return SavedColumn(SavedFullscreen{std::move(*window)});
        }
        case 1: {
            auto rows = read_list(content, read_stack_entry);
            if (!rows) return korvix::fail(std::move(rows).error());
            return SavedColumn(SavedStack{std::move(*rows)});
        }
        default: {
            auto windows = read_list(content, read_window);
            if (!windows) return korvix::fail(std::move(windows).error());
            return SavedColumn(SavedTabs{std::move(*windows)});
        }
    }
}

constexpr std::array<std::string_view, 2> kStripFields = {"virtual_index", "columns"};
Decoded<SavedStrip> read_strip(const Node& node) {
    return decode_as<SavedStrip>(node, shape("SavedStrip", kStripFields, 0b11, 2),
                                 [](SavedStrip& s, std::size_t field, const Node& value) -> DecodeStatus {
                                     if (field == 0) return store(s.virtual_index, korvix::json::read_u32(value));
                                     return store(s.columns, read_list(value, read_column));
                                 });
}

constexpr std::array<std::string_view, 4> kWorkspaceFields = {"workspace_id", "display_id", "active_virtual_index",
                                                              "strips"};
Decoded<SavedWorkspace> read_workspace(const Node& node) {
    // 0b1001 requires workspace_id and strips, so an object may leave out both optional numbers.
    // The array form still needs all 4 values, because strips stands last.
    return decode_as<SavedWorkspace>(
        node, shape("SavedWorkspace", kWorkspaceFields, 0b1001, 4),
        [](SavedWorkspace& w, std::size_t field, const Node& value) -> DecodeStatus {
            switch (field) {
                case 0: return store(w.workspace_id, korvix::json::read_u64(value));
                case 1: return store(w.display_id, korvix::json::read_optional(value, korvix::json::read_u32));
                case 2: return store(w.active_virtual_index, korvix::json::read_optional(value, korvix::json::read_u32));
                default: return store(w.strips, read_list(value, read_strip));
            }
        });
}

constexpr std::array<std::string_view, 4> kDisplayFields = {"display_id", "bounds", "active", "workspace_ids"};
Decoded<SavedDisplay> read_display(const Node& node) {
    return decode_as<SavedDisplay>(node, shape("SavedDisplay", kDisplayFields, 0b1111, 4),
                                   [](SavedDisplay& d, std::size_t field, const Node& value) -> DecodeStatus {
                                       switch (field) {
                                           case 0: return store(d.display_id, korvix::json::read_u32(value));
                                           case 1: return store(d.bounds, read_rect(value));
                                           case 2: return store(d.active, korvix::json::read_bool(value));
                                           default: return store(d.workspace_ids, read_list(value, korvix::json::read_u64));
                                       }
                                   });
}

constexpr std::array<std::string_view, 5> kStateFields = {"version", "timestamp", "active_display_id", "displays",
                                                          "workspaces"};
Decoded<OndrikState> read_state(const Node& node) {
    // 0b10011 requires version, timestamp and workspaces (bits 0, 1 and 4); active_display_id and
    // displays may be missing from an object.
    return decode_as<OndrikState>(
        node, shape("OndrikState", kStateFields, 0b10011, 5),
        [](OndrikState& s, std::size_t field, const Node& value) -> DecodeStatus {
            switch (field) {
                case 0: return store(s.version, korvix::json::read_u32(value));
                case 1: return store(s.timestamp, korvix::json::read_u64(value));
                case 2: return store(s.active_display_id, korvix::json::read_optional(value, korvix::json::read_u32));
                case 3: {
                    // A null displays value counts like a missing key: the list stays as the new
                    // record has it, and no error is raised.
                    if (value.is_null()) return {};
                    return store(s.displays, read_list(value, read_display));
                }
                default: return store(s.workspaces, read_list(value, read_workspace));
            }
        });
}

// Creates the missing folders of `folder`, each private to the user. Folders
// that exist keep their permissions.
korvix::Status create_private_folders(const fs::path& folder) {
    // An empty path ends the recursion for a relative folder: the parent of "state" is "", meaning
    // the current folder, which needs no creating.
    if (folder.empty()) return {};
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return {};
        return korvix::fail(korvix::os_error_text(ENOTDIR));
    }
    if (errno != ENOENT) return korvix::fail(korvix::os_error_text(errno));
    // Parents come first, as mkdir() makes a single level. For "/home/u/.local/state" with only
    // "/home/u" present, the calls climb to "/home/u", return, and create .local and then state.
    // The test stops at a root, which has no parent of its own.
    if (folder.has_relative_path() && folder.parent_path() != folder) {
        if (auto parent = create_private_folders(folder.parent_path()); !parent) return parent;
    }
    // EEXIST is accepted because another process may have created the folder since the stat()
    // above, or the recursive call did when the path ends in a slash.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return korvix::fail(korvix::os_error_text(errno));
    return {};
}

std::optional<std::string> environment_value(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable gives none, while one set to nothing gives an empty string;
    // resolve_state_path treats the two differently for state_path.
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::optional<std::string> home_folder() {
    // An empty HOME is treated as unset, and the user database is asked instead.
    if (auto home = environment_value("HOME"); home && !home->empty()) return home;
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    // getpwuid_r returns 0 with a null `found` when the user has no entry, so both are tested.
    // pw_dir points into the local buffer, which is why it is copied into a string before the
    // return.
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] != '\0') {
        return std::string(found->pw_dir);
    }
    return std::nullopt;
}

}  // namespace

std::string session_to_pretty_json(const OndrikState& state) {
    std::string out;
    korvix::json::StringSink sink(out);
    Writer w(sink, korvix::json::Layout::Indented);
    w.begin_object();
    w.key("version");
    w.number(std::uint64_t{state.version});
    w.key("timestamp");
    w.number(state.timestamp);
    w.key("active_display_id");
    write_optional_u32(w, state.active_display_id);
    w.key("displays");
    w.begin_array();
    for (const SavedDisplay& display : state.displays) write_display(w, display);
    w.end_array();
    w.key("workspaces");
    w.begin_array();
    for (const SavedWorkspace& workspace : state.workspaces) write_workspace(w, workspace);
    w.end_array();
    w.end_object();
    return out;
}

// A parse fault and a decode fault come back as the same Error type. The version is only decoded
// here, not compared; load_saved_state does that.
korvix::Result<OndrikState, korvix::json::Error> decode_session(std::string_view text) {
    auto document = korvix::json::parse_document(text);
    if (!document) return korvix::fail(std::move(document).error());
    return read_state(*document);
}

std::optional<fs::path> resolve_state_path(const SessionEnvironment& environment) {
    // An explicit path is used as given, with no ondrik/state.json added and neither folder
    // consulted.
    if (environment.state_path) return fs::path(*environment.state_path);
    fs::path state_folder;
    // A relative XDG_STATE_HOME is passed over, as the XDG specification asks, and the home folder
    // is tried instead.
    if (environment.xdg_state_home && !environment.xdg_state_home->empty() &&
        environment.xdg_state_home->front() == '/') {
        state_folder = *environment.xdg_state_home;
    } else if (environment.home && !environment.home->empty()) {
        state_folder = fs::path(*environment.home) / ".local" / "state";
    } else {
        return std::nullopt;
    }
    return state_folder / "ondrik" / "state.json";
}

std::optional<fs::path> state_path() {
    return resolve_state_path({
        .state_path = environment_value("KORVIX_STATE_PATH"),
        .xdg_state_home = environment_value("XDG_STATE_HOME"),
        .home = home_folder(),
    });
}

korvix::Status save_state(const OndrikState& state, const fs::path& path) {
    std::string text = session_to_pretty_json(state);
    // The folder has to exist before a file can be written in it; a failure here returns before
    // the state file is touched.
    if (auto folder = create_private_folders(path.parent_path()); !folder) return folder;
    return write_atomically(path, text);
}

std::optional<OndrikState> load_saved_state(const fs::path& path) {
    auto bytes = read_file_bytes(path);
    if (!bytes) return std::nullopt;
    auto state = decode_session(*bytes);
    // Another version counts as no saved state, as do an unreadable file and malformed text, so
    // callers cannot tell these apart.
    if (!state || state->version != kSessionVersion) return std::nullopt;
    return std::move(*state);
}

}  // namespace korvix_engine::formats
