#pragma once
// A small strip of columns that lives only inside the application, on which
// the user tries the five tutorial moves without touching a real window. Each
// try is judged by the tutorial's own rules through the strip's observation.
// Windows are 0 to n-1 from creation; none is ever added or removed, and a
// column never becomes empty.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/core/tutorial/tutorial_progress.h"

namespace korvix_app::tutorial {

class PracticeStrip {
public:
    struct Column {
        std::int64_t id = 0;                // its position when the strip was made
        std::vector<std::int64_t> windows;  // top to bottom; never empty
        double width = 0.5;                 // share of the visible strip
        bool tabbed = false;
        friend bool operator==(const Column&, const Column&) = default;
    };

    // English; also the localisation keys. Window n is named by entry n mod 5.
    static constexpr std::array<std::string_view, 5> names = {"Code", "Notes", "Research", "Terminal", "Write"};
    static constexpr std::array<double, 4> widths = {0.33, 0.5, 0.67, 1.0};
    static std::string_view name(std::int64_t window);

    // 2 to 5 one-window columns of width 0.5, the first window focused.
    explicit PracticeStrip(std::int64_t count);

    const std::vector<Column>& columns() const { return columns_; }
    std::int64_t focused() const { return focused_; }
    std::int64_t windowCount() const;
    // The first column holding the focused window; 0 when none does.
    std::size_t focusedColumn() const;

    // Focuses a window some column holds; anything else changes nothing.
    void focusOn(std::int64_t window);
    // Focuses the top window of the column `delta` places away (kept inside the strip).
    void focusBy(std::int64_t delta);
    // Swaps the focused column with the one `delta` places away (kept inside the strip).
    void moveBy(std::int64_t delta);
    // Steps the focused column's width through the presets; a width between
    // presets first rounds up to the next one.
    void resizeBy(std::int64_t delta);
    // The preset `delta` steps from `width`: a width between presets (beyond
    // 0.001) first counts as the next one up, one above them all as 0.5.
    static double steppedWidth(double width, std::int64_t delta);
    // The focused column joins its left neighbour below its windows; the
    // first column joins the second.
    void stack();
    // A column of two or more windows switches between stacked and tabbed.
    void toggleTabs();

    // Lengths are the column's width times 1000.
    TutorialObservation observation() const;

    friend bool operator==(const PracticeStrip&, const PracticeStrip&) = default;

private:
    std::vector<Column> columns_;
    std::int64_t focused_ = 0;
};

}  // namespace korvix_app::tutorial
