/*
 * Measures and paints the parts of the mock windows: wrapped text, tab chips and window tiles. All
 * text painted here goes through wrap(), which breaks it into lines and elides the last one
 * allowed. chipSizes() measures with the same font, padding and line limit that paintChip() draws
 * with, so a chip's text breaks as it was measured. The functions keep no state between calls; the
 * caller passes the painter, the rectangle and the appearance.
 */
#include "app/ui/tutorial/practice_drawing.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <algorithm>

#include "app/core/localization/localizer.h"
#include "app/core/localization/safe_format.h"
#include "app/core/tutorial/practice_strip.h"
#include "app/ui/design/continuous_shape.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::tutorial {

namespace {

namespace core = korvix_app;
using theme::Theme;

// Used for measuring in chipSizes() and again for the text area in paintChip(); the two must agree
// or a title that was measured to fit would wrap or be cut.
constexpr double chipPaddingX = 6;
constexpr double chipPaddingY = 2;

struct WrappedLine {
    QString text;
    bool cut = false;
};

// Breaks the text at word boundaries, or inside a word that is wider than the line. `lines` must
// be at least 1, since the last allowed line is indexed as lines - 1.
std::vector<WrappedLine> wrap(const QString& text, const QFont& font, double width, int lines) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    std::vector<WrappedLine> out;
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // Callers subtract paddings and insets, so the width can reach zero or less; the line is
        // still given at least 1.
        line.setLineWidth(std::max(1.0, width));
        // Trimming removes the space left at a break, which would otherwise push centred text to
        // one side.
        out.push_back({text.mid(line.textStart(), line.textLength()).trimmed(), false});
    }
    layout.endLayout();
    if (int(out.size()) > lines) {
        QString rest;
        // All text from the last allowed line onwards is joined again before eliding. With four
        // lines and a limit of two, lines two to four become one string, cut with an ellipsis to
        // fit the second line.
        for (std::size_t i = std::size_t(lines) - 1; i < out.size(); ++i) rest += (rest.isEmpty() ? "" : " ") + out[i].text;
        out.resize(std::size_t(lines));
        out.back() = {QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width), true};
    }
    return out;
}

}  // namespace

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

QFont chipFont() {
    QFont font = theme::Typeface::footnote().font();
    font.setPointSizeF(9);
    return font;
}

// Titles 48, 68 and 38 wide become chips of 60, 80 and 50, and with two gaps of 4 they need 198. A
// row of 200 keeps those sizes. A row of 170 gives each chip (170 - 8) / 3 = 54, which leaves 42
// for its text.
std::vector<QSizeF> chipSizes(const std::vector<QString>& titles, double rowWidth) {
    const QFont font = chipFont();
    const QFontMetricsF metrics(font);
    const double lineHeight = metrics.height();
    std::vector<QSizeF> sizes;
    double total = 0;
    for (const QString& title : titles) {
        const double width = std::max(24.0, std::ceil(metrics.horizontalAdvance(title)) + 2 * chipPaddingX);
        sizes.emplace_back(width, lineHeight + 2 * chipPaddingY);
        total += width;
    }
    // The count is unsigned, so it is raised to at least 1 before subtracting; an empty list then
    // adds no gap instead of a huge one.
    total += chipSpacing * double(std::max<std::size_t>(titles.size(), 1) - 1);
    if (total <= rowWidth || titles.empty()) return sizes;
    // The floor of 16 leaves 4 for text after the padding. In a very narrow row the chips can
    // therefore be wider together than the row.
    const double share = std::max(16.0, (rowWidth - chipSpacing * double(titles.size() - 1)) / double(titles.size()));
    for (std::size_t i = 0; i < titles.size(); ++i) {
        const auto lines = wrap(titles[i], font, share - 2 * chipPaddingX, 2);
        // Heights follow the number of lines, so one row can hold chips of different heights.
        sizes[i] = QSizeF(share, lineHeight * double(lines.size()) + 2 * chipPaddingY);
    }
    return sizes;
}

