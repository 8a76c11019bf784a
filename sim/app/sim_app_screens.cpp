/*
 * Answers the application's questions about displays and the pointer from the simulated desktop.
 * Bounds, visible frames and the cursor are kept in the world's own coordinates and pass through
 * to_appkit before they are handed out.
 */
#include "sim/app/sim_app_ports.h"
#include "sim/sim_client.h"
#include "sim/sim_desktop_impl.h"

namespace korvix::sim {

namespace {

korvix_app::geometry::Rect to_app_rect(const macos::Rect& r) {
    return {r.origin.x, r.origin.y, r.size.width, r.size.height};
}

}  // namespace

std::vector<app_ports::Screen> SimAppScreens::screens() {
    auto s = client_.world();
    std::vector<app_ports::Screen> out;
    // A sleeping desktop has no screens, so callers must cope with an empty list.
    if (s->asleep) return out;
    auto add = [&](const SimDisplay& d) {
        std::string name = d.built_in ? "Built-in Retina Display" : "Display " + std::to_string(d.id);
        out.push_back({d.id, std::move(name), to_app_rect(s->to_appkit(d.bounds)),
                       to_app_rect(s->to_appkit(s->visible_frame(d))), d.scale, d.built_in});
    };
    // The main display goes first and the loop skips it, so it isn't listed twice.
    add(s->displays.at(s->main_display));
    for (const auto& [id, d] : s->displays)
        if (id != s->main_display) add(d);
    return out;
}

app_ports::OnlineDisplays SimAppScreens::onlineDisplayList() {
    auto s = client_.world();
    if (auto code = s->failure("CGGetOnlineDisplayList")) return {*code, {}};
    app_ports::OnlineDisplays out;
    for (const auto& [id, d] : s->displays) out.displays.push_back(id);
    return out;
}

korvix_app::geometry::Point SimAppScreens::mouseLocation() {
    auto s = client_.world_to_read();
    // With no width or height, the converted rectangle's origin is the cursor point itself.
    macos::Rect at = s->to_appkit(macos::Rect{s->cursor, {0, 0}});
    return {at.origin.x, at.origin.y};
}

}  // namespace korvix::sim
