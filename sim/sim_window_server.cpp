/*
 * Answers one client's window-server calls out of the shared state of the simulated desktop. A
 * method first takes that state through the client: world_to_read() when it only looks, world()
 * when it changes or records something. Many then ask failure(), under the name of the system call
 * they stand for, so that a test can make that call fail. Hit tests and the window list walk
 * window_stack(), which also holds the menu-bar application's windows; the listing by Space walks
 * z_order instead. Notify procs arrive as tokens, and the shared state stores the client's id
 * beside each one.
 */
#include "sim/sim_window_server.h"

#include <algorithm>

#include "sim/sim_client.h"
#include "sim/sim_desktop_impl.h"

namespace korvix::sim {

using macos::CgError;
namespace cg_error = macos::cg_error;
using Impl = SimDesktop::Impl;

namespace {

// The left and top edges belong to the rectangle, the right and bottom ones do not. A window at x
// 1000 and 500 wide takes x from 1000 to just under 1500, so two windows side by side never both
// claim the edge they share.
bool contains(const macos::Rect& r, macos::Point p) {
    return p.x >= r.min_x() && p.x < r.max_x() && p.y >= r.min_y() && p.y < r.max_y();
}

}  // namespace

macos::ConnectionId SimWindowServer::main_connection_id() {
    auto s = client_.world_to_read();
    const Impl::Client* client = s->client(client_.id());
    // 0 means the desktop has no record of this client. Otherwise this is the number that
    // registering a notify proc later compares with its `cid`.
    return client ? client->connection : 0;
}

macos::ConnectionForPsnResult SimWindowServer::connection_for_psn(macos::ConnectionId,
                                                                  macos::Psn psn) {
    auto s = client_.world_to_read();
    if (auto code = s->failure("SLSGetConnectionIDForPSN")) return {*code, 0};
    // The process is looked up by `psn` alone; the caller's connection plays no part in the
    // answer.
    const SimProcess* p = s->find_process(psn);
    if (!p) return {cg_error::illegal_argument, 0};
    return {cg_error::success, p->connection};
}

int SimWindowServer::space_management_mode(macos::ConnectionId) {
    auto s = client_.world_to_read();
    // A switched-on failure comes back through the same int as the mode, in place of 1 for
    // separate Spaces or 0 for shared ones.
    if (auto code = s->failure("SLSGetSpaceManagementMode")) return *code;
    return s->separate_spaces ? 1 : 0;
}

CgError SimWindowServer::register_connection_notify_proc(macos::ConnectionId cid,
                                                         macos::ConnectionNotifyProc proc,
                                                         std::uint32_t type, void* context) {
    // Refused before add(), so a null proc never gets a token. For a real one the client's
    // callback table keeps proc and context together, and just the token travels on.
    if (!proc) return cg_error::illegal_argument;
    return register_connection_notify_proc_with_token(
        cid, type, client_.side().callbacks().add(proc, context));
}

CgError SimWindowServer::register_connection_notify_proc_with_token(macos::ConnectionId cid,
                                                                    std::uint32_t type,
                                                                    std::uint64_t callback) {
    auto s = client_.world();
    // The event type goes to failure() as a detail, so a test can fail one type alone: a failure
    // set for "SLSRegisterConnectionNotifyProc:1328" leaves type 1327 working.
    if (auto code = s->failure("SLSRegisterConnectionNotifyProc", std::to_string(type)))
        return *code;
    Impl::Client* client = s->client(client_.id());
    // A client can register on its own connection only; another client's number is refused, and so
    // is a token of 0.
    if (!client || client->connection != cid || callback == 0) return cg_error::illegal_argument;
    // Entries are not compared with earlier ones, so registering the same type twice leaves two
    // entries.
    s->notify_procs.push_back({client_.id(), type, callback});
    return cg_error::success;
}

int SimWindowServer::space_type(macos::ConnectionId, macos::SpaceId space) {
    auto s = client_.world_to_read();
    auto it = s->spaces.find(space);
    // -1 tells an unknown Space apart from the types that known ones carry.
    return it == s->spaces.end() ? -1 : it->second.type;
}

std::optional<std::vector<macos::ManagedDisplay>> SimWindowServer::copy_managed_display_spaces(
    macos::ConnectionId) {
    auto s = client_.world_to_read();
    if (s->failure("SLSCopyManagedDisplaySpaces")) return std::nullopt;
    // Comes before the look at separate_spaces, so records a test has set reach the caller as they
    // are, even odd ones such as a display without a Space list.
    if (s->managed_spaces_override) return s->managed_spaces_override;
    auto record = [](std::string identifier, const std::vector<macos::SpaceId>& ids) {
        macos::ManagedDisplay d;
        d.display_identifier = std::move(identifier);
        // The list is optional in the record. Creating it first means a display with no Spaces
        // answers with an empty list, not with a missing one.
        d.spaces.emplace();
        d.spaces->resize(ids.size());
        for (std::size_t i = 0; i < ids.size(); ++i)
            (*d.spaces)[i].id64.emplace<std::int64_t>(std::int64_t(ids[i]));
        return d;
    };
    std::vector<macos::ManagedDisplay> out;
    // With shared Spaces there is a single record under the name "Main", filled from the main
    // display. at() relies on main_display being a key of displays.
    if (!s->separate_spaces) {
        out.push_back(record("Main", s->displays.at(s->main_display).spaces));
        return out;
    }
    for (const auto& [id, display] : s->displays)
        out.push_back(record(s->display_uuid_string(display), display.spaces));
    return out;
}

macos::SpaceId SimWindowServer::managed_display_current_space(macos::ConnectionId,
                                                              std::string_view display_uuid) {
    auto s = client_.world_to_read();
    // "Main" is accepted in both modes, so the identifier handed out for shared Spaces can be
    // passed straight back here. Any other text must equal a display's UUID string exactly; if
    // none matches, the answer is 0.
    if (display_uuid == "Main") return s->displays.at(s->main_display).current_space;
    for (const auto& [id, display] : s->displays)
        if (s->display_uuid_string(display) == display_uuid) return display.current_space;
    return 0;
}

std::optional<std::string> SimWindowServer::copy_active_menu_bar_display_identifier(
    macos::ConnectionId) {
    auto s = client_.world_to_read();
    if (s->failure("SLSCopyActiveMenuBarDisplayIdentifier")) return std::nullopt;
    const SimDisplay* d = s->find_display(s->active_display);
    if (!d) return std::nullopt;
    return s->display_uuid_string(*d);
}

macos::MenubarHeightResult SimWindowServer::display_menubar_height(macos::DisplayId display) {
    auto s = client_.world_to_read();
    if (auto code = s->failure("SLSGetDisplayMenubarHeight")) return {*code, std::nullopt};
    const SimDisplay* d = s->find_display(display);
    if (!d) return {cg_error::illegal_argument, std::nullopt};
    // The hidden flag belongs to the whole desktop, so each known display then reports height 0
    // with success. An unknown display is an error instead, with no height.
    return {cg_error::success, std::uint32_t(s->menu_bar_hidden ? 0 : d->menu_bar_height)};
}

std::optional<std::vector<macos::WindowId>> SimWindowServer::copy_windows_with_options_and_tags(
    macos::ConnectionId, macos::ConnectionId owner, std::span<const macos::SpaceId> spaces,
    std::uint32_t, std::uint64_t, std::uint64_t) {
    auto s = client_.world_to_read();
    if (s->failure("SLSCopyWindowsWithOptionsAndTags")) return std::nullopt;
    std::vector<macos::WindowId> out;
    // The result keeps the order of z_order. at() relies on each id in that list having an entry
    // in windows. An empty `spaces` matches nothing and gives an empty list, not a failure.
    for (macos::WindowId id : s->z_order) {
        const SimWindow& w = s->windows.at(id);
        if (std::find(spaces.begin(), spaces.end(), w.space) == spaces.end()) continue;
        if (owner != 0) {
            // Windows store a pid while the filter is a connection, so the process is looked up to
            // compare the two. A window whose process cannot be found is left out when an owner is
            // asked for.
            const SimProcess* p = s->find_process(w.pid);
            if (!p || p->connection != owner) continue;
        }
        out.push_back(id);
    }
    return out;
}

std::optional<std::vector<macos::WindowQueryRecord>> SimWindowServer::query_windows(
    macos::ConnectionId, std::span<const macos::WindowId> windows) {
    auto s = client_.world_to_read();
    if (s->failure("SLSWindowQueryWindows")) return std::nullopt;
    std::vector<macos::WindowQueryRecord> out;
    // Records come in the order asked, but an id that is neither a window nor an overlay adds
    // none. Asking for three ids of which one is unknown gives two records, so callers must match
    // by id and not by position.
    for (macos::WindowId id : windows) {
        if (const SimWindow* w = s->find_window(id)) {
            // A background tab is ordered out: the window server drops its visible tag.
            std::uint64_t tags = w->ordered_in ? w->tags : (w->tags & ~std::uint64_t(1));
            out.push_back({id, w->parent, tags, w->attributes});
            continue;
        }
        for (const auto& [ref, overlay] : s->overlays)
            if (overlay.window_id == id) out.push_back({id, 0, 0, 0});
    }
    return out;
}

bool SimWindowServer::has_corner_radii() {
    auto s = client_.world_to_read();
    return s->corner_radii_available;
}

std::optional<std::vector<std::int64_t>> SimWindowServer::copy_corner_radii(
    macos::ConnectionId, macos::WindowId window) {
    auto s = client_.world_to_read();
    const SimWindow* w = s->find_window(window);
    if (!s->corner_radii_available || !w || !w->corner_radius) return std::nullopt;
    // The desktop keeps one radius for a window and repeats it for the four corners: 10 becomes
    // 10, 10, 10, 10.
    return std::vector<std::int64_t>(4, *w->corner_radius);
}

std::optional<std::vector<std::int64_t>> SimWindowServer::copy_associated_windows(
    macos::ConnectionId, macos::WindowId window) {
    auto s = client_.world_to_read();
    if (s->failure("SLSCopyAssociatedWindows")) return std::nullopt;
    const SimWindow* w = s->find_window(window);
    // An unknown window has an empty list of associates; nullopt is kept for a switched-on
    // failure.
    if (!w) return std::vector<std::int64_t>{};
    return std::vector<std::int64_t>(w->associated.begin(), w->associated.end());
}

macos::FindWindowResult SimWindowServer::find_window_and_owner(macos::ConnectionId,
                                                               macos::WindowId start, int direction,
                                                               int, macos::Point point) {
    auto s = client_.world_to_read();
    if (auto code = s->failure("SLSFindWindowAndOwner")) return {*code, {}, 0, 0};
    // What the pointer can land on, top to bottom, the menu-bar application's
    // windows among them at their level, as on a Mac.
    struct Hit {
        macos::WindowId id;
        macos::Rect frame;
        macos::ConnectionId owner;
    };
    std::vector<Hit> stack;
    for (const Impl::StackedWindow& w : s->window_stack())
        if (w.on_screen && w.takes_clicks) stack.push_back({w.id, w.frame, w.owner});
    std::size_t begin = 0;
    if (start != 0) {
        auto it =
            std::find_if(stack.begin(), stack.end(), [&](const Hit& h) { return h.id == start; });
        // The search runs over the filtered stack, so a `start` that exists but is off screen or
        // lets clicks through is refused like an unknown one.
        if (it == stack.end()) return {cg_error::illegal_argument, {}, 0, 0};
        // A negative direction begins just below `start`, any other at `start` itself. With an
        // overlay at index 0 above a window at 1, starting from the overlay with -1 begins at 1
        // and can find the window.
        begin = std::size_t(it - stack.begin()) + (direction < 0 ? 1 : 0);
    }
    // The stack runs top to bottom, so the first frame that holds the point is the one the pointer
    // would land on. The local point is measured from that frame's origin: (100, 100) in a frame
    // at (40, 57) gives (60, 43).
    for (std::size_t i = begin; i < stack.size(); ++i) {
        if (contains(stack[i].frame, point))
            return {cg_error::success,
                    {point.x - stack[i].frame.origin.x, point.y - stack[i].frame.origin.y},
                    stack[i].id,
                    stack[i].owner};
    }
    // Nothing under the point is not an error: the caller gets success with window 0 and must
    // check the id.
    return {cg_error::success, {}, 0, 0};
}

macos::OrderedInResult SimWindowServer::window_is_ordered_in(macos::ConnectionId,
                                                             macos::WindowId window) {
    auto s = client_.world_to_read();
    if (auto code = s->failure("SLSWindowIsOrderedIn")) return {*code, false};
    if (const SimWindow* w = s->find_window(window)) return {cg_error::success, s->window_visible(*w)};
    for (const auto& [ref, o] : s->overlays)
        if (o.window_id == window) return {cg_error::success, o.ordered_in};
    return {cg_error::illegal_argument, false};
}

macos::CursorResult SimWindowServer::current_cursor_location(macos::ConnectionId) {
    auto s = client_.world_to_read();
    if (auto code = s->failure("SLSGetCurrentCursorLocation")) return {*code, {}};
    return {cg_error::success, s->cursor};
}

CgError SimWindowServer::set_window_list_brightness(macos::ConnectionId,
                                                    std::span<const macos::WindowId> windows,
                                                    std::span<const float> levels) {
    auto s = client_.world();
    if (auto code = s->failure("SLSSetWindowListBrightness")) return *code;
    // Checked before the loop, so lists of different lengths change no window at all. Unknown ids
    // inside matching lists are skipped and the call still succeeds.
    if (windows.size() != levels.size()) return cg_error::illegal_argument;
    for (std::size_t i = 0; i < windows.size(); ++i)
        if (SimWindow* w = s->find_window(windows[i])) w->brightness = levels[i];
    return cg_error::success;
}

macos::FrontProcessResult SimWindowServer::front_process() {
    auto s = client_.world_to_read();
    if (auto code = s->failure("_SLPSGetFrontProcess")) return {*code, {}};
    // An active client comes before front_pid. If its record cannot be found, the answer falls
    // back to the front process.
    if (s->app.active_client)
        if (const Impl::Client* active = s->client(s->app.active_client)) return {cg_error::success, active->psn};
    const SimProcess* p = s->find_process(s->front_pid);
    if (!p) return {cg_error::failure, {}};
    return {cg_error::success, p->psn};
}

CgError SimWindowServer::set_front_process_with_options(macos::Psn psn, macos::WindowId window,
                                                        std::uint32_t options) {
    auto s = client_.world();
    // Recorded before any check, so tests also see the calls that are then made to fail or name an
    // unknown process.
    s->front_process_calls.push({s->clock.now(), psn, window, options});
    if (auto code = s->failure("_SLPSSetFrontProcessWithOptions")) return *code;
    SimProcess* p = s->find_process(psn);
    if (!p) return cg_error::illegal_argument;
    // The window counts only when it belongs to the process named by `psn`. Otherwise activate()
    // gets 0 in its place, the process is still activated and the call succeeds.
    SimWindow* w = s->find_window(window);
    // Focus only: raising is the accessibility action's job.
    s->activate(p->pid, w && w->pid == p->pid ? s->answered_focus(*p, window) : 0);
    return cg_error::success;
}

CgError SimWindowServer::post_event_record_to(macos::Psn psn,
                                              std::span<const std::uint8_t> record) {
    auto s = client_.world();
    // Kept before the checks below, so a record of the wrong size or for an unknown process is
    // still there for tests to read.
    s->event_records.push({s->clock.now(), psn, {record.begin(), record.end()}});
    if (auto code = s->failure("SLPSPostEventRecordTo")) return *code;
    if (record.size() != macos::event_record_size || !s->find_process(psn))
        return cg_error::illegal_argument;
    return cg_error::success;
}

namespace {

// The keys of one dictionary that were asked for.
macos::WindowInfo info_with_keys(std::uint32_t keys, macos::WindowId number, std::optional<macos::Pid> owner,
                              const macos::Rect& bounds, std::int64_t layer) {
    namespace key = macos::window_info_key;
    // A field whose bit is missing from `keys` keeps the default of WindowInfo, so asking for the
    // number alone brings back no bounds.
    macos::WindowInfo info;
    if (keys & key::number) info.window_number = number;
    if (keys & key::owner_pid) info.owner_pid = owner;
    if (keys & key::bounds) info.bounds = bounds;
    if (keys & key::layer) info.layer = layer;
    return info;
}

}  // namespace

std::optional<std::vector<macos::WindowInfo>> SimWindowServer::copy_window_list_info(
    std::uint32_t options, macos::WindowId, std::uint32_t keys) {
    auto s = client_.world_to_read();
    if (s->failure("CGWindowListCopyWindowInfo")) return std::nullopt;
    // The one option bit that has an effect here; other bits and the window id argument are
    // ignored.
    bool on_screen_only = options & macos::window_list_option::on_screen_only;
    std::vector<macos::WindowInfo> out;
    // The same stack as the hit test uses, but windows that let clicks through stay in the list.
    for (const Impl::StackedWindow& w : s->window_stack())
        if (w.on_screen || !on_screen_only) out.push_back(info_with_keys(keys, w.id, w.pid, w.frame, w.level));
    return out;
}

}  // namespace korvix::sim
