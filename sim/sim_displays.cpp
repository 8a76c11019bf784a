/*
 * Answers one client's display calls from the simulated desktop's state, reached through client_:
 * world_to_read for lookups, world for changes. Several calls first ask failure() for an error
 * under the macOS function's name and give up on it before looking at anything else. Registering a
 * callback takes two steps: the proc and its context become a token on the client's side, and the
 * desktop's list then holds just the client id and that token. Removal finds the token again and
 * goes the same way.
 */
#include "sim/sim_displays.h"

#include <algorithm>

#include "sim/sim_client.h"
#include "sim/sim_desktop_impl.h"

namespace korvix::sim {

namespace cg_error = macos::cg_error;

macos::ActiveDisplaysResult SimDisplays::active_display_list() {
    auto s = client_.world_to_read();
    if (auto code = s->failure("CGGetActiveDisplayList")) return {*code, {}};
    // The main display comes first, as on the real system; asleep, none is active.
    macos::ActiveDisplaysResult result;
    if (s->asleep) return result;
    result.displays.push_back(s->main_display);
    for (const auto& [id, d] : s->displays)
        if (id != s->main_display) result.displays.push_back(id);
    return result;
}

std::optional<macos::Rect> SimDisplays::display_bounds(macos::DisplayId display) {
    auto s = client_.world_to_read();
    if (s->failure("CGDisplayBounds", std::to_string(display))) return std::nullopt;
    const SimDisplay* d = s->find_display(display);
    if (!d) return std::nullopt;
    return d->bounds;
}

std::optional<macos::Uuid> SimDisplays::create_uuid_from_display_id(macos::DisplayId display) {
    auto s = client_.world_to_read();
    if (s->failure("CGDisplayCreateUUIDFromDisplayID", std::to_string(display)))
        return std::nullopt;
    const SimDisplay* d = s->find_display(display);
    if (!d) return std::nullopt;
    return d->uuid;
}

// Searches the displays by value; 0, the null display id on macOS, says that none has this UUID.
macos::DisplayId SimDisplays::display_id_from_uuid(const macos::Uuid& uuid) {
    auto s = client_.world_to_read();
    for (const auto& [id, d] : s->displays)
        if (d.uuid == uuid) return id;
    return 0;
}

std::optional<std::string> SimDisplays::uuid_to_string(const macos::Uuid& uuid) {
    return uuid_text(uuid);
}

std::optional<macos::Uuid> SimDisplays::uuid_from_string(std::string_view text) {
    return parse_uuid_text(text);
}

macos::CgError SimDisplays::register_reconfiguration_callback(
    macos::DisplayReconfigurationProc proc, void* context) {
    // A null proc is refused before a token is made for it.
    if (!proc) return cg_error::illegal_argument;
    return register_reconfiguration_callback_with_token(
        client_.side().callbacks().add(proc, context));
}

macos::CgError SimDisplays::remove_reconfiguration_callback(macos::DisplayReconfigurationProc proc,
                                                            void* context) {
    auto token = client_.side().callbacks().token(proc, context);
    if (!token) return cg_error::illegal_argument;
    return remove_reconfiguration_callback_with_token(*token);
}

macos::CgError SimDisplays::register_reconfiguration_callback_with_token(std::uint64_t callback) {
    auto s = client_.world();
    if (auto code = s->failure("CGDisplayRegisterReconfigurationCallback")) return *code;
    if (callback == 0) return cg_error::illegal_argument;
    // Duplicates are not filtered: registering one token twice makes two entries, and a removal
    // erases the first match only.
    s->reconfigurations.push_back({client_.id(), callback});
    return cg_error::success;
}

macos::CgError SimDisplays::remove_reconfiguration_callback_with_token(std::uint64_t callback) {
    auto s = client_.world();
    auto& list = s->reconfigurations;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& r) {
        return r.client == client_.id() && r.callback == callback;
    });
    if (it == list.end()) return cg_error::illegal_argument;
    list.erase(it);
    // Reports already queued for this callback go as well; otherwise it could still be called
    // after its removal.
    s->drop_queued(client_.id(), RemovedReconfigurationCallback{callback});
    return cg_error::success;
}

// Checks the sign and stores nothing: 0 and 0.25 succeed, -1 gives illegal_argument.
macos::CgError SimDisplays::set_local_events_suppression_interval(double seconds) {
    return seconds < 0 ? cg_error::illegal_argument : cg_error::success;
}

// Sets the cursor and records the warp without injecting an event, so taps see nothing of it.
// SimDesktop::set_pointer is the call that moves the pointer through the taps.
macos::CgError SimDisplays::warp_mouse_cursor_position(macos::Point point) {
    auto s = client_.world();
    if (auto code = s->failure("CGWarpMouseCursorPosition")) return *code;
    s->cursor = point;
    s->cursor_warps.push(point);
    return cg_error::success;
}

macos::CgError SimDisplays::associate_mouse_and_cursor_position(bool connected) {
    auto s = client_.world();
    s->cursor_associated = connected;
    return cg_error::success;
}

std::vector<macos::ScreenInfo> SimDisplays::screens() {
    auto s = client_.world_to_read();
    std::vector<macos::ScreenInfo> out;
    auto add = [&](const SimDisplay& d) {
        // AppKit counts y upwards from the bottom while display bounds count downwards from the
        // top, so both rectangles are converted.
        out.push_back({d.id, s->to_appkit(d.bounds), s->to_appkit(s->visible_frame(d)),
                       d.safe_area_top, d.scale});
    };
    // The main display goes first, and at() throws if main_display names no entry, so the two must
    // be kept in step.
    add(s->displays.at(s->main_display));
    for (const auto& [id, d] : s->displays)
        if (id != s->main_display) add(d);
    return out;
}

}  // namespace korvix::sim
