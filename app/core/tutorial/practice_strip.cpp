/*
 * Carries out the tutorial's moves on a row of columns. The focus is stored as a window id, not a
 * position, so the relative operations first look up the column holding it, and the focus stays
 * with its window when columns swap or merge. Steps past either end stop at the end. After a
 * change the caller takes observation(), which flattens the strip into the form the tutorial's
 * rules judge.
 */
#include "app/core/tutorial/practice_strip.h"

#include <algorithm>

namespace korvix_app::tutorial {

namespace {

// Worked in signed numbers, since from + delta can be negative: 0 - 1 gives 0, and 2 + 1 among
// three columns gives 2.
std::size_t clampedTarget(std::size_t from, std::int64_t delta, std::size_t count) {
    const std::int64_t last = static_cast<std::int64_t>(count) - 1;
    return static_cast<std::size_t>(std::max<std::int64_t>(std::min(static_cast<std::int64_t>(from) + delta, last), 0));
}

}  // namespace

std::string_view PracticeStrip::name(std::int64_t window) {
    const auto count = static_cast<std::int64_t>(names.size());
    // % keeps the sign of window, so the count is added and the remainder taken again: -1 becomes
    // 4, not a negative index.
    return names[static_cast<std::size_t>(((window % count) + count) % count)];
}

PracticeStrip::PracticeStrip(std::int64_t count) {
    const std::int64_t n = std::clamp<std::int64_t>(count, 2, 5);
    for (std::int64_t i = 0; i < n; ++i) columns_.push_back({i, {i}, 0.5, false});
}

std::int64_t PracticeStrip::windowCount() const {
    std::int64_t n = 0;
    for (const Column& column : columns_) n += static_cast<std::int64_t>(column.windows.size());
    return n;
}

std::size_t PracticeStrip::focusedColumn() const {
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (std::ranges::find(columns_[i].windows, focused_) != columns_[i].windows.end()) return i;
    return 0;
}

void PracticeStrip::focusOn(std::int64_t window) {
    for (const Column& column : columns_)
        if (std::ranges::find(column.windows, window) != column.windows.end()) {
            focused_ = window;
            return;
        }
}

void PracticeStrip::focusBy(std::int64_t delta) {
    // At the strip's end this is the same column, so a focus lower in a stack still jumps to its
    // top window.
    focused_ = columns_[clampedTarget(focusedColumn(), delta, columns_.size())].windows.front();
}

void PracticeStrip::moveBy(std::int64_t delta) {
    const std::size_t from = focusedColumn();
    const std::size_t to = clampedTarget(from, delta, columns_.size());
    if (to != from) std::swap(columns_[from], columns_[to]);
}

void PracticeStrip::resizeBy(std::int64_t delta) {
    Column& column = columns_[focusedColumn()];
    column.width = steppedWidth(column.width, delta);
}

double PracticeStrip::steppedWidth(double width, std::int64_t delta) {
    // Stays 1 (0.5) when width is above the presets. 0.6 counts as 0.67, so one step up gives 1.0
    // and one down 0.5.
    std::int64_t preset = 1;
    for (std::size_t p = 0; p < widths.size(); ++p)
        if (widths[p] >= width - 0.001) {
            preset = static_cast<std::int64_t>(p);
            break;
        }
    const auto last = static_cast<std::int64_t>(widths.size()) - 1;
    return widths[static_cast<std::size_t>(std::min(std::max<std::int64_t>(preset + delta, 0), last))];
}

void PracticeStrip::stack() {
    if (columns_.size() < 2) return;
    bool held = false;
    std::size_t from = 0;
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (std::ranges::find(columns_[i].windows, focused_) != columns_[i].windows.end()) {
            held = true;
            from = i;
            break;
        }
    // The first column (or a focus nobody holds) joins the second; any other its left neighbour.
    const std::size_t into = held && from > 0 ? from - 1 : 1;
    if (!held || from == 0) from = 0;
    // Filled before the erase, which shifts the columns and ends the use of this reference. The
    // receiver keeps its own width and tabbed state; [0], [1] with window 0 focused becomes [1,
    // 0].
    auto& receiving = columns_[into].windows;
    receiving.insert(receiving.end(), columns_[from].windows.begin(), columns_[from].windows.end());
    columns_.erase(columns_.begin() + static_cast<std::ptrdiff_t>(from));
}

void PracticeStrip::toggleTabs() {
    Column& column = columns_[focusedColumn()];
    if (column.windows.size() < 2) return;
    column.tabbed = !column.tabbed;
}

TutorialObservation PracticeStrip::observation() const {
    TutorialObservation observation;
    observation.focusedWindowID = focused_;
    for (const Column& column : columns_) {
        for (std::int64_t window : column.windows) {
            observation.order.push_back(window);
            observation.lengths[window] = column.width * 1000;
        }
        // A tabbed column counts as a stacked group as well.
        if (column.windows.size() > 1) {
            ++observation.stackedGroups;
            if (column.tabbed) ++observation.tabbedGroups;
        }
    }
    return observation;
}

}  // namespace korvix_app::tutorial
