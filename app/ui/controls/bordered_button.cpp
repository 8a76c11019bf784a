#include "app/ui/controls/bordered_button.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "app/ui/glyphs/glyph_painter.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::controls {

namespace {

using theme::Appearance;
using theme::Theme;

constexpr int smallHeight = 22;
constexpr int regularHeight = 28;
constexpr int padding = 12;
// The chevron of a button with a menu: its size, and the room it takes
// beside the title (itself and the gap before it).
constexpr double chevronSize = 8;
constexpr int chevronRoom = 14;
constexpr double radius = 5;
// The border is drawn half a point inside the edge.
constexpr double inset = 0.5;

}  // namespace

BorderedButton::BorderedButton(const QString& title, QWidget* parent, Size size)
    : QPushButton(parent), title_(title), size_(size) {
    setAutoDefault(false);
    setFont((size == Size::small ? theme::Typeface::callout() : theme::Typeface::body()).font());
    setAccessibleName(title_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void BorderedButton::setTitle(const QString& title) {
    title_ = title;
    setAccessibleName(title_);
    updateGeometry();
    update();
}

void BorderedButton::setTitlesToFit(QStringList titles) {
    titlesToFit_ = std::move(titles);
    updateGeometry();
}

// Wide enough that the title room of `titleRect` holds the widest title whole.
QSize BorderedButton::sizeHint() const {
    const QFontMetricsF metrics(font());
    double widest = metrics.horizontalAdvance(title_);
    for (const QString& title : titlesToFit_) widest = std::max(widest, metrics.horizontalAdvance(title));
    const int width = int(std::ceil(widest + 2 * inset + 2 * padding + (menu() ? chevronRoom : 0)));
    return {std::max(width, size_ == Size::small ? 0 : 72), size_ == Size::small ? smallHeight : regularHeight};
}

void BorderedButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = Appearance::current();
    if (!isEnabled()) painter.setOpacity(0.45);
    const QRectF area = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath shape;
    shape.addRoundedRect(area, radius, radius);
    painter.fillPath(shape, Theme::elevated().resolve(appearance));
    if (isDown()) painter.fillPath(shape, Theme::selection().resolve(appearance));
    painter.strokePath(shape, QPen(theme::Elevation::borderColor(appearance.increasedContrast).resolve(appearance), 1));
    if (hasFocus()) {
        QColor ring = Theme::brand().resolve(appearance);
        ring.setAlphaF(0.5f);
        painter.strokePath(shape, QPen(ring, 2));
    }
    painter.setPen(Theme::ink().resolve(appearance));
    painter.setFont(font());
    // A menu's title starts at the leading edge, its chevron at the trailing one.
    const Qt::Alignment along = !menu() ? Qt::AlignHCenter : isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft;
    painter.drawText(titleRect(), int(along | Qt::AlignVCenter) | Qt::TextSingleLine, shownTitle());
    if (menu())
        glyphs::paintSymbol(painter, "chevron.down", chevronRect(), Theme::inkMuted().resolve(appearance));
}

QString BorderedButton::shownTitle() const {
    return QFontMetricsF(font()).elidedText(title_, Qt::ElideRight, titleRect().width());
}

QRectF BorderedButton::chevronRect() const {
    if (!menu()) return {};
    const QRectF area = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    const double x = isRightToLeft() ? area.left() + padding - 2 : area.right() - padding - 6;
    return {x, area.center().y() - chevronSize / 2, chevronSize, chevronSize};
}

// Inside the button's padding and clear of the chevron, however narrow the
// button is made: a title too long for it is cut with an ellipsis.
QRectF BorderedButton::titleRect() const {
    const QRectF area = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    if (!menu()) return area;
    const double room = std::max(0.0, area.width() - 2 * padding - chevronRoom);
    const double left = isRightToLeft() ? area.right() - padding - room : area.left() + padding;
    return {left, area.top(), room, area.height()};
}

}  // namespace korvix_ui::controls
