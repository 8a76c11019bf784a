/*
 * Draws the brand button from a look computed out of four facts: enabled, hovered, pressed and
 * increased contrast. Events update the flags and call refresh, which recolours the shadow and
 * moves the two veils to the new look, at once or eased by the tween. Painting uses the veils as
 * they stand at that moment but takes opacity and border directly from the look. A default button
 * also watches its window for Return, starting when it is first shown there.
 */
#include "app/ui/controls/brand_primary_button.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "app/ui/controls/press_reader.h"
#include "app/ui/motion/motion.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::controls {

namespace {

using korvix_app::controls::BrandButtonLook;
using korvix_app::controls::BrandButtonState;
using theme::Appearance;
using theme::Theme;

constexpr double cornerRadius = 8;

QFont titleFont() {
    theme::FontSpec spec = theme::Typeface::body();
    spec.weight = QFont::DemiBold;
    return spec.font();
}

// Watches only events delivered to the window itself. Qt sends a key press to the focused widget
// first and passes it up the parents while it is ignored, so a control that accepts Return keeps
// it. As a child of the button, the filter ends with it.
class ReturnAnswerer final : public QObject {
public:
    ReturnAnswerer(QAbstractButton* button, QWidget* window) : QObject(button), button_(button) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool returnKey = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter on the numeric keypad carries the keypad modifier, which must not count as a held
        // key. Shift+Return still leaves a modifier here and is let through.
        const Qt::KeyboardModifiers held = key->modifiers() & ~Qt::KeypadModifier;
        if (!returnKey || held != Qt::NoModifier) return false;
        // A hidden or disabled button leaves the key to the window; returning true below would
        // swallow it.
        if (!button_->isVisible() || !button_->isEnabled()) return false;
        button_->click();
        return true;
    }

private:
    QAbstractButton* button_;
};

}  // namespace

QObject* answerReturnInWindow(QAbstractButton* button, QWidget* window) { return new ReturnAnswerer(button, window); }

