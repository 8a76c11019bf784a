/*
 * Lays out and paints a row of capsules whose widths can glide to new values. The glide is held as
 * starting widths plus one progress; painting derives the current widths from these and the target
 * dots, and each tween frame only moves the progress and asks for a repaint.
 */
#include "app/ui/onboarding/dot_row.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "app/ui/motion/motion.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::onboarding {

DotRow::DotRow(double height, double spacing, QWidget* parent)
    : QWidget(parent), height_(height), spacing_(spacing) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void DotRow::setDots(std::vector<Dot> dots) {
    // Taken before the dots are replaced, so a change in mid-ease goes on from the widths now on
    // screen without a jump.
    std::vector<double> from = shownWidths();
    // Only new widths for the same dots ease; a new count shows at once.
    const bool eases = from.size() == dots.size() &&
                       !std::equal(from.begin(), from.end(), dots.begin(),
                                   [](double width, const Dot& dot) { return width == dot.width; });
    dots_ = std::move(dots);
    updateGeometry();
    // Also taken when only colours or opacities changed: these do not ease.
    if (!eases) {
        ease_.stop();
        progress_ = 1;
        from_.clear();
        update();
        return;
    }
    from_ = std::move(from);
    progress_ = 0;
    ease_.start(motion::animationFor(motion::AnimationKind::settle, motion::motionReduced(this)), [this](double p) {
        progress_ = p;
        update();
    });
}

std::vector<double> DotRow::shownWidths() const {
    std::vector<double> widths;
    for (std::size_t i = 0; i < dots_.size(); ++i) {
        const double to = dots_[i].width;
        // From 6 to 18 at progress 0.5 this gives 12. At progress 1 the target is returned
        // exactly, whatever the starting widths hold.
        widths.push_back(i < from_.size() && progress_ < 1 ? from_[i] + (to - from_[i]) * progress_ : to);
    }
    return widths;
}

QSize DotRow::sizeHint() const {
    double width = 0;
    // The widest the row can be mid-ease: the larger of where it comes from and where it goes.
    double target = 0, origin = 0;
    for (std::size_t i = 0; i < dots_.size(); ++i) {
        target += dots_[i].width;
        origin += i < from_.size() ? from_[i] : dots_[i].width;
    }
    // Widths 18, 6, 6 turning into 6, 18, 6 sum to 30 both ways; two gaps of 6 make 42. Reserving
    // the larger sum spares a new layout on each frame.
    width = std::max(target, origin) + spacing_ * double(dots_.empty() ? 0 : dots_.size() - 1);
    return {int(std::ceil(width)), int(std::ceil(height_))};
}

void DotRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto appearance = theme::Appearance::current();
    const auto widths = shownWidths();
    double total = spacing_ * double(widths.empty() ? 0 : widths.size() - 1);
    for (double w : widths) total += w;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    double x = (width() - total) / 2;
    const double y = (height() - height_) / 2;
    for (std::size_t k = 0; k < widths.size(); ++k) {
        // Right to left the order is mirrored by index: of three dots, dot 2 is drawn first, at
        // the left.
        const std::size_t i = rtl ? widths.size() - 1 - k : k;
        QColor color = dots_[i].color.resolve(appearance);
        // The dot's opacity scales the alpha its colour already has: 0.5 of 0.8 gives 0.4.
        color.setAlphaF(float(color.alphaF() * dots_[i].opacity));
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(x, y, widths[i], height_), height_ / 2, height_ / 2);
        painter.fillPath(capsule, color);
        x += widths[i] + spacing_;
    }
}

}  // namespace korvix_ui::onboarding
