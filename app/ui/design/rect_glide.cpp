/*
 * Keeps the start, end and shown place of each rectangle under the same names and lets one tween
 * carry the shown ones from start to end.
 */
#include "app/ui/design/rect_glide.h"

namespace korvix_ui::design {

QRectF interpolated(const QRectF& a, const QRectF& b, double t) {
    return QRectF(a.x() + (b.x() - a.x()) * t, a.y() + (b.y() - a.y()) * t,
                  a.width() + (b.width() - a.width()) * t, a.height() + (b.height() - a.height()) * t);
}

void RectGlide::retarget(Targets targets, std::optional<theme::Theme::Animation> animation,
                         std::function<void()> onFrame, const Targets& startFrom) {
    // Start from wherever each rectangle is shown now, mid-glide included.
    Targets from;
    for (const auto& [name, target] : targets) {
        if (auto given = startFrom.find(name); given != startFrom.end()) {
            from.emplace(name, given->second);
            continue;
        }
        // A name with neither a given start nor a shown place starts at its target and so stands
        // still.
        auto shown = shown_.find(name);
        from.emplace(name, shown != shown_.end() ? shown->second : target);
    }
    from_ = std::move(from);
    to_ = std::move(targets);
    // Must hold the new names before the tween starts: each step walks shown_ and looks its names
    // up with at(), which throws on a missing one.
    shown_ = from_;
    tween_.start(
        animation,
        [this, onFrame](double progress) {
            for (auto& [name, rect] : shown_) rect = interpolated(from_.at(name), to_.at(name), progress);
            if (onFrame) onFrame();
        },
        {});
}

QRectF RectGlide::shown(const std::string& name, const QRectF& fallback) const {
    auto found = shown_.find(name);
    return found != shown_.end() ? found->second : fallback;
}

}  // namespace korvix_ui::design
