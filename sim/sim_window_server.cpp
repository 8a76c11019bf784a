// The window server as the simulated desktop answers it: connections, Spaces,
// window lists and queries, the front process and event records.

#include <algorithm>

#include "sim/sim_desktop_impl.h"

namespace korvix::sim {

using macos::CgError;
namespace cg_error = macos::cg_error;

namespace {

bool contains(const macos::Rect& r, macos::Point p) {
    return p.x >= r.min_x() && p.x < r.max_x() && p.y >= r.min_y() && p.y < r.max_y();
}

}  // namespace

macos::ConnectionId SimDesktop::ws_main_connection_id(ClientId c) {
    std::lock_guard lock(mutex_);
    Impl::Client* client = impl_->client(c);
    return client ? client->connection : 0;
}

macos::ConnectionForPsnResult SimDesktop::ws_connection_for_psn(ClientId, macos::ConnectionId,
                                                                macos::Psn psn) {
    std::lock_guard lock(mutex_);
    if (auto code = impl_->failure("SLSGetConnectionIDForPSN")) return {*code, 0};
    SimProcess* p = impl_->find_process(psn);
    if (!p) return {cg_error::illegal_argument, 0};
    return {cg_error::success, p->connection};
}

int SimDesktop::ws_space_management_mode(ClientId, macos::ConnectionId) {
    std::lock_guard lock(mutex_);
    if (auto code = impl_->failure("SLSGetSpaceManagementMode")) return *code;
    return impl_->separate_spaces ? 1 : 0;
}

CgError SimDesktop::ws_register_connection_notify_proc(ClientId c, macos::ConnectionId cid,
                                                       std::uint32_t type, std::uint64_t callback) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    if (auto code = s.failure("SLSRegisterConnectionNotifyProc", std::to_string(type)))
        return *code;
    Impl::Client* client = s.client(c);
    if (!client || client->connection != cid || callback == 0) return cg_error::illegal_argument;
    s.notify_procs.push_back({c, type, callback});
    return cg_error::success;
}

int SimDesktop::ws_space_type(ClientId, macos::ConnectionId, macos::SpaceId space) {
    std::lock_guard lock(mutex_);
    auto it = impl_->spaces.find(space);
    return it == impl_->spaces.end() ? -1 : it->second.type;
}

std::optional<std::vector<macos::ManagedDisplay>> SimDesktop::ws_copy_managed_display_spaces(
    ClientId, macos::ConnectionId) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    if (s.failure("SLSCopyManagedDisplaySpaces")) return std::nullopt;
    if (s.managed_spaces_override) return s.managed_spaces_override;
    auto record = [](std::string identifier, const std::vector<macos::SpaceId>& ids) {
        macos::ManagedDisplay d;
        d.display_identifier = std::move(identifier);
        d.spaces.emplace();
        d.spaces->resize(ids.size());
        for (std::size_t i = 0; i < ids.size(); ++i)
            (*d.spaces)[i].id64.emplace<std::int64_t>(std::int64_t(ids[i]));
        return d;
    };
    std::vector<macos::ManagedDisplay> out;
    if (!s.separate_spaces) {
        out.push_back(record("Main", s.displays.at(s.main_display).spaces));
        return out;
    }
    for (const auto& [id, display] : s.displays)
        out.push_back(record(s.display_uuid_string(display), display.spaces));
    return out;
}

macos::SpaceId SimDesktop::ws_managed_display_current_space(ClientId, macos::ConnectionId,
                                                            std::string_view display_uuid) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    if (display_uuid == "Main") return s.displays.at(s.main_display).current_space;
    for (const auto& [id, display] : s.displays)
        if (s.display_uuid_string(display) == display_uuid) return display.current_space;
    return 0;
}

std::optional<std::string> SimDesktop::ws_copy_active_menu_bar_display_identifier(
    ClientId, macos::ConnectionId) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    if (s.failure("SLSCopyActiveMenuBarDisplayIdentifier")) return std::nullopt;
    SimDisplay* d = s.find_display(s.active_display);
    if (!d) return std::nullopt;
    return s.display_uuid_string(*d);
}

