/*
 * Draws key labels as small rounded keys and sets them in a row. A Keycap measures its label for
 * the layout and paints itself from the theme's colours; a KeycapRow makes one per label, in the
 * order given, and carries the accessible name for them all.
 */
#include "app/ui/theme/keycap.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "app/core/keys/key_chord.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::theme {

namespace {
constexpr double keycapRadius = 5;
constexpr int keycapInset = 5;
constexpr int keycapMinimum = 20;
}  // namespace

Keycap::Keycap(QString label, QWidget* parent) : QWidget(parent), label_(std::move(label)) {
    setFont(Typeface::key().font());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(label_);
}

QSize Keycap::sizeHint() const {
    QFontMetricsF metrics(font());
    // The label at its ideal size, in a frame of at least 20 × 20, inset 5 on each side.
    int width = std::max(keycapMinimum, int(std::ceil(metrics.horizontalAdvance(label_)))) + 2 * keycapInset;
    // A narrow "H" comes out 20 + 2 × 5 = 30 wide. The height gets no inset, so its floor stays
    // 20.
    int height = std::max(keycapMinimum, int(std::ceil(metrics.height())));
    return {width, height};
}

void Keycap::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Looked up at each paint, so after a change of look a plain update() is enough to recolour
    // the key.
    Appearance appearance = Appearance::current();
    QRectF area = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(area, keycapRadius, keycapRadius);
    painter.fillPath(shape, Theme::sunken().resolve(appearance));
    painter.setPen(QPen(Theme::line().resolve(appearance), 1));
    // Pulled in by half the pen's width, so the stroke lies wholly inside the widget instead of
    // losing its outer half at the edge. The radius shrinks along with it, from 5 to 4.5.
    painter.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), keycapRadius - 0.5, keycapRadius - 0.5);
    painter.setPen(Theme::inkBody().resolve(appearance));
    painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, label_);
}

KeycapRow::KeycapRow(std::vector<std::string> keycaps, QWidget* parent)
    : QWidget(parent), keycaps_(std::move(keycaps)) {
    // Keys read left to right in every language.
    setLayoutDirection(Qt::LeftToRight);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    // Read from the member: the constructor's parameter has been moved from by now.
    for (const std::string& label : keycaps_) {
        auto* cap = new Keycap(QString::fromStdString(label), this);
        // One element for assistive technologies: its keys are not read apart.
        cap->setAccessibleName(QString());
        layout->addWidget(cap, 0, Qt::AlignVCenter);
    }
    setAccessibleName(QString::fromStdString(korvix_app::keys::KeyChord::spokenName(keycaps_)));
}

}  // namespace korvix_ui::theme
