#include "app/ui/controls/line_limited_label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace korvix_ui::controls {

LineLimitedLabel::LineLimitedLabel(QString text, int maximumLines, theme::FontSpec font,
                                   const theme::DynamicColor& color, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), maximumLines_(std::max(1, maximumLines)), color_(color) {
    setFont(font.font());
    setAccessibleName(text_);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void LineLimitedLabel::setText(QString text) {
    if (text == text_) return;
    text_ = std::move(text);
    setAccessibleName(text_);
    updateGeometry();
    update();
}

QStringList LineLimitedLabel::shownLines(int width) const {
    QStringList lines;
    if (text_.isEmpty() || width <= 0) return lines;
    QTextLayout layout(text_, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        if (lines.size() == maximumLines_ - 1) {
            // The last line takes the rest, elided.
            const QString rest = text_.mid(line.textStart()).simplified();
            lines << QFontMetricsF(font()).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << text_.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

int LineLimitedLabel::heightForWidth(int width) const {
    const QFontMetricsF metrics(font());
    const auto count = std::max<qsizetype>(1, shownLines(width).size());
    return int(std::ceil(count * metrics.lineSpacing()));
}

QSize LineLimitedLabel::sizeHint() const {
    const QFontMetricsF metrics(font());
    const int natural = int(std::ceil(metrics.horizontalAdvance(text_)));
    const int width = std::min(natural, 480);
    return {width, heightForWidth(std::max(1, width))};
}

QSize LineLimitedLabel::minimumSizeHint() const {
    const QFontMetricsF metrics(font());
    return {int(std::ceil(metrics.averageCharWidth() * 8)), int(std::ceil(metrics.lineSpacing()))};
}

void LineLimitedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(color_.resolve(theme::Appearance::current()));
    painter.setFont(font());
    const QFontMetricsF metrics(font());
    double y = 0;
    const Qt::Alignment alignment =
        (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
    for (const QString& line : shownLines(width())) {
        painter.drawText(QRectF(0, y, width(), metrics.lineSpacing()), int(alignment) | Qt::TextSingleLine, line);
        y += metrics.lineSpacing();
    }
}

}  // namespace korvix_ui::controls
