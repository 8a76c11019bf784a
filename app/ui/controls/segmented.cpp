/*
 * Lays out a row of segment buttons and keeps the chosen one as an index, empty when there is
 * none. A click or an arrow key goes through choose, which passes a new index to the virtual
 * chosen; Segmented then sets its value, which comes back through showIndex, and calls its owner.
 * The row paints the track, the hairlines and the focus ring, while the segments above it paint
 * their own fill and title.
 */
#include "app/ui/controls/segmented.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "app/ui/theme/theme.h"

namespace korvix_ui::controls {

namespace {

using theme::Appearance;
using theme::Theme;

constexpr double trackRadius = 6;
constexpr int trackInset = 2;
constexpr int segmentHeight = 20;
constexpr int segmentPadding = 10;
// The title keeps this far from the segment's edges, inside its padding, even when cut.
constexpr double titleInset = 2;

}  // namespace

// No segment is chosen yet when this returns: the derived class calls showIndex once its options
// are in place. The segments are created only here, so the index captured by a click handler stays
// valid for the life of the control.
SegmentedBase::SegmentedBase(const std::vector<QString>& titles, bool fill, QWidget* parent)
    : QWidget(parent), fill_(fill) {
    setFocusPolicy(Qt::StrongFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(trackInset, trackInset, trackInset, trackInset);
    row->setSpacing(0);
    for (std::size_t i = 0; i < titles.size(); ++i) {
        auto* segment = new SegmentButton(titles[i], this);
        connect(segment, &QAbstractButton::clicked, this, [this, i] { choose(i); });
        row->addWidget(segment, fill ? 1 : 0);
        segments_.push_back(segment);
    }
    setSizePolicy(fill ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SegmentedBase::sizeHint() const {
    // The natural width: the widest title sets every segment's width.
    int widest = 0;
    for (const SegmentButton* segment : segments_) widest = std::max(widest, segment->sizeHint().width());
    const int count = int(segments_.size());
    // Three segments whose widest needs 60 give 3 * 60 + 2 * 2 = 184 across, and the height is 20
    // + 2 * 2 = 24.
    return {count * widest + 2 * trackInset, segmentHeight + 2 * trackInset};
}

// A filling control accepts any width, and its segments cut their titles when they get too little.
// Otherwise the natural width is also the least.
QSize SegmentedBase::minimumSizeHint() const { return fill_ ? QSize(0, sizeHint().height()) : sizeHint(); }

void SegmentedBase::showIndex(std::optional<std::size_t> index) {
    selected_ = index;
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        segments_[i]->setCheckable(true);
        // An empty index unchecks every segment. setChecked does not emit clicked, so showing a
        // selection never leads back to choose.
        segments_[i]->setChecked(index && *index == i);
    }
    update();
}

void SegmentedBase::choose(std::size_t index) {
    // A checkable button flips its own state before it emits clicked, so a click on the chosen
    // segment has just unchecked it. showIndex checks it again, and the owner is not called
    // because nothing changed.
    if (selected_ && *selected_ == index) {
        showIndex(index);  // a click on the chosen segment keeps it chosen
        return;
    }
    chosen(index);
}

void SegmentedBase::keyPressEvent(QKeyEvent* event) {
    // The row is mirrored in a right-to-left layout, so the left arrow then moves to a higher
    // index. Keys other than the two arrows go on to QWidget.
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    int step = 0;
    if (event->key() == Qt::Key_Left) step = rightToLeft ? 1 : -1;
    if (event->key() == Qt::Key_Right) step = rightToLeft ? -1 : 1;
    if (step == 0 || segments_.empty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int count = int(segments_.size());
    // With nothing chosen, the start lies just outside the row: a step forward from -1 lands on
    // the first segment, a step back from count lands on the last.
    const int from = selected_ ? int(*selected_) : (step > 0 ? -1 : count);
    // The choice stops at the ends instead of wrapping: with three segments, a step on from index
    // 2 gives 3, which is cut back to 2, and choose is not called.
    const int to = std::clamp(from + step, 0, count - 1);
    if (!selected_ || to != int(*selected_)) choose(std::size_t(to));
}

void SegmentedBase::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void SegmentedBase::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void SegmentedBase::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = Appearance::current();
    if (!isEnabled()) painter.setOpacity(0.45);
    // Inset by half a unit so that the outline, one unit wide, falls inside the widget instead of
    // being cut at its edge.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(track, trackRadius, trackRadius);
    painter.fillPath(shape, Theme::sunken().resolve(appearance));
    painter.strokePath(shape, QPen((appearance.increasedContrast ? Theme::ink() : Theme::line()).resolve(appearance), 1));
    // Hairlines between neighbours that are not chosen.
    painter.setPen(QPen(Theme::line().resolve(appearance), 1));
    for (std::size_t i = 1; i < segments_.size(); ++i) {
        // The line at i separates segments i - 1 and i. With index 1 chosen among four, the lines
        // at 1 and 2 are left out and the one at 3 is drawn.
        const bool besideChosen = selected_ && (*selected_ == i || *selected_ == i - 1);
        if (besideChosen) continue;
        const QRect r = segments_[i]->geometry();
        // In a right-to-left layout the previous segment lies to the right, so the shared edge is
        // this segment's right one. QRect::right() is the last column inside the rectangle, hence
        // the 1 added; bottom() works the same way, so the line ends 4 short of both edges.
        const double x = layoutDirection() == Qt::RightToLeft ? r.right() + 1 : r.left();
        painter.drawLine(QPointF(x, r.top() + 4), QPointF(x, r.bottom() - 3));
    }
    if (hasFocus()) {
        QColor ring = Theme::brand().resolve(appearance);
        ring.setAlphaF(0.5f);
        painter.strokePath(shape, QPen(ring, 2));
    }
}

SegmentButton::SegmentButton(const QString& title, QWidget* parent) : QAbstractButton(parent), title_(title) {
    setAccessibleName(title);
    // Focus belongs to the whole row, which handles the arrow keys and draws the ring.
    setFocusPolicy(Qt::NoFocus);
    setCheckable(true);
    setFont(theme::Typeface::callout().font());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Room for the title in the heavier face it takes when chosen, so choosing
// a segment never cuts it.
QSize SegmentButton::sizeHint() const {
    QFont chosen = font();
    chosen.setWeight(QFont::Medium);
    const double title = std::max(QFontMetricsF(font()).horizontalAdvance(title_),
                                  QFontMetricsF(chosen).horizontalAdvance(title_));
    // Rounded up so that a fraction is not lost: a title 41.2 wide gives 42 + 2 * 10 = 62.
    return {int(std::ceil(title)) + 2 * segmentPadding, segmentHeight};
}

QFont SegmentButton::titleFont() const {
    QFont f = font();
    if (isChecked()) f.setWeight(QFont::Medium);
    return f;
}

QRectF SegmentButton::area() const { return QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5); }

// Measures with titleFont, the same face paintEvent draws with, so the cut is right for chosen and
// unchosen segments alike. A segment 60 wide leaves 60 - 1 - 2 * 2 = 55 for the title.
QString SegmentButton::shownTitle() const {
    return QFontMetricsF(titleFont()).elidedText(title_, Qt::ElideRight, area().width() - 2 * titleInset);
}

void SegmentButton::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SegmentButton::leaveEvent(QEvent* event) {
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SegmentButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = Appearance::current();
    const QRectF area = this->area();
    if (isChecked()) {
        QPainterPath chosen;
        chosen.addRoundedRect(area, trackRadius - 1.5, trackRadius - 1.5);
        // The same shape half a unit lower serves as a shadow; it has to be painted before the
        // plate to lie under it.
        painter.fillPath(chosen.translated(0, 0.5), QColor::fromRgbF(0, 0, 0, appearance.isDark() ? 0.35f : 0.1f));
        // In the dark the raised colour is too close to the track: a light veil marks the choice instead.
        painter.fillPath(chosen, appearance.isDark() ? QColor::fromRgbF(1, 1, 1, 0.2f)
                                                     : Theme::elevated().resolve(appearance));
        painter.strokePath(chosen, QPen(Theme::line().resolve(appearance), 0.5));
    } else if (hovering_ || isDown()) {
        QPainterPath hover;
        hover.addRoundedRect(area, trackRadius - 1.5, trackRadius - 1.5);
        // A press takes precedence over hovering, and a chosen segment shows neither.
        painter.fillPath(hover, (isDown() ? Theme::selection() : Theme::hover()).resolve(appearance));
    }
    painter.setPen((isChecked() ? Theme::ink() : Theme::inkBody()).resolve(appearance));
    painter.setFont(titleFont());
    painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, shownTitle());
}

}  // namespace korvix_ui::controls
