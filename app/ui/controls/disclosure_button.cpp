/*
 * Paints a checkable chevron and title, with the checked state of QAbstractButton standing for
 * open. Clicking and toggling come from the base class; this code supplies the size and the
 * drawing, both built on the same chevron size and gap. In right-to-left layouts the whole
 * arrangement is mirrored.
 */
#include "app/ui/controls/disclosure_button.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "app/ui/glyphs/glyph_painter.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::controls {

namespace {
constexpr int chevron = 10;
constexpr int gap = 6;
}  // namespace

DisclosureButton::DisclosureButton(const QString& title, QWidget* parent) : QAbstractButton(parent), title_(title) {
    setCheckable(true);
    setAccessibleName(title_);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Chevron, gap and title rounded up, plus two points: a title 50.2 wide gives 66.2, then 67, then
// 69.
QSize DisclosureButton::sizeHint() const {
    const QFontMetricsF metrics(font());
    return {int(std::ceil(chevron + gap + metrics.horizontalAdvance(title_))) + 2, int(std::ceil(metrics.height())) + 4};
}

void DisclosureButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const theme::Appearance appearance = theme::Appearance::current();
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const double y = (height() - chevron) / 2.0;
    const QRectF mark(rightToLeft ? width() - chevron : 0, y, chevron, chevron);
    // Closed it points along the reading direction; open, down.
    if (!isChecked() && rightToLeft) {
        // Flips the symbol about its own centre so it points left without moving. The state is
        // saved because the title drawn afterwards must not be mirrored; the restore below tests
        // the same condition.
        painter.save();
        painter.translate(mark.center());
        painter.scale(-1, 1);
        painter.translate(-mark.center());
    }
    glyphs::paintSymbol(painter, isChecked() ? "chevron.down" : "chevron.right", mark,
                        theme::Theme::inkMuted().resolve(appearance));
    if (!isChecked() && rightToLeft) painter.restore();
    painter.setPen(theme::Theme::ink().resolve(appearance));
    // The title gets the width left after chevron and gap: in a button 100 wide it spans 16 to
    // 100, or 0 to 84 from right to left.
    const QRectF text = rightToLeft ? QRectF(0, 0, width() - chevron - gap, height())
                                    : QRectF(chevron + gap, 0, width() - chevron - gap, height());
    painter.drawText(text, int(rightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine,
                     title_);
    if (hasFocus()) {
        QColor ring = theme::Theme::brand().resolve(appearance);
        ring.setAlphaF(0.45f);
        painter.setPen(QPen(ring, 1.5));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 3, 3);
    }
}

}  // namespace korvix_ui::controls