macos::MenubarHeightResult SimDesktop::ws_display_menubar_height(ClientId,
                                                                 macos::DisplayId display) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    if (auto code = s.failure("SLSGetDisplayMenubarHeight")) return {*code, std::nullopt};
    SimDisplay* d = s.find_display(display);
    if (!d) return {cg_error::illegal_argument, std::nullopt};
    return {cg_error::success, std::uint32_t(s.menu_bar_hidden ? 0 : d->menu_bar_height)};
}

std::optional<std::vector<macos::WindowId>> SimDesktop::ws_copy_windows_with_options_and_tags(
    ClientId, macos::ConnectionId, macos::ConnectionId owner,
    std::span<const macos::SpaceId> spaces, std::uint32_t, std::uint64_t, std::uint64_t) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    if (s.failure("SLSCopyWindowsWithOptionsAndTags")) return std::nullopt;
    std::vector<macos::WindowId> out;
    for (macos::WindowId id : s.z_order) {
        const SimWindow& w = s.windows.at(id);
        if (std::find(spaces.begin(), spaces.end(), w.space) == spaces.end()) continue;
        if (owner != 0) {
            SimProcess* p = s.find_process(w.pid);
            if (!p || p->connection != owner) continue;
        }
        out.push_back(id);
    }
    return out;
}

std::optional<std::vector<macos::WindowQueryRecord>> SimDesktop::ws_query_windows(
    ClientId, macos::ConnectionId, std::span<const macos::WindowId> windows) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    if (s.failure("SLSWindowQueryWindows")) return std::nullopt;
    std::vector<macos::WindowQueryRecord> out;
    for (macos::WindowId id : windows) {
        if (SimWindow* w = s.find_window(id)) {
            // A background tab is ordered out: the window server drops its visible tag.
            std::uint64_t tags = w->ordered_in ? w->tags : (w->tags & ~std::uint64_t(1));
            out.push_back({id, w->parent, tags, w->attributes});
            continue;
        }
        for (const auto& [ref, overlay] : s.overlays)
            if (overlay.window_id == id) out.push_back({id, 0, 0, 0});
    }
    return out;
}

bool SimDesktop::ws_has_corner_radii(ClientId) {
    std::lock_guard lock(mutex_);
    return impl_->corner_radii_available;
}

std::optional<std::vector<std::int64_t>> SimDesktop::ws_copy_corner_radii(ClientId,
                                                                          macos::ConnectionId,
                                                                          macos::WindowId window) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    SimWindow* w = s.find_window(window);
    if (!s.corner_radii_available || !w || !w->corner_radius) return std::nullopt;
    return std::vector<std::int64_t>(4, *w->corner_radius);
}

std::optional<std::vector<std::int64_t>> SimDesktop::ws_copy_associated_windows(
    ClientId, macos::ConnectionId, macos::WindowId window) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    if (s.failure("SLSCopyAssociatedWindows")) return std::nullopt;
    SimWindow* w = s.find_window(window);
    if (!w) return std::vector<std::int64_t>{};
    return std::vector<std::int64_t>(w->associated.begin(), w->associated.end());
}

macos::FindWindowResult SimDesktop::ws_find_window_and_owner(ClientId, macos::ConnectionId,
                                                             macos::WindowId start, int direction,
                                                             int, macos::Point point) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    if (auto code = s.failure("SLSFindWindowAndOwner")) return {*code, {}, 0, 0};
    struct Hit {
        macos::WindowId id;
        macos::Rect frame;
        macos::ConnectionId owner;
    };
    // What the pointer can land on, top to bottom: the clients' own windows above
    // the applications' windows.
    std::vector<Hit> stack;
    std::vector<const SimOverlay*> overlays;
    for (const auto& [ref, o] : s.overlays)
        if (o.ordered_in) overlays.push_back(&o);
    std::stable_sort(overlays.begin(), overlays.end(),
                     [](const SimOverlay* a, const SimOverlay* b) { return a->level > b->level; });
    for (const SimOverlay* o : overlays) {
        Impl::Client* owner = s.client(o->owner);
        stack.push_back({o->window_id, s.to_appkit(o->frame), owner ? owner->connection : 0});
    }
    for (macos::WindowId id : s.z_order) {
        const SimWindow& w = s.windows.at(id);
        if (s.window_visible(w)) stack.push_back({id, w.frame, s.processes.at(w.pid).connection});
    }
    std::size_t begin = 0;
    if (start != 0) {
        auto it =
            std::find_if(stack.begin(), stack.end(), [&](const Hit& h) { return h.id == start; });
        if (it == stack.end()) return {cg_error::illegal_argument, {}, 0, 0};
        begin = std::size_t(it - stack.begin()) + (direction < 0 ? 1 : 0);
    }
    for (std::size_t i = begin; i < stack.size(); ++i) {
        if (contains(stack[i].frame, point))
            return {cg_error::success,
                    {point.x - stack[i].frame.origin.x, point.y - stack[i].frame.origin.y},
                    stack[i].id,
                    stack[i].owner};
    }
    return {cg_error::success, {}, 0, 0};
}

