/*
 * Draws a clickable card with a picture above a title, and works out how much room both need. The
 * setters store state and ask for a repaint, and those that change the card's size needs also call
 * updateGeometry(). pictureRect() is the shared geometry: it places the pictogram or the preview,
 * and the title hangs from its bottom edge. With a preview the height depends on the width,
 * without one it is fixed. A click does not select the card; its owner does that through
 * setSelected().
 */
#include "app/ui/layout_picker/layout_mode_card.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "app/ui/layout_picker/layout_glyph.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::layout_picker {

using theme::Appearance;
using theme::Theme;

namespace {
constexpr double titleSpacing = 6;
constexpr double previewMinimumHeight = 56;
constexpr double previewMaximumHeight = 128;
}

LayoutModeCard::LayoutModeCard(korvix_app::settings::LayoutMode mode, QSize glyphSize, QWidget* parent)
    : QAbstractButton(parent), mode_(mode), glyphSize_(glyphSize) {
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Qt must not toggle the card on a click, since the selection mirrors a state kept elsewhere.
    setCheckable(false);
    setProperty("korvix.selected", false);
}

void LayoutModeCard::setTitle(const QString& title) {
    if (title_ == title) return;
    title_ = title;
    // The title's width goes into sizeHint(), so the layout has to ask again.
    updateGeometry();
    update();
}

void LayoutModeCard::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    // The selected trait, as VoiceOver reads it.
    setProperty("korvix.selected", selected);
    update();
}

void LayoutModeCard::setPreview(QWidget* preview) {
    // The card owns its preview and deletes the earlier one here. Null brings the pictogram and
    // the fixed height back.
    delete preview_;
    preview_ = preview;
    if (preview_) {
        preview_->setParent(this);
        preview_->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Placed at once, because a card that already has its final size may get no resize event.
        preview_->setGeometry(pictureRect(width()).toAlignedRect());
        preview_->show();
    }
    // A card with a preview grows with its width: its height follows heightForWidth.
    QSizePolicy policy(QSizePolicy::Expanding, preview_ ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    policy.setHeightForWidth(preview_ != nullptr);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

void LayoutModeCard::setCornerRadius(double radius) {
    cornerRadius_ = radius;
    update();
}

// The pictogram's place, or the preview's: a screen's proportions across the
// card's inside, within the preview's height limits.
QRectF LayoutModeCard::pictureRect(double width) const {
    if (!preview_)
        return QRectF((width - glyphSize_.width()) / 2, padding + 1, glyphSize_.width(), glyphSize_.height());
    const double inside = std::max(0.0, width - 2 * padding);
    // The height is 0.625 of the inside width, then clamped: a 160 wide card has 144 inside and a
    // picture 90 high, a 60 wide one would get 27.5 and is raised to 56, a 268 wide one would get
    // 157.5 and is held at 128.
    const double height = std::clamp(inside * 945.0 / 1512.0, previewMinimumHeight, previewMaximumHeight);
    return QRectF(padding, padding, inside, height);
}

int LayoutModeCard::heightForWidth(int width) const {
    const QFontMetrics metrics(titleFont());
    // Rounded up so that a fraction of a point never cuts into the title's line. The last term is
    // one less than the padding, as in sizeHint().
    return int(std::ceil(pictureRect(width).bottom() + titleSpacing + metrics.height() + padding - 1));
}

void LayoutModeCard::resizeEvent(QResizeEvent*) {
    if (preview_) preview_->setGeometry(pictureRect(width()).toAlignedRect());
}

QFont LayoutModeCard::titleFont() const {
    QFont font = theme::Typeface::callout().font();
    // Measuring and painting both take the font from here, so the heavier weight of a selected
    // title is counted in its width.
    font.setWeight(selected_ ? QFont::Medium : QFont::Normal);
    return font;
}

QSize LayoutModeCard::sizeHint() const {
    const QFontMetrics metrics(titleFont());
    if (preview_) {
        const int width = int(std::max<double>(160, metrics.horizontalAdvance(title_) + 2 * padding));
        return {width, heightForWidth(width)};
    }
    const int width = int(std::max<double>(glyphSize_.width(), metrics.horizontalAdvance(title_)) + 2 * padding);
    // Repeats pictureRect()'s top offset of padding + 1, so the two must change together. A 26
    // high glyph gives 48 plus the height of the text.
    const int height = int(padding + 1 + glyphSize_.height() + titleSpacing + metrics.height() + padding - 1);
    return {width, height};
}

QSize LayoutModeCard::minimumSizeHint() const {
    if (preview_) return {int(2 * padding + 40), heightForWidth(int(2 * padding + 40))};
    // The title is left out of the minimum width because paintEvent() can shrink and cut it.
    return {int(glyphSize_.width() + 2 * padding), sizeHint().height()};
}

void LayoutModeCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = Appearance::current();
    // Set before the first fill, so it dims the background, border, pictogram and title alike. A
    // preview is a child widget and paints itself.
    if (!isEnabled()) painter.setOpacity(0.45);
    const QRectF bounds = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(bounds, cornerRadius_, cornerRadius_);
    painter.fillPath(shape, hovering_ && !selected_ ? Theme::elevated().resolve(appearance)
                                                   : Theme::raised().resolve(appearance));
    // The border lies inside the card's edge.
    const double lineWidth = selected_ ? 2 : 1;
    const QColor line = selected_ ? Theme::brand().resolve(appearance)
                        : hovering_ ? Theme::lineStrong().resolve(appearance)
                                    : Theme::line().resolve(appearance);
    QPainterPath border;
    // The stroke is centred on its path, so the path moves in by half the line and its radius
    // shrinks by as much. With radius 9 and a line of 2, the path has radius 8 and the stroke's
    // outer edge still follows the card's corner.
    border.addRoundedRect(bounds.adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2),
                          cornerRadius_ - lineWidth / 2, cornerRadius_ - lineWidth / 2);
    painter.strokePath(border, QPen(line, lineWidth));

    const QRectF glyph = pictureRect(bounds.width());
    if (!preview_)
        LayoutGlyph::paint(painter, mode_, glyph,
                           selected_ ? Theme::brand().resolve(appearance) : Theme::sage().resolve(appearance));

    QFont font = titleFont();
    const double available = bounds.width() - 2 * padding;
    // Shrinks to 80 % before the title is cut.
    for (double scale = 1; scale >= 0.8 && QFontMetricsF(font).horizontalAdvance(title_) > available; scale -= 0.05)
        font.setPointSizeF(titleFont().pointSizeF() * (scale - 0.05));
    painter.setFont(font);
    painter.setPen(Theme::ink().resolve(appearance));
    const QFontMetricsF metrics(font);
    const QRectF text(padding, glyph.bottom() + titleSpacing, available, metrics.height());
    // elidedText() returns the title unchanged when it fits, so the dots appear only if the
    // smallest step is still too wide.
    painter.drawText(text, Qt::AlignHCenter | Qt::AlignTop, metrics.elidedText(title_, Qt::ElideRight, available));
}

void LayoutModeCard::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    hovering_ = true;
    update();
}

void LayoutModeCard::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    hovering_ = false;
    update();
}

}  // namespace korvix_ui::layout_picker
