/*
 * Shows a status banner and keeps its icon, text, action and tint in step with the stored
 * `banner_`. The constructor builds the widgets once, and fill() updates them both then and
 * whenever setBanner() replaces the content. Announcements go through announceIfNew(), reached
 * from showing the widget or from a new banner while visible. enter() and leave() drive one shared
 * tween whose steps call place(), which records the offset so that an exit can start from wherever
 * the content is.
 */
#include "app/ui/controls/banner_view.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <cmath>

#include "app/core/localization/localizer.h"
#include "app/ui/controls/bordered_button.h"
#include "app/ui/controls/line_limited_label.h"
#include "app/ui/controls/symbol_view.h"
#include "app/ui/motion/motion.h"
#include "app/ui/motion/widget_opacity.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::controls {

namespace {

using korvix_app::controls::BannerContent;
using korvix_app::engine_link::StatusBanner;
using korvix_app::localization::L;
using theme::Appearance;
using theme::Theme;

constexpr double surfaceRadius = 12;

// Returns the unresolved colour token, so that painting and tintColor() can resolve it for the
// appearance in force at that moment.
const theme::DynamicColor& tintToken(StatusBanner::Severity severity) {
    switch (BannerContent::tint(severity)) {
        case BannerContent::Tint::brand: return Theme::brand();
        case BannerContent::Tint::caution: return Theme::caution();
        case BannerContent::Tint::red: return Theme::red();
    }
    // Reached if the tint matches none of the cases; it also gives every path a return value.
    return Theme::brand();
}

}  // namespace

QColor BannerView::tintColor(StatusBanner::Severity severity) {
    return tintToken(severity).resolve(Appearance::current());
}