void paintChip(QPainter& painter, const QRectF& rect, const QString& title, bool selected,
               const theme::Appearance& look) {
    const QColor brand = Theme::brand().resolve(look);
    const QPainterPath shape = design::continuousRoundedRect(rect, 4);
    painter.fillPath(shape, selected ? withAlpha(brand, 0.16) : Theme::quaternaryFill().resolve(look));
    painter.setPen(QPen(selected ? withAlpha(brand, 0.55) : Theme::line().resolve(look), 0.5));
    painter.setBrush(Qt::NoBrush);
    // The outline is moved in by half its 0.5 width, and the radius shrinks with it, so the stroke
    // stays inside the chip's rectangle.
    painter.drawPath(design::continuousRoundedRect(rect.adjusted(0.25, 0.25, -0.25, -0.25), 3.75));
    painter.setPen(selected ? brand : Theme::inkBody().resolve(look));
    const QRectF text = rect.adjusted(chipPaddingX, chipPaddingY, -chipPaddingX, -chipPaddingY);
    paintWrapped(painter, text, title, chipFont(), 2, Qt::AlignHCenter);
}

// Window ids count from zero, so window 0 is spoken as 1. The number is filled in first, and the
// result serves as the pattern for the name.
QString tileLabel(std::int64_t window) {
    using core::localization::formatCount;
    using core::localization::formatText;
    const std::string name = core::localization::L(core::tutorial::PracticeStrip::name(window));
    return QString::fromStdString(
        formatText(formatCount(core::localization::L("Practice window %d, %@"), window + 1), name));
}

// Each line takes one font height, whatever the height of `rect`, so text can run past its bottom;
// the tile sets a clip for that. The painter keeps the given font afterwards.
double paintWrapped(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, int lines,
                    Qt::Alignment alignment) {
    const QFontMetricsF metrics(font);
    const auto wrapped = wrap(text, font, rect.width(), lines);
    painter.setFont(font);
    double y = rect.top();
    for (const WrappedLine& line : wrapped) {
        painter.drawText(QRectF(rect.left(), y, rect.width(), metrics.height()),
                         int(alignment | Qt::AlignVCenter) | Qt::TextSingleLine, line.text);
        y += metrics.height();
    }
    return y - rect.top();
}

void PracticeTile::paint(QPainter& painter, const QRectF& rect, const theme::Appearance& look) const {
    if (rect.width() <= 1 || rect.height() <= 1) return;
    const QPainterPath shape = design::continuousRoundedRect(rect, 9);
    painter.fillPath(shape, Theme::card().resolve(look));

    painter.save();
    // Long names and the bars are cut at the rounded edge. The restore further down lifts the clip
    // before the border is drawn.
    painter.setClipPath(shape);
    const double inset = compact ? 8 : 12;
    const double spacing = compact ? 4 : 10;
    const QRectF content = rect.adjusted(inset, inset, -inset, -inset);
    double y = content.top();
    // The window's control dots.
    const QColor dot = withAlpha(Theme::sage().resolve(look), 0.4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dot);
    for (int i = 0; i < 3; ++i) painter.drawEllipse(QRectF(content.left() + i * 10.0, y, 6, 6));
    // In a full tile the name starts 12 + 6 + 10 = 28 below the top, in a compact one 8 + 6 + 4 =
    // 18.
    y += 6 + spacing;
    // Its name.
    QFont font = (compact ? theme::Typeface::footnote() : theme::Typeface::callout()).font();
    font.setWeight(QFont::DemiBold);
    painter.setPen(Theme::ink().resolve(look));
    // Advancing by the height actually used moves the bars down when the name takes two lines.
    y += paintWrapped(painter, QRectF(content.left(), y, content.width(), content.bottom() - y), name, font, 2);
    // A few lines of pretend text.
    if (!compact) {
        const QColor bar = withAlpha(Theme::ink().resolve(look), 0.07);
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < 3; ++i) {
            y += spacing;
            const double trailing = i == 2 ? 26 : 0;
            // The last bar is 26 shorter, like the end of a paragraph; in a narrow tile its width
            // stops at zero.
            const QRectF r(content.left(), y, std::max(0.0, content.width() - trailing), 4);
            painter.fillPath(design::continuousRoundedRect(r, 2), bar);
            y += 4;
        }
    }
    painter.restore();

    const bool brand = focused;
    QColor border = brand ? Theme::brand().resolve(look) : withAlpha(Theme::hairline().resolve(look), 0.5);
    const double width = brand ? 2 : 0.5;
    painter.setPen(QPen(border, width));
    painter.setBrush(Qt::NoBrush);
    // The focused border is 2 wide, so it is inset by 1 with radius 8; the plain one is 0.5 wide,
    // inset by 0.25 with radius 8.75.
    painter.drawPath(design::continuousRoundedRect(rect.adjusted(width / 2, width / 2, -width / 2, -width / 2),
                                                   9 - width / 2));
}

}  // namespace korvix_ui::tutorial
