#include "app/ui/controls/themed_label.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace korvix_ui::controls {

ThemedLabel::ThemedLabel(const QString& text, theme::FontSpec font, const theme::DynamicColor& color,
                         QWidget* parent)
    : QLabel(parent), color_(color) {
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    // Its own colour, also inside a button (whose children would otherwise take the button's text role).
    setForegroundRole(QPalette::WindowText);
    setText(text);
    setFont(font.font());
    applyColor();
}

void ThemedLabel::setColor(const theme::DynamicColor& color) {
    color_ = color;
    applyColor();
}

void ThemedLabel::wrapOnlyWhenNarrow() {
    naturalWidth_ = true;
    setWordWrap(true);
    updateGeometry();
}

QSize ThemedLabel::sizeHint() const {
    if (!naturalWidth_) return QLabel::sizeHint();
    const QMargins m = contentsMargins();
    const int width = fontMetrics().horizontalAdvance(text()) + 1 + m.left() + m.right();
    return {width, heightForWidth(width)};
}

QSize ThemedLabel::minimumSizeHint() const {
    if (!naturalWidth_) return QLabel::minimumSizeHint();
    const int width = std::min(sizeHint().width(), fontMetrics().averageCharWidth() * 12);
    return {width, heightForWidth(width)};
}

void ThemedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange) applyColor();
}

void ThemedLabel::paintEvent(QPaintEvent* event) {
    const Qt::LayoutDirection script = text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    if (script == layoutDirection() || text().isEmpty() || !pixmap().isNull()) {
        QLabel::paintEvent(event);
        return;
    }
    // Placed by the window's direction, written in the text's own: an English
    // title keeps its ellipsis at its end in a right-to-left window.
    const Qt::Alignment along = QStyle::visualAlignment(layoutDirection(), alignment());
    QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    if (indent() > 0) {
        if (along & Qt::AlignLeft) room.setLeft(room.left() + indent());
        if (along & Qt::AlignRight) room.setRight(room.right() - indent());
    }
    int flags = int(along) | (script == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
    if (wordWrap()) flags |= Qt::TextWordWrap;
    QPainter painter(this);
    drawFrame(&painter);
    QStyleOption option;
    option.initFrom(this);
    style()->drawItemText(&painter, room, flags, option.palette, isEnabled(), text(), foregroundRole());
}

void ThemedLabel::applyColor() {
    const QColor wanted = color_.resolve(theme::Appearance::current());
    // Setting the palette sends a palette change of its own: only a new colour is set.
    if (palette().color(QPalette::WindowText) == wanted && palette().color(QPalette::Text) == wanted) return;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, wanted);
    p.setColor(QPalette::Text, wanted);
    setPalette(p);
}

}  // namespace korvix_ui::controls
