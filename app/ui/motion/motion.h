#pragma once
// The one rule book for movement in the interface. Each window or panel root
// decides once whether motion is reduced (the application's own setting OR
// the system's), every view below reads that decision, and views animate only
// with the curves chosen here: a move glides, a settle springs (a short fade
// when reduced), a press snaps, an entrance fades in from 6 points away.

#include <optional>

#include "app/ui/theme/theme.h"

class QWidget;

namespace korvix_ui::motion {

// Marks `root` (a window's or panel's top widget) as a motion root with the
// application's own reduced-motion choice; calling again updates it.
void setMotionRoot(QWidget* root, bool appSetting);

// Whether motion is reduced for `view`: its nearest motion root's own setting
// OR the system's reduce-motion setting. A view with no root above it gets
// full motion, whatever the system says.
bool motionReduced(const QWidget* view);

enum class AnimationKind { move, settle, press };

// The animation a change watched by `kind` runs with; none: shown at once.
std::optional<theme::Theme::Animation> animationFor(AnimationKind kind, bool reduced);

// The fade every overlay's content uses.
const theme::Theme::Animation& fadeAnimation();

enum class Edge { top, leading, bottom, trailing };

// Where an entering view starts, in points along y relative to its place: 0
// when reduced (a plain fade), -6 from the top, +6 from any other edge.
double enterOffset(bool reduced, Edge edge);

}  // namespace korvix_ui::motion