BannerView::BannerView(StatusBanner banner, std::function<void()> perform, std::function<void()> dismiss,
                       Announce announce, QWidget* parent)
    : QWidget(parent), banner_(std::move(banner)), perform_(std::move(perform)), dismiss_(std::move(dismiss)),
      announce_(std::move(announce)) {
    setObjectName(QStringLiteral("banner"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    const theme::FontSpec callout = theme::Typeface::callout();
    // The icon's centre sits 4 points above the message's first baseline.
    const QFontMetricsF metrics(callout.font());
    icon_ = new SymbolView(std::string(BannerContent::symbol(banner_.severity)), tintToken(banner_.severity), 16,
                           QSize(16, 16), this);
    auto* iconBox = new QVBoxLayout;
    // The 16-point icon has its centre 8 below its top, hence the second subtraction. An ascent of
    // 15 gives a top margin of 3; a small font is held at 0.
    iconBox->setContentsMargins(0, std::max(0, int(std::lround(metrics.ascent() - 4 - 8))), 0, 0);
    iconBox->addWidget(icon_);
    iconBox->addStretch(1);
    row->addLayout(iconBox);
    message_ = new LineLimitedLabel(QString::fromStdString(banner_.message), 3, callout, Theme::ink(), this);
    message_->setObjectName(QStringLiteral("banner.message"));
    row->addWidget(message_, 1);
    action_ = new BorderedButton(QString(), this, BorderedButton::Size::small);
    action_->setObjectName(QStringLiteral("banner.action"));
    // The callback is read at the time of the click, so setActions() can replace it without
    // reconnecting. An empty one makes the click do nothing.
    connect(action_, &QPushButton::clicked, this, [this] {
        if (perform_) perform_();
    });
    row->addWidget(action_, 0, Qt::AlignTop);
    const QString dismissLabel = QString::fromStdString(L("Dismiss"));
    auto* dismissButton = new SymbolButton("xmark", Theme::inkMuted(), 10, QSize(14, 14), dismissLabel, this);
    dismissButton->setObjectName(QStringLiteral("banner.dismiss"));
    connect(dismissButton, &QAbstractButton::clicked, this, [this] {
        if (dismiss_) dismiss_();
    });
    dismissButton_ = dismissButton;
    auto* dismissBox = new QVBoxLayout;
    // Same alignment as the icon, but half of the 14-point button is 7: an ascent of 15 gives a
    // margin of 4.
    dismissBox->setContentsMargins(0, std::max(0, int(std::lround(metrics.ascent() - 4 - 7))), 0, 0);
    dismissBox->addWidget(dismissButton);
    dismissBox->addStretch(1);
    row->addLayout(dismissBox);
    // Gives the action button its title and visibility. Nothing is announced during construction;
    // that waits for the show event.
    fill();
}

void BannerView::place(double offset, double opacity) {
    offset_ = offset;
    // The content moves inside the banner's own frame, which keeps its height.
    const int shift = int(std::lround(offset));
    // What is added to the top is taken from the bottom, so the sum stays 24. An offset of -6
    // gives margins of 6 and 18.
    layout()->setContentsMargins(16, 12 + shift, 16, 12 - shift);
    motion::setWidgetOpacity(this, opacity);
}

void BannerView::enter(bool reduced) {
    const double from = motion::enterOffset(reduced, motion::Edge::top);
    // Puts the banner at its starting offset, fully transparent, before the tween begins.
    place(from, 0);
    // Offset and opacity share one progress value: from -6, half way means an offset of -3 at
    // opacity 0.5. At 1 the content is in place and opaque.
    transition_.start(motion::fadeAnimation(), [this, from](double p) { place(from * (1 - p), p); });
}

void BannerView::leave(bool reduced, std::function<void()> done) {
    const double to = motion::enterOffset(reduced, motion::Edge::top);
    // Taken before the tween starts because place() overwrites `offset_` at each step. An exit
    // that begins at -3 and heads for -6 passes -4.5 half way, so the content does not jump to its
    // resting place first.
    const double fromOffset = offset_;
    transition_.start(
        motion::fadeAnimation(), [this, to, fromOffset](double p) { place(fromOffset + (to - fromOffset) * p, 1 - p); },
        std::move(done));
}

void BannerView::setBanner(StatusBanner banner) {
    banner_ = std::move(banner);
    fill();
    // A message set while hidden is left to showEvent(), so it is not spoken before the banner can
    // be seen.
    if (isVisible()) announceIfNew();
}

void BannerView::setActions(std::function<void()> perform, std::function<void()> dismiss) {
    perform_ = std::move(perform);
    dismiss_ = std::move(dismiss);
}

void BannerView::fill() {
    icon_->setSymbol(std::string(BannerContent::symbol(banner_.severity)), tintToken(banner_.severity));
    message_->setText(QString::fromStdString(banner_.message));
    const auto title = BannerContent::actionTitle(banner_.action);
    // Without an action the button is hidden rather than deleted, so actionButton() still returns
    // it and a later banner can bring it back.
    action_->setVisible(title.has_value());
    if (title) {
        action_->setTitle(QString::fromStdString(L(*title)));
    }
    // The tint is painted by this widget from the stored severity, so it needs its own repaint
    // besides the changes to its children.
    update();
}

void BannerView::announceIfNew() {
    // The tracker is asked first, so it is consulted about the message even when no announcer was
    // supplied.
    if (announcements_.shouldAnnounce(banner_.message) && announce_) announce_(banner_.message);
}

void BannerView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    announceIfNew();
}

// Tells the tracker that the banner went out of sight, the counterpart to the check made on
// showing.
void BannerView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    announcements_.hidden();
}

void BannerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = Appearance::current();
    // Inset by half the border's width, so the 1-wide stroke lies wholly inside the widget.
    const QRectF surface = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(surface, surfaceRadius, surfaceRadius);
    // The tint is the banner's only fill; its raised surface adds the border
    // (its shadow falls under a clear fill and is not seen).
    QColor tint = tintToken(banner_.severity).resolve(appearance);
    // The alpha is set on a local copy of the resolved colour; the icon keeps the full-strength
    // token.
    tint.setAlphaF(0.08f);
    painter.fillPath(shape, tint);
    painter.strokePath(shape, QPen(theme::Elevation::borderColor(appearance.increasedContrast).resolve(appearance), 1));
}

}  // namespace korvix_ui::controls