macos::OrderedInResult SimDesktop::ws_window_is_ordered_in(ClientId, macos::ConnectionId,
                                                           macos::WindowId window) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    if (auto code = s.failure("SLSWindowIsOrderedIn")) return {*code, false};
    if (SimWindow* w = s.find_window(window)) return {cg_error::success, s.window_visible(*w)};
    for (const auto& [ref, o] : s.overlays)
        if (o.window_id == window) return {cg_error::success, o.ordered_in};
    return {cg_error::illegal_argument, false};
}

macos::CursorResult SimDesktop::ws_current_cursor_location(ClientId, macos::ConnectionId) {
    std::lock_guard lock(mutex_);
    if (auto code = impl_->failure("SLSGetCurrentCursorLocation")) return {*code, {}};
    return {cg_error::success, impl_->cursor};
}

CgError SimDesktop::ws_set_window_list_brightness(ClientId, macos::ConnectionId,
                                                  std::span<const macos::WindowId> windows,
                                                  std::span<const float> levels) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    if (auto code = s.failure("SLSSetWindowListBrightness")) return *code;
    if (windows.size() != levels.size()) return cg_error::illegal_argument;
    for (std::size_t i = 0; i < windows.size(); ++i)
        if (SimWindow* w = s.find_window(windows[i])) w->brightness = levels[i];
    return cg_error::success;
}

macos::FrontProcessResult SimDesktop::ws_front_process(ClientId) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    if (auto code = s.failure("_SLPSGetFrontProcess")) return {*code, {}};
    SimProcess* p = s.find_process(s.front_pid);
    if (!p) return {cg_error::failure, {}};
    return {cg_error::success, p->psn};
}

CgError SimDesktop::ws_set_front_process_with_options(ClientId, macos::Psn psn,
                                                      macos::WindowId window,
                                                      std::uint32_t options) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    s.front_process_calls.push_back({clock_.now(), psn, window, options});
    if (auto code = s.failure("_SLPSSetFrontProcessWithOptions")) return *code;
    SimProcess* p = s.find_process(psn);
    if (!p) return cg_error::illegal_argument;
    SimWindow* w = s.find_window(window);
    // Focus only: raising is the accessibility action's job.
    s.activate(p->pid, w && w->pid == p->pid ? window : 0);
    return cg_error::success;
}

CgError SimDesktop::ws_post_event_record_to(ClientId, macos::Psn psn,
                                            std::span<const std::uint8_t> record) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    s.event_records.push_back({clock_.now(), psn, {record.begin(), record.end()}});
    if (auto code = s.failure("SLPSPostEventRecordTo")) return *code;
    if (record.size() != macos::event_record_size || !s.find_process(psn))
        return cg_error::illegal_argument;
    return cg_error::success;
}

std::optional<std::vector<macos::WindowInfo>> SimDesktop::ws_copy_window_list_info(
    ClientId, std::uint32_t options, macos::WindowId) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    if (s.failure("CGWindowListCopyWindowInfo")) return std::nullopt;
    bool on_screen_only = options & macos::window_list_option::on_screen_only;
    std::vector<macos::WindowInfo> out;
    for (const auto& [ref, o] : s.overlays)
        if (o.ordered_in || !on_screen_only)
            out.push_back({o.window_id, std::nullopt, s.to_appkit(o.frame), o.level});
    for (macos::WindowId id : s.z_order) {
        const SimWindow& w = s.windows.at(id);
        if (on_screen_only && !s.window_visible(w)) continue;
        out.push_back({w.id, w.pid, w.frame, 0});
    }
    return out;
}

}  // namespace korvix::sim
