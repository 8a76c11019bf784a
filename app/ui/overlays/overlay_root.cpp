/*
 * Stacks an overlay in three layers: the root paints a tinted surface, the content fills it
 * through the layout, and the rim is a sibling kept on top. The radius decides at construction
 * whether surface and rim exist, so rim_ stays null for a square overlay and each use checks it.
 * Colours are resolved at paint time, which is why a change of the system look needs only a
 * repaint.
 */
#include "app/ui/overlays/overlay_root.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ui/controls/localized.h"
#include "app/ui/motion/motion.h"
#include "app/ui/theme/system_look.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::overlays {

namespace {

using theme::Theme;

// Scales the alpha the colour already has instead of replacing it: a colour at 0.5 with opacity
// 0.3 ends at 0.15.
QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

}  // namespace

// Drawn over the content and never in the pointer's way.
class OverlayRoot::Rim final : public QWidget {
public:
    Rim(double radius, QWidget* parent) : QWidget(parent), radius_(radius) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto appearance = theme::Appearance::current();
        // A pen 1 point wide is centred on its path, so the path is drawn in by half a point to
        // keep the whole line inside the widget. The radius shrinks with it, 22 to 21.5, and the
        // corners stay concentric with the surface's.
        const QRectF inner = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double r = std::max(0.0, radius_ - 0.5);
        const QColor line = appearance.increasedContrast ? Theme::lineStrong().resolve(appearance)
                                                         : withOpacity(Theme::sage().resolve(appearance), 0.3);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(line, 1));
        painter.drawRoundedRect(inner, r, r);
        // The highlight shows along the upper part of the rim only.
        QLinearGradient fade(QPointF(inner.center().x(), inner.top()),
                             QPointF(inner.center().x(), inner.top() + inner.height() * 0.4));
        QColor top = Theme::highlight().resolve(appearance);
        fade.setColorAt(0, top);
        // Fades to the same colour at zero alpha, so only the strength changes along the way. On a
        // root 100 points high the fade runs from 0.5 to 40.1, and below that the pen stays
        // transparent.
        top.setAlpha(0);
        fade.setColorAt(1, top);
        painter.setPen(QPen(QBrush(fade), 1));
        painter.drawRoundedRect(inner, r, r);
    }

private:
    double radius_;
};

OverlayRoot::OverlayRoot(double radius, bool reducedMotion, QWidget* parent) : QWidget(parent), radius_(radius) {
    setLocale(controls::applicationLocale());
    motion::setMotionRoot(this, reducedMotion);
    setAttribute(Qt::WA_NoSystemBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (radius_ > 0) rim_ = new Rim(radius_, this);
    connect(&theme::SystemLookCenter::instance(), &theme::SystemLookCenter::changed, this, [this] {
        update();
        if (rim_ != nullptr) rim_->update();
    });
}

void OverlayRoot::setContent(QWidget* content) {
    if (content_ != nullptr || content == nullptr) return;
    content_ = content;
    layout()->addWidget(content);
    // The content became a child after the rim and would otherwise be stacked over it.
    if (rim_ != nullptr) rim_->raise();
}

void OverlayRoot::setReducedMotion(bool reduced) { motion::setMotionRoot(this, reduced); }

void OverlayRoot::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The rim is not in the layout, so it has to be given the root's new size by hand.
    if (rim_ != nullptr) {
        rim_->setGeometry(rect());
        rim_->raise();
    }
}

void OverlayRoot::paintEvent(QPaintEvent*) {
    if (radius_ <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto appearance = theme::Appearance::current();
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius_, radius_);
    // The order matters: the canvas goes down first and the faint sage tints it. Both are
    // translucent, so what lies under the root still shows through.
    painter.fillPath(shape, withOpacity(Theme::canvas().resolve(appearance), 0.55));
    painter.fillPath(shape, withOpacity(Theme::sage().resolve(appearance), 0.08));
}

}  // namespace korvix_ui::overlays
