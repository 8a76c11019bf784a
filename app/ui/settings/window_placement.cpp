/*
 * Works out where windows go from the first screen's visible frame, in AppKit coordinates until
 * toDesktop converts the result, and turns frames into text and back.
 */
#include "app/ui/settings/window_placement.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace korvix_ui::settings {

QRect WindowPlacement::centred(QSize size) const {
    const auto all = screens ? screens() : std::vector<korvix_app::ports::Screen>{};
    // Without a screen or a converter there is nothing to centre in, so the size is kept and
    // placed at the origin.
    if (all.empty() || !toDesktop) return QRect(QPoint(0, 0), size);
    const korvix_app::geometry::Rect area = all.front().visibleFrame;
    const korvix_app::geometry::Rect frame{area.x + (area.width - size.width()) / 2,
                                           area.y + (area.height - size.height()) / 2, double(size.width()),
                                           double(size.height())};
    return toDesktop(frame);
}

std::optional<int> WindowPlacement::contentHeightRoom() const {
    const auto all = screens ? screens() : std::vector<korvix_app::ports::Screen>{};
    if (all.empty()) return std::nullopt;
    // Rounded down so the content never gets a fraction too much: 875.5 counts as 875 before the
    // title bar is taken off.
    return int(std::floor(all.front().visibleFrame.height)) - titleBarHeight;
}

std::string WindowPlacement::frameText(const korvix_app::geometry::Rect& frame) {
    std::ostringstream out;
    out << std::lround(frame.x) << ' ' << std::lround(frame.y) << ' ' << std::lround(frame.width) << ' '
        << std::lround(frame.height);
    return out.str();
}

std::optional<korvix_app::geometry::Rect> WindowPlacement::parseFrame(const std::string& text) {
    double values[4];
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (double& value : values) {
        while (at < end && *at == ' ') ++at;
        auto [next, error] = std::from_chars(at, end, value);
        // std::from_chars also reads "inf" and "nan", hence the isfinite test.
        if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
        at = next;
    }
    while (at < end && *at == ' ') ++at;
    // Position may be negative, as on a screen left of the main one; width and height may not.
    if (at != end || values[2] <= 0 || values[3] <= 0) return std::nullopt;
    return korvix_app::geometry::Rect{values[0], values[1], values[2], values[3]};
}

}  // namespace korvix_ui::settings
