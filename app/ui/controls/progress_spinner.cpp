/*
 * Paints a faint full ring and a short arc over it, centred in the widget, in the colours of the
 * current appearance.
 */
#include "app/ui/controls/progress_spinner.h"

#include <QPainter>

#include "app/ui/theme/theme.h"

namespace korvix_ui::controls {

using theme::Appearance;
using theme::Theme;

ProgressSpinner::ProgressSpinner(int side, QWidget* parent) : QWidget(parent), side_(side) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ProgressSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = Appearance::current();
    // The ring is one pen width smaller than the side, so its stroke stays inside: a side of 16
    // gives a pen of 2 and a ring of 14.
    const double pen = std::max(1.5, side_ / 8.0);
    QRectF ring(0, 0, side_ - pen, side_ - pen);
    ring.moveCenter(QRectF(rect()).center());
    painter.setPen(QPen(Theme::inkFaint().resolve(appearance), pen));
    painter.drawEllipse(ring);
    painter.setPen(QPen(Theme::inkMuted().resolve(appearance), pen, Qt::SolidLine, Qt::RoundCap));
    // Angles are in sixteenths of a degree: the arc starts at twelve o'clock and runs 110 degrees
    // clockwise.
    painter.drawArc(ring, 90 * 16, -110 * 16);
}

}  // namespace korvix_ui::controls
