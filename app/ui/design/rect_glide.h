#pragma once
// Glides named rectangles (the columns of a strip drawing) from where they
// are shown to where a new model puts them, on the animation driver. A
// rectangle seen for the first time appears at its place; one that is gone
// is dropped. Without an animation every change shows at once.

#include <QRectF>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "app/ui/motion/tween.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::design {

class RectGlide {
public:
    using Targets = std::unordered_map<std::string, QRectF>;

    // `onFrame` runs after each step (repaint there). A rectangle named in
    // `startFrom` starts there instead of where it is shown.
    void retarget(Targets targets, std::optional<theme::Theme::Animation> animation, std::function<void()> onFrame,
                  const Targets& startFrom = {});
    // Shown where the glide has got to; `fallback` for a name it does not know.
    QRectF shown(const std::string& name, const QRectF& fallback) const;
    bool running() const { return tween_.running(); }
    void finish() { tween_.finish(); }

private:
    Targets from_;
    Targets to_;
    Targets shown_;
    motion::Tween tween_;
};

// Linear interpolation between two rectangles.
QRectF interpolated(const QRectF& from, const QRectF& to, double progress);

}  // namespace korvix_ui::design
