#pragma once
// Points, sizes and rectangles in points, with the platform's rectangle rules:
// a rectangle is standardised before it is measured or inset, and an inset
// that leaves no room gives the null rectangle (which intersects nothing).
// Screen and engine coordinates both use these types; which one a value is in
// is said where it is used.

#include <limits>

namespace korvix_app::geometry {

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    friend bool operator==(const Rect&, const Rect&) = default;

    static Rect null() {
        constexpr double inf = std::numeric_limits<double>::infinity();
        return {inf, inf, 0, 0};
    }
    bool isNull() const { return x == std::numeric_limits<double>::infinity() && y == x; }
    // Null, or without area.
    bool isEmpty() const { return isNull() || width == 0 || height == 0; }

    // Negative widths and heights turned around, so the origin is the minimum corner.
    Rect standardized() const;

    double minX() const { return width < 0 ? x + width : x; }
    double maxX() const { return width < 0 ? x : x + width; }
    double midX() const { return x + width / 2; }
    double minY() const { return height < 0 ? y + height : y; }
    double maxY() const { return height < 0 ? y : y + height; }
    double midY() const { return y + height / 2; }
    Point origin() const { return {x, y}; }
    Size size() const { return {width, height}; }

    // Shrunk by dx on the left and right and dy at the top and bottom (grown
    // for negative values); null when that leaves a negative width or height.
    Rect insetBy(double dx, double dy) const;
    // Whether the two share some area; edges that only touch do not count.
    bool intersects(const Rect& other) const;
    // Whether `other` lies wholly inside this one (edges may touch).
    bool contains(const Rect& other) const;
    // The area both share; null when they share none (edges that only touch
    // give a rectangle without width or height).
    Rect intersection(const Rect& other) const;
    // The smallest rectangle of whole points around this one; null stays null.
    Rect integral() const;
};

}  // namespace korvix_app::geometry
