#include "app/ui/overlays/hud_panel.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/ui/theme/system_look.h"

namespace korvix_ui::overlays {

namespace {

using theme::Theme;

// The material under an overlay's own surface. Nothing blurs what lies behind
// a window here, so it is a denser fill than a blur would need, and solid when
// the user asked for less transparency.
const theme::DynamicColor& material() {
    static const theme::DynamicColor color = theme::DS::dynamic({0.96, 0.965, 0.955, 0.9}, {0.12, 0.13, 0.125, 0.9});
    return color;
}

Theme::Animation curve(double seconds, QPointF control1, QPointF control2) {
    Theme::Animation animation;
    animation.kind = Theme::Animation::Kind::curve;
    animation.seconds = seconds;
    animation.control1 = control1;
    animation.control2 = control2;
    return animation;
}

Qt::WindowFlags flagsFor(const HUDPanel::Options& options) {
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    if (!options.takesKeys) flags |= Qt::WindowDoesNotAcceptFocus;
    if (options.clickThrough) flags |= Qt::WindowTransparentForInput;
    return flags;
}

}  // namespace

HUDPanel::HUDPanel(Options options) : QWidget(nullptr, flagsFor(options)), options_(std::move(options)) {
    setObjectName(QString::fromStdString(options_.identifier));
    setAccessibleName(QString::fromStdString(options_.label));
    setWindowTitle(QString::fromStdString(options_.label));
    setProperty("korvix.level", options_.level);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_ShowWithoutActivating, !options_.takesKeys);
    setAttribute(Qt::WA_TransparentForMouseEvents, options_.clickThrough);
    setFocusPolicy(options_.takesKeys ? Qt::StrongFocus : Qt::NoFocus);
    setWindowOpacity(0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Repaint the material when the look changes.
    connect(&theme::SystemLookCenter::instance(), &theme::SystemLookCenter::changed, this,
            [this] { update(); });
}

HUDPanel::~HUDPanel() = default;

void HUDPanel::install(QWidget* view) {
    if (hosted_ != nullptr || view == nullptr) return;
    hosted_ = view;
    view->setParent(this);
    layout()->addWidget(view);
}

Theme::Animation HUDPanel::fadeIn(bool reduced) {
    return curve(reduced ? 0.1 : 0.16, {0, 0}, {0.58, 1});
}

Theme::Animation HUDPanel::fadeOut(bool reduced) {
    return curve(reduced ? 0.1 : 0.22, {0.42, 0}, {1, 1});
}

void HUDPanel::setAlpha(double alpha) {
    alpha_ = alpha;
    setWindowOpacity(alpha);
}

void HUDPanel::present(const QRect& frame, bool reduced) {
    if (geometry() != frame) {
        setGeometry(frame);
        update();
        ++work_;
    }
    const bool hidden = !isVisible() || alpha_ < transparent;
    if (!isVisible()) {
        show();
        raise();
    }
    if (options_.takesKeys) activateWindow();
    if (!hidden && alpha_ >= 1 && direction_ != Fade::out) return;

    ++work_;
    direction_ = Fade::in;
    const double from = alpha_;
    fade_.start(
        fadeIn(reduced), [this, from](double progress) { setAlpha(from + (1 - from) * progress); },
        [this] { direction_ = Fade::none; });
}

void HUDPanel::dismiss(bool reduced, std::function<void()> completion) {
    if (!isVisible()) {
        fade_.stop();
        direction_ = Fade::none;
        if (completion) completion();
        return;
    }
    ++work_;
    direction_ = Fade::out;
    const double from = alpha_;
    // A present meanwhile restarts the tween, and this completion is dropped with it.
    fade_.start(
        fadeOut(reduced), [this, from](double progress) { setAlpha(from * (1 - progress)); },
        [this, completion = std::move(completion)] {
            direction_ = Fade::none;
            if (alpha_ >= transparent) return;
            hide();
            if (completion) completion();
        });
}

namespace {

// A panel that never takes keys: showing it is no reason for another window to give them up.
bool takesNoKeys(QWidget* window) {
    const auto* panel = dynamic_cast<HUDPanel*>(window);
    return panel != nullptr && !panel->takesKeys();
}

}  // namespace

void HUDPanel::releaseLater() {
    fade_.stop();
    direction_ = Fade::none;
    hide();
    deleteLater();
}

bool HUDPanel::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // A platform that activates the panel anyway has the desktop hand the keys
    // back (desktop/desktop_bridge.h): that is no resign.
    if (event->type() == QEvent::WindowDeactivate && onResignKey && !takesNoKeys(QApplication::activeWindow())) {
        onResignKey();
    }
    return handled;
}

void HUDPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = material().resolve(theme::Appearance::current());
    if (theme::systemLook().reduceTransparency) fill.setAlphaF(1);
    const QRectF area = rect();
    if (options_.radius <= 0) {
        painter.fillRect(area, fill);
        return;
    }
    QPainterPath shape;
    shape.addRoundedRect(area, options_.radius, options_.radius);
    painter.fillPath(shape, fill);
}

}  // namespace korvix_ui::overlays
