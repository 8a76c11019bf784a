/*
 * Implements the rectangle operations that need more than a comparison of fields. They handle the
 * null rectangle first and then work on standardised copies, so callers may pass negative sizes.
 */
#include "app/core/geometry/geometry.h"

#include <algorithm>
#include <cmath>

namespace korvix_app::geometry {

Rect Rect::standardized() const {
    if (isNull()) return *this;
    return {minX(), minY(), width < 0 ? -width : width, height < 0 ? -height : height};
}

Rect Rect::insetBy(double dx, double dy) const {
    if (isNull()) return *this;
    const Rect r = standardized();
    const Rect inset{r.x + dx, r.y + dy, r.width - 2 * dx, r.height - 2 * dy};
    // Zero is allowed: insetting a width of 100 by 50 leaves an empty rectangle, not the null one.
    if (inset.width < 0 || inset.height < 0) return null();
    return inset;
}

bool Rect::intersects(const Rect& other) const {
    if (isEmpty() || other.isEmpty()) return false;
    const Rect a = standardized(), b = other.standardized();
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

bool Rect::contains(const Rect& other) const {
    if (isNull() || other.isNull()) return false;
    const Rect a = standardized(), b = other.standardized();
    return a.minX() <= b.minX() && b.maxX() <= a.maxX() && a.minY() <= b.minY() && b.maxY() <= a.maxY();
}

Rect Rect::intersection(const Rect& other) const {
    // Two null rectangles would otherwise pass the test below and yield infinity minus infinity as
    // their size.
    if (isNull() || other.isNull()) return null();
    const Rect a = standardized(), b = other.standardized();
    const double left = std::max(a.minX(), b.minX()), right = std::min(a.maxX(), b.maxX());
    const double bottom = std::max(a.minY(), b.minY()), top = std::min(a.maxY(), b.maxY());
    if (right < left || top < bottom) return null();
    return {left, bottom, right - left, top - bottom};
}

Rect Rect::integral() const {
    if (isNull()) return *this;
    const Rect r = standardized();
    const double left = std::floor(r.minX()), bottom = std::floor(r.minY());
    // Measured between the rounded edges: x -0.5 with width 1 spans -1 to 1, so the width becomes
    // 2.
    return {left, bottom, std::ceil(r.maxX()) - left, std::ceil(r.maxY()) - bottom};
}

}  // namespace korvix_app::geometry
