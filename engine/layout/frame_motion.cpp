#include "engine/layout/frame_motion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/layout/neighbours.h"

namespace korvix_engine::layout {

float blend_factor(double speed, double dt_seconds) {
    if (!(dt_seconds > 0)) return 0.0f;
    // Speed 0 (also what a negative or not-a-number setting reads as) would
    // never move anything: treat it as no animation rather than a frozen one.
    if (!(speed > 0)) return 1.0f;
    const double a = 1.0 - std::exp(-speed * dt_seconds);
    if (std::isnan(a)) return 1.0f;
    return static_cast<float>(std::clamp(a, 0.0, 1.0));
}

AnimationStep animation_step(layout::Point current, layout::Point target, float a) {
    const float tx = static_cast<float>(target.x), ty = static_cast<float>(target.y);
    const float x = tx * a + static_cast<float>(current.x) * (1.0f - a);
    const float y = ty * a + static_cast<float>(current.y) * (1.0f - a);
    const float distance = std::hypot(tx - x, ty - y);
    if (distance <= arrival_distance) return {target, true};
    layout::Point next{layout::round_half_away_clamp_i32(x), layout::round_half_away_clamp_i32(y)};
    // A step shorter than half a point rounds back to where it started, every
    // frame: short frames of a slow animation would never arrive. A step that
    // takes time moves at least a point along each axis that is not there yet.
    if (a > 0.0f) {
        auto nudge = [](std::int32_t from, std::int32_t to, std::int32_t rounded) {
            if (rounded != from || from == to) return rounded;
            return from < to ? from + 1 : from - 1;
        };
        next = {nudge(current.x, target.x, next.x), nudge(current.y, target.y, next.y)};
    }
    return {next, false};
}

VerifyStep verify_step(std::optional<layout::Point> real_origin, layout::Point wanted, std::uint8_t remaining) {
    if (real_origin && *real_origin == wanted) return {false, true, remaining};
    const std::uint8_t left = remaining == 0 ? 0 : static_cast<std::uint8_t>(remaining - 1);
    return {true, remaining <= 1, left};
}

bool resize_landed(layout::Size asked, layout::Size real) {
    return std::llabs(std::int64_t(asked.width) - real.width) <= 1 &&
           std::llabs(std::int64_t(asked.height) - real.height) <= 1;
}

namespace {

// A yes or no along each axis.
struct PerAxis {
    bool x = false;
    bool y = false;
};

// The display a window standing at `origin` is sized on: the one nearest
// the point (containing it, where one does).
std::optional<layout::Rect> display_nearest(layout::Point origin, std::span<const layout::Rect> displays) {
    std::optional<layout::Rect> nearest;
    std::int64_t best = 0;
    for (const layout::Rect& d : displays) {
        const std::int64_t dx = std::max({std::int64_t(d.min.x) - origin.x, std::int64_t(0), std::int64_t(origin.x) - d.max.x});
        const std::int64_t dy = std::max({std::int64_t(d.min.y) - origin.y, std::int64_t(0), std::int64_t(origin.y) - d.max.y});
        const std::int64_t distance = dx * dx + dy * dy;
        if (!nearest || distance < best) {
            nearest = d;
            best = distance;
        }
    }
    return nearest;
}

// Along each axis, the room the display a frame is sized on leaves from its
// origin up to that display's far edge, where a size sent there stops; none
// where it leaves no room (the origin lies at or past that edge) and nothing
// stops the size. A window is sized on the display under its origin; with its
// origin on no display (parked past an edge), on the display holding most of
// it, else the one nearest its origin.
struct Room {
    std::optional<std::int64_t> x;
    std::optional<std::int64_t> y;
};
Room room_for(const layout::Rect& frame, std::span<const layout::Rect> displays) {
    const auto contains_origin = [&](const layout::Rect& r) {
        return frame.min.x >= r.min.x && frame.min.x < r.max.x && frame.min.y >= r.min.y && frame.min.y < r.max.y;
    };
    std::optional<layout::Rect> d;
    if (std::none_of(displays.begin(), displays.end(), contains_origin))
        if (const auto most = most_overlapped(frame, displays); most && overlap_area(frame, displays[*most]) > 0)
            d = displays[*most];
    if (!d) d = display_nearest(frame.min, displays);
    if (!d) return {};
    const std::int64_t x = std::int64_t(d->max.x) - frame.min.x, y = std::int64_t(d->max.y) - frame.min.y;
    return {x > 0 ? std::optional(x) : std::nullopt, y > 0 ? std::optional(y) : std::nullopt};
}

// Along each axis, whether `frame` reaches past the far edge (right, bottom)
// of the display it stands on: only there does a display cut a window short.
// A window hanging off a near edge (left, top) keeps whatever size it is given.
PerAxis past_far_edges(const layout::Rect& frame, std::span<const layout::Rect> displays) {
    const Room room = room_for(frame, displays);
    return {room.x && *room.x < layout::width_of(frame), room.y && *room.y < layout::height_of(frame)};
}

// Along each axis, whether `real` falls short of `wanted` by more than the 1
// point a landed resize may be off.
PerAxis short_of(layout::Size wanted, layout::Size real) {
    return {std::int64_t(real.width) + 1 < wanted.width, std::int64_t(real.height) + 1 < wanted.height};
}

}  // namespace

layout::Size size_kept_from_readback(const layout::Rect& wanted, layout::Size real,
                                     std::span<const layout::Rect> displays) {
    const PerAxis past = past_far_edges(wanted, displays);
    const std::int32_t width = layout::width_of(wanted), height = layout::height_of(wanted);
    return {past.x && real.width < width ? width : real.width, past.y && real.height < height ? height : real.height};
}

namespace {

// The display sharing the most area with `frame`, when any shares some.
std::optional<std::size_t> display_holding_most_of(const Rect& frame, std::span<const Rect> displays) {
    const std::optional<std::size_t> most = most_overlapped(frame, displays);
    if (!most || overlap_area(frame, displays[*most]) == 0) return std::nullopt;
    return most;
}

}  // namespace

bool step_strays_onto_another_display(const Rect& from, const Rect& step, const Rect& to,
                                      std::span<const Rect> displays) {
    const std::optional<std::size_t> holder = display_holding_most_of(step, displays);
    return holder && holder != display_holding_most_of(from, displays) &&
           holder != display_holding_most_of(to, displays);
}

bool held_short(layout::Size wanted, layout::Size real) {
    const PerAxis short_by = short_of(wanted, real);
    return short_by.x || short_by.y;
}

layout::Size size_kept_from_change(const layout::Rect& wanted, const layout::Rect& real,
                                   std::span<const layout::Rect> displays) {
    layout::Size kept = size_kept_from_readback(wanted, {layout::width_of(real), layout::height_of(real)}, displays);
    if (real.min.x != wanted.min.x) kept.width = layout::width_of(real);
    if (real.min.y != wanted.min.y) kept.height = layout::height_of(real);
    return kept;
}

layout::Rect frame_kept_from_readback(const layout::Rect& real, layout::Size wanted,
                                      std::span<const layout::Rect> displays) {
    const layout::Size real_size{layout::width_of(real), layout::height_of(real)};
    if (!held_short(wanted, real_size)) return real;
    const layout::Size kept = size_kept_from_readback(
        layout::rect_at(real.min.x, real.min.y, wanted.width, wanted.height), real_size, displays);
    return layout::rect_at(real.min.x, real.min.y, kept.width, kept.height);
}

bool size_owed(const layout::Rect& wanted, layout::Size real, std::span<const layout::Rect> displays) {
    const PerAxis short_by = short_of({layout::width_of(wanted), layout::height_of(wanted)}, real);
    if (!short_by.x && !short_by.y) return false;
    // A size sent now stops at the far edges of the display it is sized on.
    const Room room = room_for(wanted, displays);
    const auto gains = [](std::optional<std::int64_t> free, std::int32_t asked, std::int32_t shown) {
        return std::min<std::int64_t>(asked, free.value_or(asked)) > std::int64_t(shown) + 1;
    };
    return (short_by.x && gains(room.x, layout::width_of(wanted), real.width)) ||
           (short_by.y && gains(room.y, layout::height_of(wanted), real.height));
}

layout::Point spanned_origin(layout::Point position, layout::Size size) {
    return {std::min(position.x, layout::add_sat(position.x, size.width)),
            std::min(position.y, layout::add_sat(position.y, size.height))};
}

double width_share(std::int32_t width, std::int32_t display_width) {
    return static_cast<double>(width) / static_cast<double>(display_width < 2 ? 1 : display_width);
}

}  // namespace korvix_engine::layout
