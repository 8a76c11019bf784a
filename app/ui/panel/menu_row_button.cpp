/*
 * Draws the ground of a row and passes on the pointer's comings and goings. Each paint works out
 * the look afresh from the lit flag, the button's down state and its enabled state, lays down the
 * fill if one is due, then hands the same painter to the subclass's paintContent.
 */
#include "app/ui/panel/menu_row_button.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/ui/theme/theme.h"

namespace korvix_ui::panel {

using theme::Appearance;
using theme::Theme;

MenuRowButton::Look MenuRowButton::look(bool lit, bool pressed, bool enabled) {
    Look look;
    // Disabled wins over both: a lit but disabled row gets no fill and is drawn at 0.45.
    look.filled = (lit || pressed) && enabled;
    look.fillOpacity = pressed ? 0.85 : 1;
    look.opacity = enabled ? 1 : 0.45;
    return look;
}

MenuRowButton::MenuRowButton(QWidget* parent) : QAbstractButton(parent) {
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);  // the panel's highlight is the keyboard's
}

void MenuRowButton::setLit(bool lit) {
    if (lit_ == lit) return;
    lit_ = lit;
    update();
}

void MenuRowButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look current = look();
    painter.setOpacity(current.opacity);
    if (current.filled) {
        QColor fill = Theme::brand().resolve(Appearance::current());
        // Multiplied, so an alpha the brand colour already carries is kept.
        fill.setAlphaF(fill.alphaF() * current.fillOpacity);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        painter.fillPath(shape, fill);
    }
    // The painter still holds the row's opacity here, so the content fades with it.
    paintContent(painter, rect().adjusted(horizontalPadding, 0, -horizontalPadding, 0), current.filled);
}

void MenuRowButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    if (onHover) onHover(true);
}

void MenuRowButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    if (onHover) onHover(false);
}

}  // namespace korvix_ui::panel
