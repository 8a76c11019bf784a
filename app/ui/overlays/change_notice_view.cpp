/*
 * Paints a change notice as a single element: a tinted ring with a glyph, then the title, then an
 * optional detail. The event decides text, glyph, tint and accessible name, while the landing
 * value only shifts and scales the finished picture. contentWidth() and paintEvent() add up the
 * same paddings and fonts, so a change to one has to be made in the other or text is cut too
 * early. Colours are resolved at each paint, so a change of system look needs no more than a
 * repaint.
 */
#include "app/ui/overlays/change_notice_view.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "app/core/notices/change_notice_look.h"
#include "app/ui/glyphs/glyph_kind.h"
#include "app/ui/glyphs/glyph_painter.h"
#include "app/ui/theme/system_look.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::overlays {

namespace {

namespace core = korvix_app;
using core::notices::ChangeNoticeLook;
using theme::Theme;
using theme::Typeface;

// The return after the switch covers a value outside the three cases, which gets the brand colour.
QColor tintColor(ChangeNoticeLook::Tint tint, const theme::Appearance& appearance) {
    switch (tint) {
        case ChangeNoticeLook::Tint::brand: return Theme::brand().resolve(appearance);
        case ChangeNoticeLook::Tint::caution: return Theme::caution().resolve(appearance);
        case ChangeNoticeLook::Tint::muted: return Theme::inkMuted().resolve(appearance);
    }
    return Theme::brand().resolve(appearance);
}

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

QString noticeText(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// Starts with a Resumed event so there is always something to measure and paint. Passing event_
// through setEvent() gives the view its accessible name from the start.
ChangeNoticeView::ChangeNoticeView(QWidget* parent)
    : QWidget(parent), event_{core::notices::ChangeHUDEvent::Resumed{}, std::nullopt} {
    setObjectName("overlay.change");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setEvent(event_);
    connect(&theme::SystemLookCenter::instance(), &theme::SystemLookCenter::changed, this, [this] { update(); });
}

// Does not resize the widget. The caller measures contentWidth() afterwards and sizes the panel,
// as the controller's present() does.
void ChangeNoticeView::setEvent(const core::notices::ChangeHUDEvent& event) {
    event_ = event;
    setAccessibleName(noticeText(ChangeNoticeLook::spoken(event_)));
    update();
}

// An unchanged value is ignored, which spares a repaint when a tween step moves nothing.
void ChangeNoticeView::setLanding(double landing) {
    if (landing == landing_) return;
    landing_ = landing;
    update();
}

// For a title 100 wide this gives 8 + 28 + 10 + 100 + 20 = 166, and a detail 60 wide adds 10 + 60
// for 236. Rounding up keeps a fraction of a point from shortening text that fits, and anything
// over 480 is cut to 480, leaving paintEvent() to elide.
double ChangeNoticeView::contentWidth() const {
    const QFontMetricsF titleMetrics(Typeface::hudPhrase().font());
    double width = leadingPadding + glyphSize + spacing + titleMetrics.horizontalAdvance(noticeText(event_.title())) +
                   trailingPadding;
    if (auto detail = event_.detail()) {
        const QFontMetricsF detailMetrics(Typeface::callout().font());
        width += spacing + detailMetrics.horizontalAdvance(noticeText(*detail));
    }
    return std::min(std::ceil(width), maxContentWidth);
}

void ChangeNoticeView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const auto appearance = theme::Appearance::current();

    // The content keeps its own width, centred in a panel that may be wider.
    const double w = std::min(contentWidth(), double(width()));
    const double h = ChangeNoticeLook::height;
    const QRectF content((width() - w) / 2, (height() - h) / 2, w, h);
    // At landing 0 the content is at 0.94 of its size and 8 points low. At 1.05, during the
    // spring's overshoot, it is at 1.003 and 0.4 points above its place.
    const double scale = 0.94 + 0.06 * landing_;
    // The two translations by the centre make the scaling work around the middle of the content
    // and not the widget's corner. The drop comes before the scale, so its 8 points are not shrunk
    // with the content.
    painter.translate(content.center());
    painter.translate(0, 8 * (1 - landing_));
    painter.scale(scale, scale);
    painter.translate(-content.center());

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // x runs from the leading edge; mirrored for a right-to-left language.
    auto place = [&](double x, double y, double width, double height) {
        // For the ring, x is 8 and the width 28: it spans left + 8 to left + 36, or right - 36 to
        // right - 8 when mirrored.
        return QRectF(rtl ? content.right() - x - width : content.left() + x, content.top() + y, width, height);
    };

    const QColor tint = tintColor(ChangeNoticeLook::tint(event_), appearance);
    const QRectF ring = place(leadingPadding, (h - glyphSize) / 2, glyphSize, glyphSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(tint, 0.16));
    painter.drawEllipse(ring);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withAlpha(tint, 0.3), 1));
    // Half the 1-point pen falls on each side of the outline, so the inset of 0.5 keeps the stroke
    // inside the filled circle.
    painter.drawEllipse(ring.adjusted(0.5, 0.5, -0.5, -0.5));
    const double glyph = 14;
    glyphs::paintGlyph(painter, glyphs::glyphFor(event_),
                       QRectF(ring.center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph)), tint);

    const QFont titleFont = Typeface::hudPhrase().font();
    const QFont detailFont = Typeface::callout().font();
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF detailMetrics(detailFont);
    const auto detail = event_.detail();
    const double textStart = leadingPadding + glyphSize + spacing;
    // At the full width of 480 the text starts at 46, leaving 480 - 46 - 20 = 414 for a title
    // alone, or 404 when a detail and its gap follow.
    double room = w - textStart - trailingPadding - (detail ? spacing : 0);
    // The title keeps its width before the detail does.
    const QString title = noticeText(event_.title());
    // The lower bound of 0 keeps a very narrow widget from giving the title a negative width.
    const double titleWidth = std::min(titleMetrics.horizontalAdvance(title), std::max(0.0, room));
    const Qt::Alignment align = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    painter.setFont(titleFont);
    painter.setPen(Theme::ink().resolve(appearance));
    painter.drawText(place(textStart, 0, titleWidth, h), align,
                     titleMetrics.elidedText(title, Qt::ElideMiddle, titleWidth));
    if (!detail) return;
    // The detail gets what the title leaves: 104 when 404 is free and the title takes 300. When
    // nothing of it fits, the elided text is empty and nothing is drawn.
    const double detailWidth = room - titleWidth;
    const QString shown = detailMetrics.elidedText(noticeText(*detail), Qt::ElideRight, detailWidth);
    if (shown.isEmpty()) return;
    painter.setFont(detailFont);
    painter.setPen(Theme::inkMuted().resolve(appearance));
    painter.drawText(place(textStart + titleWidth + spacing, 0, detailWidth, h), align, shown);
}

}  // namespace korvix_ui::overlays
