/*
 * Converts between display ids and UUID texts through the display port, works out the area windows
 * may use, and picks a display's Spaces out of the window server's list. Both area functions start
 * from top_inset and use saturating sums, so extreme configured values stop at the 32-bit limits
 * instead of wrapping. Nothing is cached here, so callers get a fresh answer on each call.
 */
#include "engine/manager/display.h"

#include <fmt/format.h>

#include "base/spdlog.h"

namespace korvix_engine::manager::display {

namespace {

constexpr std::string_view kUuidFromId = "korvix_engine::manager::display::Display::uuid_from_id";
constexpr std::string_view kIdFromUuid = "korvix_engine::manager::display::Display::id_from_uuid";

using platform::EngineError;

// Plain hex without dashes, for the error message when the port itself cannot turn the UUID into
// text.
std::string uuid_debug(const macos::Uuid& uuid) {
    std::string text;
    for (const auto byte : uuid) text += fmt::format("{:02X}", byte);
    return text;
}

}  // namespace

EngineResult<std::string> Display::uuid_from_id(macos::DisplayPort& displays, macos::DisplayId id) {
    const auto uuid = displays.create_uuid_from_display_id(id);
    if (!uuid)
        return korvix::fail(EngineError::invalid_input(fmt::format("{}: can not create uuid from {}.", kUuidFromId, id)));
    auto text = displays.uuid_to_string(*uuid);
    if (!text)
        return korvix::fail(EngineError::invalid_input(
            fmt::format("{}: can not create string from {}.", kUuidFromId, uuid_debug(*uuid))));
    return std::move(*text);
}

EngineResult<macos::DisplayId> Display::id_from_uuid(macos::DisplayPort& displays, std::string_view uuid) {
    const auto parsed = displays.uuid_from_string(uuid);
    // Only a text that does not parse is an error here; the port's id for a parsed UUID is passed
    // on as it is.
    if (!parsed)
        return korvix::fail(EngineError::not_found(fmt::format("{}: can not convert from {}.", kIdFromUuid, uuid)));
    return displays.display_id_from_uuid(*parsed);
}

std::int32_t top_inset(const Display& display) {
    // An override replaces the reported height even when it is 0. A menu bar of 24 and a notch of
    // 32 give 32; an override of 40 gives 40.
    const std::uint32_t menubar = display.menubar_height_override.value_or(display.menubar_height);
    return core::saturate_i32(std::max(menubar, display.notch_height));
}

Frame frame_below_menu_bar(const Display& display) {
    Frame frame = display.bounds;
    frame.min.y = core::add_sat(frame.min.y, top_inset(display));
    return frame;
}

Frame actual_display_bounds(const Display& display, const std::optional<DockPosition>& dock,
                            const config::Config& config) {
    Frame bounds = display.bounds;
    const auto padding = config.padding();
    // The three terms are added in 64 bits and clamped once at the end, so no partial sum is cut
    // short. A top of 0, an inset of 32 and a padding of 10 give 42.
    bounds.min.y = core::saturate_i32(std::int64_t{bounds.min.y} + top_inset(display) + padding.top);
    bounds.min.x = core::add_sat(bounds.min.x, padding.left);
    bounds.max.x = core::sub_sat(bounds.max.x, padding.right);
    bounds.max.y = core::sub_sat(bounds.max.y, padding.bottom);
    // The Dock comes off on top of the padding, on its own edge only: a bottom of 1080 with
    // padding 10 and a Dock of 70 becomes 1000.
    if (dock) {
        switch (dock->edge) {
            case DockPosition::Edge::Bottom: bounds.max.y = core::sub_sat(bounds.max.y, dock->size); break;
            case DockPosition::Edge::Left: bounds.min.x = core::add_sat(bounds.min.x, dock->size); break;
            case DockPosition::Edge::Right: bounds.max.x = core::sub_sat(bounds.max.x, dock->size); break;
            case DockPosition::Edge::Hidden: break;
        }
    }
    spdlog::trace("actual_display_bounds {}: ({}, {}) - ({}, {})", display.id, bounds.min.x, bounds.min.y,
                  bounds.max.x, bounds.max.y);
    return bounds;
}

std::optional<std::vector<macos::SpaceId>> display_spaces(std::span<const macos::ManagedDisplay> managed,
                                                          std::string_view uuid) {
    for (const auto& entry : managed) {
        if (!entry.display_identifier) continue;
        if (*entry.display_identifier != "Main" && *entry.display_identifier != uuid) continue;
        spdlog::debug("found display with uuid '{}'", *entry.display_identifier);
        // The first matching entry decides, so later ones are not searched when it has no Spaces.
        // A match whose ids are all skipped gives an empty list, which callers can tell from none.
        if (!entry.spaces) return std::nullopt;
        std::vector<macos::SpaceId> ids;
        for (const auto& space : *entry.spaces) {
            const auto* id = std::get_if<std::int64_t>(&space.id64);
            if (id && *id >= 0) ids.push_back(static_cast<macos::SpaceId>(*id));
        }
        return ids;
    }
    return std::nullopt;
}

}  // namespace korvix_engine::manager::display
