/*
 * Wraps, shrinks and cuts a text for a given width. scaleAt picks the font scale, with linesNeeded
 * as its test, and shownLines splits the text at that scale. Measuring and painting both go
 * through these two, so the height reported matches the lines drawn. The scale is remembered for
 * the last width only, and a change of text, font or minimum scale must set scaledWidth_ back to
 * -1.
 */
#include "app/ui/controls/line_limited_label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace korvix_ui::controls {

// At least one line is kept, because shownLines recognises the last line by maximumLines_ - 1 and
// would never meet it with 0.
LineLimitedLabel::LineLimitedLabel(QString text, int maximumLines, theme::FontSpec font,
                                   const theme::DynamicColor& color, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), maximumLines_(std::max(1, maximumLines)), color_(color) {
    setFont(font.font());
    setAccessibleName(text_);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Makes layouts ask heightForWidth instead of relying on the size hint alone.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void LineLimitedLabel::setText(QString text) {
    if (text == text_) return;
    text_ = std::move(text);
    setAccessibleName(text_);
    scaledWidth_ = -1;
    updateGeometry();
    update();
}

void LineLimitedLabel::fillEveryLine() {
    // Far more words than any line holds: the text is cut on its last line.
    setText(QStringLiteral("Korvix ").repeated(200 * maximumLines_).trimmed());
}

void LineLimitedLabel::setMinimumScale(double scale) {
    minimumScale_ = std::clamp(scale, 0.1, 1.0);
    scaledWidth_ = -1;
    updateGeometry();
    update();
}

void LineLimitedLabel::changeEvent(QEvent* event) {
    // The remembered scale is keyed by width alone, so at an unchanged width the old font's scale
    // would be returned.
    if (event->type() == QEvent::FontChange) scaledWidth_ = -1;
    QWidget::changeEvent(event);
}

QFont LineLimitedLabel::fontAt(double scale) const {
    QFont scaled = font();
    if (scale >= 1) return scaled;
    // A font sized in pixels reports a point size of -1. At scale 0.8, 13 points become 10.4,
    // while 13 pixels are rounded to 10.
    if (scaled.pointSizeF() > 0)
        scaled.setPointSizeF(scaled.pointSizeF() * scale);
    else
        scaled.setPixelSize(std::max(1, int(std::lround(scaled.pixelSize() * scale))));
    return scaled;
}

int LineLimitedLabel::linesNeeded(const QFont& font, int width) const {
    QTextLayout layout(text_, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text_);
    int count = 0;
    bool brokeAWord = false;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++count;
        // A word too long for the line is broken anywhere: that text does not fit either.
        const int end = line.textStart() + line.textLength();
        if (end < text_.size()) {
            breaks.setPosition(end);
            brokeAWord = brokeAWord || !breaks.isAtBoundary();
        }
    }
    layout.endLayout();
    // A broken word counts as not fitting, whatever the line count: with a maximum of 2, a long
    // word split over two lines returns 3, so scaleAt goes on to a smaller font.
    return brokeAWord ? std::max(count, maximumLines_ + 1) : count;
}

double LineLimitedLabel::scaleAt(int width) const {
    if (minimumScale_ >= 1 || text_.isEmpty() || width <= 0) return 1;
    if (width == scaledWidth_) return scale_;
    scaledWidth_ = width;
    if (linesNeeded(font(), width) <= maximumLines_) return scale_ = 1;
    // Too long even at the smallest scale: that scale is used, and shownLines cuts the text.
    if (linesNeeded(fontAt(minimumScale_), width) > maximumLines_) return scale_ = minimumScale_;
    // The text fits at `fits` and not at `cut`: halve the gap to a hundredth.
    double fits = minimumScale_, cut = 1;
    // From a minimum of 0.8 the gap of 0.2 takes five halvings to reach 0.00625.
    while (cut - fits > 0.01) {
        const double mid = (fits + cut) / 2;
        (linesNeeded(fontAt(mid), width) <= maximumLines_ ? fits : cut) = mid;
    }
    // This end of the gap has been tested, so the text does fit at the scale returned.
    return scale_ = fits;
}

QStringList LineLimitedLabel::shownLines(int width) const {
    QStringList lines;
    if (text_.isEmpty() || width <= 0) return lines;
    const QFont font = shownFont(width);
    QTextLayout layout(text_, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        // With a maximum of 3, two wrapped lines are stored when the third begins; that one takes
        // all the remaining text, and the loop ends.
        if (lines.size() == maximumLines_ - 1) {
            // The last line takes the rest, elided.
            const QString rest = text_.mid(line.textStart()).simplified();
            lines << QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << text_.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

int LineLimitedLabel::heightForWidth(int width) const {
    const QFontMetricsF metrics(shownFont(width));
    // An empty text has no lines but still keeps the height of one.
    const auto count = std::max<qsizetype>(1, shownLines(width).size());
    return int(std::ceil(count * metrics.lineSpacing()));
}

QSize LineLimitedLabel::sizeHint() const {
    const QFontMetricsF metrics(font());
    const int natural = int(std::ceil(metrics.horizontalAdvance(text_)));
    // A short text asks for its width on one line; one 1000 wide asks for 480 and the height it
    // wraps to there.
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
    const QFont font = shownFont(width());
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    double y = 0;
    const Qt::Alignment alignment =
        (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
    for (const QString& line : shownLines(width())) {
        // Each string is already one finished line, so the painter must not wrap it again. The
        // step between lines is the line spacing that heightForWidth multiplies.
        painter.drawText(QRectF(0, y, width(), metrics.lineSpacing()), int(alignment) | Qt::TextSingleLine, line);
        y += metrics.lineSpacing();
    }
}

}  // namespace korvix_ui::controls
