/*
 * Lays out items row by row in equal columns whose number depends on the width. Measuring and
 * placing both go through arrange(), so the height reported to the parent is the one the rows then
 * take up.
 */
#include "app/ui/tutorial/adaptive_grid_layout.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

namespace korvix_ui::tutorial {

AdaptiveGridLayout::AdaptiveGridLayout(double minimumColumnWidth, double spacing, QWidget* parent)
    : QLayout(parent), minimumColumnWidth_(minimumColumnWidth), spacing_(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns the items given to addItem; takeAt hands one back to its caller, who must then
// delete it.
AdaptiveGridLayout::~AdaptiveGridLayout() {
    for (QLayoutItem* item : items_) delete item;
}

// n columns need n * minimum + (n - 1) * spacing, hence the spacing added on both sides of the
// division. With 145 and 8, a width of 451 gives 459 / 153 = 3 columns and 450 gives 2.
int AdaptiveGridLayout::columnsFor(int width) const {
    return std::max(1, int(std::floor((width + spacing_) / (minimumColumnWidth_ + spacing_))));
}

void AdaptiveGridLayout::addItem(QLayoutItem* item) { items_.push_back(item); }

QLayoutItem* AdaptiveGridLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? items_[std::size_t(index)] : nullptr;
}

QLayoutItem* AdaptiveGridLayout::takeAt(int index) {
    if (index < 0 || index >= count()) return nullptr;
    QLayoutItem* item = items_[std::size_t(index)];
    items_.erase(items_.begin() + index);
    return item;
}

QSize AdaptiveGridLayout::sizeHint() const {
    const int width = int(std::ceil(minimumColumnWidth_ * 3 + spacing_ * 2));
    return {width, heightForWidth(width)};
}

// The height follows the width (heightForWidth): a minimum taken at the
// narrowest width would hold the rows of one column at every width.
QSize AdaptiveGridLayout::minimumSize() const { return {int(std::ceil(minimumColumnWidth_)), 0}; }

int AdaptiveGridLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

void AdaptiveGridLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int AdaptiveGridLayout::arrange(const QRect& rect, bool apply) const {
    std::vector<QLayoutItem*> shown;
    for (QLayoutItem* item : items_)
        if (!item->isEmpty()) shown.push_back(item);
    // Without this the last line would return minus the spacing.
    if (shown.empty()) return 0;
    const int columns = columnsFor(rect.width());
    const double cell = std::max(1.0, (rect.width() - spacing_ * (columns - 1)) / columns);
    double y = rect.y();
    for (std::size_t start = 0; start < shown.size(); start += std::size_t(columns)) {
        const std::size_t end = std::min(shown.size(), start + std::size_t(columns));
        int rowHeight = 0;
        for (std::size_t i = start; i < end; ++i) {
            QLayoutItem* item = shown[i];
            const int h = item->hasHeightForWidth() ? item->heightForWidth(int(cell)) : item->sizeHint().height();
            rowHeight = std::max(rowHeight, h);
        }
        if (apply) {
            for (std::size_t i = start; i < end; ++i) {
                QLayoutItem* item = shown[i];
                const int h = item->hasHeightForWidth() ? item->heightForWidth(int(cell)) : item->sizeHint().height();
                // Positions use the unrounded cell so that errors do not add up. At width 500 with
                // three columns, cells of 161.33 start at 0, 169 and 339, each 161 wide.
                const double x = rect.x() + double(i - start) * (cell + spacing_);
                item->setGeometry(QRect(int(std::round(x)), int(std::round(y + (rowHeight - h) / 2.0)), int(cell), h));
            }
        }
        y += rowHeight + spacing_;
    }
    // The loop adds a spacing after every row, so the last one comes off: two rows of 30 with
    // spacing 8 give 68.
    return int(std::ceil(y - spacing_ - rect.y()));
}

}  // namespace korvix_ui::tutorial
