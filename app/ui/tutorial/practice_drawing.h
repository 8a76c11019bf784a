#pragma once
// What the practice views paint: the mock window tile of the practice strip
// (control dots, the window's name, placeholder text bars) and the small
// bordered tab chips, brand-tinted for the shown tab, with their sizes.

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <vector>

#include "app/ui/theme/design_tokens.h"

namespace korvix_ui::tutorial {

inline constexpr double chipSpacing = 4;

// The smallest control size's font.
QFont chipFont();
// Each chip's size in a row `rowWidth` wide: its title on one line while all
// fit, else an equal share of the row with the title on up to two lines.
std::vector<QSizeF> chipSizes(const std::vector<QString>& titles, double rowWidth);
void paintChip(QPainter& painter, const QRectF& rect, const QString& title, bool selected,
               const theme::Appearance& look);

// The colour with its alpha scaled by `alpha`.
QColor withAlpha(QColor color, double alpha);

// "Practice window <n + 1>, <name>", localised.
QString tileLabel(std::int64_t window);

struct PracticeTile {
    QString name;
    bool compact = false;  // smaller text, no placeholder bars
    bool focused = false;  // the brand border
    void paint(QPainter& painter, const QRectF& rect, const theme::Appearance& look) const;
};

// Draws `text` in `rect` on at most `lines` lines, the last elided when cut;
// returns the height used.
double paintWrapped(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, int lines,
                    Qt::Alignment alignment = Qt::AlignLeft);

}  // namespace korvix_ui::tutorial
