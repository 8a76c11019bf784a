/*
 * Shows an explanation on demand. A click reaches toggle(), which closes the open popover or
 * builds a new one from the button's text and diagram. The popover is a parentless popup that
 * deletes itself on closing, and its destroyed signal comes back to closed(), which resets the
 * button's state. Each side holds the other through a QPointer, so neither is left with a dangling
 * pointer.
 */
#include "app/ui/controls/info_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/core/localization/localizer.h"
#include "app/core/localization/safe_format.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/diagrams/info_diagram_view.h"
#include "app/ui/glyphs/glyph_painter.h"
#include "app/ui/theme/theme.h"
#include "app/ui/theme/tool_tip_text.h"

namespace korvix_ui::controls {

namespace {

using korvix_app::localization::L;
using theme::Appearance;
using theme::Theme;

constexpr int infoSide = 16;
constexpr double popoverRadius = 10;

}  // namespace

InfoButton::InfoButton(QString text, std::optional<korvix_app::diagrams::InfoDiagram> diagram,
                       std::optional<QString> subject, QWidget* parent)
    : QAbstractButton(parent), text_(std::move(text)), diagram_(diagram) {
    setCursor(Qt::PointingHandCursor);
    // The button is reached with Tab, while a click on it leaves the keyboard focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(theme::toolTipText(text_.toStdString()));
    setAccessibleName(accessibilityLabel(subject));
    setAccessibleDescription(text_);
    connect(this, &QAbstractButton::clicked, this, [this] { toggle(); });
}

InfoButton::~InfoButton() {
    // The popover has no parent that would delete it. Doing it in the destructor's body matters:
    // the destroyed signal still calls closed(), which writes members that must exist.
    if (popover_) delete popover_.data();
}

QString InfoButton::accessibilityLabel(const std::optional<QString>& subject) {
    if (subject)
        return QString::fromStdString(korvix_app::localization::formatText(L("About %@"), subject->toStdString()));
    return QString::fromStdString(L("More about this setting"));
}

QSize InfoButton::sizeHint() const { return {infoSide, infoSide}; }

void InfoButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The glyph keeps its 16 by 16 size, centred, even if the button is given more room.
    QRectF area(0, 0, infoSide, infoSide);
    area.moveCenter(QRectF(rect()).center());
    glyphs::paintSymbol(painter, "info.circle", area, Theme::inkMuted().resolve(Appearance::current()));
}

void InfoButton::toggle() {
    if (popover_) {
        // WA_DeleteOnClose frees the popover later, so popover_ and shown_ stay set until its
        // destroyed signal arrives.
        popover_->close();
        return;
    }
    auto* popover = new InfoPopover(text_, diagram_, this);
    popover_ = popover;
    shown_ = true;
    connect(popover, &QObject::destroyed, this, [this] { closed(); });
    // Placed before it is shown, so it does not first appear elsewhere.
    popover->placeBelowAnchor();
    popover->show();
}

void InfoButton::closed() {
    popover_ = nullptr;
    shown_ = false;
}

InfoPopover::InfoPopover(const QString& text, std::optional<korvix_app::diagrams::InfoDiagram> diagram,
                         QWidget* anchor)
    : QFrame(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), anchor_(anchor) {
    setObjectName(QStringLiteral("info.popover"));
    setAccessibleName(anchor ? anchor->accessibleName() : QString());
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    // Without a parent the popover would follow the application's direction instead of the
    // anchor's.
    if (anchor) setLayoutDirection(anchor->layoutDirection());
    auto* column = new QVBoxLayout(this);
    // The extra space at the top is the strip the arrow is painted in: 12 + 8 = 20.
    column->setContentsMargins(padding, padding + arrowHeight, padding, padding);
    column->setSpacing(12);
    if (diagram) column->addWidget(new diagrams::InfoDiagramView(*diagram, this), 0, Qt::AlignLeading);
    auto* label = new ThemedLabel(text, theme::Typeface::callout(), Theme::ink(), this);
    label->setObjectName(QStringLiteral("info.popover.text"));
    label->setWordWrap(true);
    label->setFixedWidth(contentWidth);
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    column->addWidget(label);
    setFixedWidth(contentWidth + 2 * padding);
    adjustSize();
}

void InfoPopover::placeBelowAnchor() {
    if (!anchor_) return;
    // The width must be final before it is used for centring.
    adjustSize();
    const QPoint bottom = anchor_->mapToGlobal(QPoint(anchor_->width() / 2, anchor_->height()));
    // Centres the popover under the anchor: for a 16 wide anchor starting at x 500 the middle is
    // 508, and a popover 304 wide starts at 508 - 152 = 356.
    move(bottom.x() - width() / 2, bottom.y());
}

void InfoPopover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = Appearance::current();
    const QRectF body = QRectF(rect()).adjusted(0.5, arrowHeight + 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(body, popoverRadius, popoverRadius);
    const double mid = width() / 2.0;
    QPainterPath arrow;
    // The base lies one pixel inside the body so that the two shapes overlap; united, they give
    // one outline with no line across the arrow's foot.
    arrow.moveTo(mid - arrowHeight, body.top() + 1);
    arrow.lineTo(mid, 0.5);
    arrow.lineTo(mid + arrowHeight, body.top() + 1);
    arrow.closeSubpath();
    shape = shape.united(arrow);
    painter.fillPath(shape, Theme::elevated().resolve(appearance));
    painter.strokePath(shape, QPen(Theme::line().resolve(appearance), 1));
}

void InfoPopover::mousePressEvent(QMouseEvent* event) {
    // A press on the button that opened it closes the popover and nothing
    // more: replayed, it would open it again.
    if (anchor_ && !rect().contains(event->position().toPoint())) {
        // The event's own position is relative to the popover, so the test against the button goes
        // through global coordinates.
        const QPoint inAnchor = anchor_->mapFromGlobal(event->globalPosition().toPoint());
        if (anchor_->rect().contains(inAnchor)) setAttribute(Qt::WA_NoMouseReplay);
    }
    // The base handler closes a popup pressed outside its bounds, so the attribute has to be set
    // before this call.
    QFrame::mousePressEvent(event);
}

InfoLabel::InfoLabel(const QString& title, const QString& info,
                     std::optional<korvix_app::diagrams::InfoDiagram> diagram, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* label = new QLabel(title, this);
    // Markup characters in a title are shown as they are.
    label->setTextFormat(Qt::PlainText);
    row->addWidget(label, 0, Qt::AlignVCenter);
    button_ = new InfoButton(info, diagram, title, this);
    row->addWidget(button_, 0, Qt::AlignVCenter);
    // Never wider than its hint, which keeps the button next to the title when the row has room to
    // spare.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
}

}  // namespace korvix_ui::controls
