#pragma once
// The arithmetic of moving windows: one step of an animated move or resize,
// when a step counts as arrived, how a position check counts down, when a
// resize counts as landed, and how a window's frame read back from the system
// relates to the model. Plain functions over plain values.

#include <cstdint>
#include <optional>
#include <span>

#include "engine/layout/geometry.h"

namespace korvix_engine::layout {

// The share of the remaining way one frame covers: 1 − e^(−speed·dt), within
// 0 … 1, as the 32-bit real the step blends with. A speed that is not positive
// or not a number means no animation (the move lands at once); a frame without
// time (dt 0, the first frame) covers nothing.
float blend_factor(double speed, double dt_seconds);

// Within this many points of the target (Euclidean) a step lands on it.
inline constexpr float arrival_distance = 5.0f;

struct AnimationStep {
    Point point;
    bool arrived = false;  // `point` is the target; the request is done
};

// One step from `current` toward `target` with blend factor `a`, per axis in
// 32-bit reals: target·a + current·(1 − a). Arrives within arrival_distance;
// otherwise each coordinate is rounded half away from zero.
AnimationStep animation_step(Point current, Point target, float a);

// Whether one step of a glide, the window's frame going from `from` to `step`
// on its way to `to`, puts it mostly on a display that holds most of neither
// end: on a Mac the window would join that display's Space on the way, and a
// focused one would take the active display along, so the glide had better
// end at once. A frame on no display is held by none.
bool step_strays_onto_another_display(const Rect& from, const Rect& step, const Rect& to,
                                      std::span<const Rect> displays);

// One frame of a position check: the window's real origin as read (none when
// the read failed) against the model's, with the re-sends still allowed.
struct VerifyStep {
    bool resend = false;       // send the position again
    bool done = false;         // stop checking this window
    std::uint8_t remaining = 0;  // the count left when not done
};
VerifyStep verify_step(std::optional<Point> real_origin, Point wanted, std::uint8_t remaining);

// A resize landed when the real size is within 1 point of the asked size on both axes.
bool resize_landed(Size asked, Size real);

// The size the model keeps of a window whose model frame is `wanted` and
// whose size reads back as `real`. A display holds a window that reaches past
// its far edges (right, bottom) short there (a column parked at the display's
// edge): along an axis on which `wanted` reaches past the far edge of the
// display it is sized on (the one under its origin; with the origin on none,
// the one holding most of it, else the nearest), a real extent smaller
// than wanted is the display's doing, not the window's, and the wanted extent
// stays. Along every other axis, a window hanging off a near edge (left, top)
// included, the real extent is the window's answer and is kept.
Size size_kept_from_readback(const Rect& wanted, Size real, std::span<const Rect> displays);

// Whether a window whose model size is `wanted` and whose last known real size
// is `real` was held short of it (by more than the 1 point a landed resize may
// be off) on either axis.
bool held_short(Size wanted, Size real);

// The same for a size change the engine did not make (the user's or the
// application's), with the window's real frame: a display holds a window short
// at its far edge only, so along an axis on which the near edge moved, someone
// dragged that edge and the real extent is theirs.
Size size_kept_from_change(const Rect& wanted, const Rect& real, std::span<const Rect> displays);

// The frame to tell of a window whose last known real frame is `real` and
// whose model size is `wanted` (absolute): where it stands, with the extents
// size_kept_from_readback keeps, so a column parked at a display's edge is
// told as wide as it is, not as the sliver the edge leaves of it.
Rect frame_kept_from_readback(const Rect& real, Size wanted, std::span<const Rect> displays);

// Whether a window held short of its model frame `wanted` is owed its size
// again: along some axis it is short on, a size sent now gives it more, since
// the display it is sized on leaves it more room up to its far edge than it
// has (a parked window come partly into view, or one carried from the far edge
// to hang off the near one).
bool size_owed(const Rect& wanted, Size real, std::span<const Rect> displays);

// The top-left corner of the rectangle spanned by `position` and `position` +
// `size` (a negative size spans leftwards or upwards).
Point spanned_origin(Point position, Size size);

// A window's width as a share of a display width; a display narrower than 2
// points counts as 1 point wide, so the share stays finite.
double width_share(std::int32_t width, std::int32_t display_width);

}  // namespace korvix_engine::layout
