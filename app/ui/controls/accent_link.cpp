/*
 * Paints a title as a link on top of QAbstractButton, which supplies clicking and keyboard
 * activation. linkFont() is shared by measuring and painting, so the space reserved fits the text
 * drawn. Hover events switch the underline and request a repaint, while a font change asks the
 * layout to measure again.
 */
#include "app/ui/controls/accent_link.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "app/ui/theme/theme.h"

namespace korvix_ui::controls {

AccentLink::AccentLink(QString title, std::optional<std::string> identifier, std::function<void()> action,
                       QWidget* parent)
    : QAbstractButton(parent), title_(std::move(title)) {
    setObjectName(identifier ? QString::fromStdString(*identifier) : QString());
    setAccessibleName(title_);
    // A button read as a link.
    setProperty("korvix.role", QStringLiteral("link"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // An empty action is left unconnected, since calling an empty std::function throws.
    if (action) connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

QFont AccentLink::linkFont() const {
    // The surrounding size, at medium weight.
    QFont f = font();
    f.setWeight(QFont::Medium);
    // The underline does not alter the text's advance, so hovering needs a repaint but no new
    // layout.
    f.setUnderline(hovering_);
    return f;
}

QSize AccentLink::sizeHint() const {
    const QFontMetricsF metrics(linkFont());
    // Rounds up so that fractional widths are not cut, then adds 2: an advance of 71.3 gives 74.
    return {int(std::ceil(metrics.horizontalAdvance(title_))) + 2, int(std::ceil(metrics.height()))};
}

void AccentLink::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const theme::Appearance appearance = theme::Appearance::current();
    // The opacity applies to everything painted afterwards.
    if (!isEnabled()) painter.setOpacity(0.45);
    painter.setFont(linkFont());
    painter.setPen(theme::Theme::link().resolve(appearance));
    painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, title_);
    if (hasFocus()) {
        QColor ring = theme::Theme::link().resolve(appearance);
        ring.setAlphaF(0.45f);
        painter.setPen(QPen(ring, 1.5));
        // The inset is half the 1.5 pen width, which keeps the ring's stroke inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 3, 3);
    }
}

void AccentLink::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void AccentLink::leaveEvent(QEvent* event) {
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void AccentLink::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    // The size hint depends on the font, and the fixed size policy makes that hint the actual
    // size.
    if (event->type() == QEvent::FontChange) updateGeometry();
}

}  // namespace korvix_ui::controls
