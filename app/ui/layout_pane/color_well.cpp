/*
 * Paints the swatch and runs its colour panel. A click opens the panel, an accepted colour goes
 * through choose, and choose stores it with setColor before telling the owner.
 */
#include "app/ui/layout_pane/color_well.h"

#include <QColorDialog>
#include <QPainter>
#include <QPainterPath>

#include "app/ui/theme/theme.h"

namespace korvix_ui::layout_pane {

using theme::Appearance;
using theme::Theme;

ColorWell::ColorWell(QColor color, std::function<void(const QColor&)> onChoose, QWidget* parent)
    : QAbstractButton(parent), color_(std::move(color)), onChoose_(std::move(onChoose)) {
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] { openPanel(); });
}

void ColorWell::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
}

// The owner is called even when the colour equals the present one, since setColor's early return
// ends only setColor.
void ColorWell::choose(const QColor& chosen) {
    if (!chosen.isValid()) return;
    const QColor srgb = chosen.toRgb();  // Qt's RGB is sRGB
    if (!srgb.isValid()) return;
    // Rebuilding from three channels drops any alpha, so the stored choice is opaque.
    setColor(QColor::fromRgbF(srgb.redF(), srgb.greenF(), srgb.blueF()));
    if (onChoose_) onChoose_(color_);
}

void ColorWell::openPanel() {
    // The panel deletes itself on close, which clears the QPointer, so a later click builds a new
    // one.
    if (panel_) {
        panel_->raise();
        return;
    }
    panel_ = new QColorDialog(color_, window());
    panel_->setAttribute(Qt::WA_DeleteOnClose);
    panel_->setObjectName(QStringLiteral("colorPanel"));
    panel_->setWindowTitle(accessibleName());
    // This replaces the whole option set, which leaves the alpha channel option off.
    panel_->setOptions(QColorDialog::DontUseNativeDialog);
    connect(panel_, &QColorDialog::colorSelected, this, [this](const QColor& chosen) { choose(chosen); });
    panel_->open();
}

void ColorWell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance look = Appearance::current();
    if (!isEnabled()) painter.setOpacity(0.45);
    // Half a pixel in, the 1-pixel frame line fills whole pixels: 44 by 24 gives a 43 by 23
    // outline.
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath frame;
    frame.addRoundedRect(outer, 6, 6);
    painter.fillPath(frame, Theme::elevated().resolve(look));
    painter.strokePath(frame, QPen(Theme::lineStrong().resolve(look), 1));
    QPainterPath swatch;
    swatch.addRoundedRect(outer.adjusted(4, 4, -4, -4), 3, 3);
    painter.fillPath(swatch, color_);
    painter.strokePath(swatch, QPen(Theme::line().resolve(look), 0.5));
    if (hasFocus()) painter.strokePath(frame, QPen(Theme::brand().resolve(look), 2));
}

}  // namespace korvix_ui::layout_pane