BrandPrimaryButton::BrandPrimaryButton(QString title, std::optional<std::string> identifier, bool isDefault, bool fill,
                                       std::function<void()> action, QWidget* parent)
    : QPushButton(parent), title_(std::move(title)), isDefault_(isDefault), fill_(fill) {
    setObjectName(identifier ? QString::fromStdString(*identifier) : QString());
    setAccessibleName(title_);
    setAttribute(Qt::WA_Hover);
    setAutoDefault(false);
    setFont(titleFont());
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(fill ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Connected only when an action was given, because calling an empty std::function throws.
    if (action) connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    PressReader::attach(this, [this](bool pressed) {
        pressed_ = pressed;
        refresh(true);
    });
    shadow_ = new QGraphicsDropShadowEffect(this);
    shadow_->setBlurRadius(12);
    shadow_->setOffset(0, 2);
    setGraphicsEffect(shadow_);
    // Last, because refresh colours shadow_, which must exist by then.
    refresh(false);
}

BrandButtonState BrandPrimaryButton::state() const {
    return {isEnabled(), hovering_, pressed_, Appearance::current().increasedContrast};
}

// An unchanged title returns early and causes no new layout. A changed one needs updateGeometry as
// well as a repaint, since the ideal width depends on it.
void BrandPrimaryButton::setTitle(QString title) {
    if (title == title_) return;
    title_ = std::move(title);
    setAccessibleName(title_);
    updateGeometry();
    update();
}

// Room for the whole title plus the side padding, never below the minimum size. A title 50.3 wide
// needs 51 + 36 = 87 and gets 96; one 100 wide gets 136.
QSize BrandPrimaryButton::sizeHint() const {
    const QFontMetricsF metrics(font());
    const int width = int(std::ceil(metrics.horizontalAdvance(title_))) + 2 * sidePadding;
    const int height = std::max(minimumHeight, int(std::ceil(metrics.height())));
    return {std::max(minimumWidth, width), height};
}

void BrandPrimaryButton::refresh(bool animatePress) {
    const BrandButtonLook look = BrandButtonLook::of(state());
    updateShadow();
    // A press eases the veils in with the snappy spring; hovering alone does not move.
    const auto animation =
        animatePress ? motion::animationFor(motion::AnimationKind::press, motion::motionReduced(this)) : std::nullopt;
    // Without an animation the tween is stopped before the veils are set, otherwise its next step
    // would overwrite them. A hover change during an easing press therefore jumps to the final
    // look.
    if (!animation) {
        press_.stop();
        hoverVeil_ = look.hoverVeil;
        pressVeil_ = look.pressVeil;
        update();
        return;
    }
    // Starts from the veils as drawn, not from the previous target, so a release in mid-press does
    // not jump. If the look asks for a press veil of 0.2, halfway from 0 it stands at 0.1, and the
    // release eases back from 0.1.
    const double hoverFrom = hoverVeil_, pressFrom = pressVeil_;
    press_.start(animation, [this, hoverFrom, pressFrom, look](double p) {
        hoverVeil_ = hoverFrom + (look.hoverVeil - hoverFrom) * p;
        pressVeil_ = pressFrom + (look.pressVeil - pressFrom) * p;
        update();
    });
}

void BrandPrimaryButton::updateShadow() {
    const BrandButtonLook look = BrandButtonLook::of(state());
    QColor color = Theme::jade().resolve(Appearance::current());
    color.setAlphaF(float(look.shadowOpacity));
    shadow_->setColor(color);
}

void BrandPrimaryButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = Appearance::current();
    const BrandButtonLook look = BrandButtonLook::of(state());
    painter.setOpacity(look.opacity);
    const QRectF area(rect());
    QPainterPath shape;
    shape.addRoundedRect(area, cornerRadius, cornerRadius);
    painter.fillPath(shape, Theme::brand().resolve(appearance));
    if (hoverVeil_ > 0) painter.fillPath(shape, QColor::fromRgbF(1, 1, 1, float(hoverVeil_)));
    if (pressVeil_ > 0) painter.fillPath(shape, QColor::fromRgbF(0, 0, 0, float(pressVeil_)));
    if (look.inkBorder) {
        painter.setPen(QPen(Theme::ink().resolve(appearance), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
    }
    painter.setPen(Theme::onBrand().resolve(appearance));
    painter.setFont(font());
    // The same padding as in sizeHint: at 96 points wide the title has 60, and a longer one ends
    // in an ellipsis. The lower bound keeps the room from going negative on a very narrow button.
    const QString shown =
        QFontMetricsF(font()).elidedText(title_, Qt::ElideRight, std::max(0.0, area.width() - 2 * sidePadding));
    painter.drawText(area.adjusted(sidePadding, 0, -sidePadding, 0), Qt::AlignCenter | Qt::TextSingleLine, shown);
    if (hasFocus()) {
        QColor ring = Theme::brand().resolve(appearance);
        ring.setAlphaF(0.45f);
        // The opacity of the look applies to the button only; the focus ring is drawn at its own
        // strength.
        painter.setOpacity(1);
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(area.adjusted(1, 1, -1, -1), cornerRadius - 1, cornerRadius - 1);
    }
}

void BrandPrimaryButton::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    refresh(false);
    QPushButton::enterEvent(event);
}

void BrandPrimaryButton::leaveEvent(QEvent* event) {
    hovering_ = false;
    refresh(false);
    QPushButton::leaveEvent(event);
}

// The shadow effect stores a resolved colour, so a palette change has to renew it here, whereas
// the painted colours are resolved at every repaint.
void BrandPrimaryButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::ApplicationPaletteChange ||
        event->type() == QEvent::PaletteChange)
        refresh(false);
}

// The window is looked up on showing because the button may be placed in one only after
// construction. Comparing with keyWindow_ keeps repeated shows from installing a second filter,
// which would click twice for one key; after a move to another window the old filter is deleted
// first.
void BrandPrimaryButton::showEvent(QShowEvent* event) {
    QPushButton::showEvent(event);
    if (isDefault_ && window() != keyWindow_) {
        delete returnAnswerer_;
        keyWindow_ = window();
        returnAnswerer_ = answerReturnInWindow(this, keyWindow_);
    }
}

}  // namespace korvix_ui::controls
