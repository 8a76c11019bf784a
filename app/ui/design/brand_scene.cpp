/*
 * Paints a backdrop of leaning panes on a horizon, and separately the application's mark. Three
 * animations each drive one value, settle_, pointer_ or shownFocus_, and request a repaint at
 * every step. paintEvent gathers those values into a BrandSceneInput and hands it to the static
 * paint, which gets its geometry from layoutBrandScene and its colours from the theme. LiftMark
 * shares none of that state and draws from fixed design coordinates.
 */
#include "app/ui/design/brand_scene.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <tuple>

#include "app/ui/design/continuous_shape.h"
#include "app/ui/motion/motion.h"
#include "app/ui/theme/system_look.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::design {

using korvix_app::brand::BrandSceneInput;
using korvix_app::brand::LiftMarkGeometry;
using korvix_app::brand::PointerOffset;
using theme::Theme;

namespace {

// Multiplies the colour's own alpha instead of replacing it: 0.5 scaled by 0.35 gives 0.175.
QColor brandAlpha(QColor c, double alpha) {
    c.setAlphaF(float(c.alphaF() * alpha));
    return c;
}

// `a` turned towards `b` by `share`, opaque.
QColor mixColour(const QColor& a, const QColor& b, double share) {
    QColor out = theme::mixed(a, b, share);
    out.setAlphaF(1);
    return out;
}

// The entrance: a long, soft ease-out.
theme::Theme::Animation brandEntrance() {
    return {theme::Theme::Animation::Kind::curve, 4.0, 1.0, {0.16, 1}, {0.3, 1}};
}

// The lean: ease-out over 0.35 s.
theme::Theme::Animation brandLean() { return {theme::Theme::Animation::Kind::curve, 0.35, 1.0, {0, 0}, {0.58, 1}}; }

}  // namespace

BrandScene::BrandScene(Options options, QWidget* parent)
    : QWidget(parent), options_(options), shownFocus_(options.focus) {
    // Without tracking, Qt sends move events only while a mouse button is held.
    setMouseTracking(true);
    connect(&theme::SystemLookCenter::instance(), &theme::SystemLookCenter::changed, this, [this] {
        // Reduced motion may be switched on in the middle of an animation, so those under way are
        // ended here rather than left to run.
        if (reduced()) {
            entrance_.finish();
            lean_.finish();
            focusGlide_.finish();
        }
        update();
    });
}

bool BrandScene::reduced() const { return motion::motionReduced(this); }

void BrandScene::setFocusPane(double focus, bool animated) {
    // options_.focus is the target and shownFocus_ the value on screen. Comparing targets means a
    // repeated call does not restart a glide already heading there.
    if (focus == options_.focus) return;
    options_.focus = focus;
    // Starts from what is on screen: a glide from 0 to 2 that is interrupted at 1 continues from 1
    // without a jump.
    const double from = shownFocus_;
    const auto animation = animated ? motion::animationFor(motion::AnimationKind::move, reduced()) : std::nullopt;
    focusGlide_.start(animation, [this, from, focus](double p) {
        shownFocus_ = from + (focus - from) * p;
        update();
    });
}

void BrandScene::showEvent(QShowEvent*) {
    // The glide replays every time the scene comes on screen.
    if (reduced()) {
        entrance_.stop();
        settle_ = 1;
        update();
        return;
    }
    settle_ = 0;
    entrance_.start(brandEntrance(), [this](double progress) {
        settle_ = progress;
        update();
    });
}

void BrandScene::leanTowards(PointerOffset target) {
    // While a lean is running, pointer_ may only be passing through the target, so equality is
    // enough to stop here only at rest.
    if (target == pointer_ && !lean_.running()) return;
    const PointerOffset from = pointer_;
    lean_.start(reduced() ? std::nullopt : std::optional(brandLean()), [this, from, target](double p) {
        pointer_ = {from.x + (target.x - from.x) * p, from.y + (target.y - from.y) * p};
        update();
    });
}

void BrandScene::mouseMoveEvent(QMouseEvent* event) {
    // Only the key window's scene follows the pointer, and never under reduced motion.
    if (reduced() || !window()->isActiveWindow()) return;
    const QPointF p = event->position();
    // Without an offset for this position, the current lean is left as it is.
    if (auto offset = korvix_app::brand::pointerOffset({p.x(), p.y()}, {double(width()), double(height())}))
        leanTowards(*offset);
}

void BrandScene::leaveEvent(QEvent*) {
    if (reduced() || !window()->isActiveWindow()) return;
    leanTowards({0, 0});
}

void BrandScene::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    BrandSceneInput input;
    input.panes = options_.panes;
    input.focus = shownFocus_;
    input.compact = options_.compact;
    input.clearShare = options_.clearShare;
    input.centreShare = options_.centreShare;
    input.pointer = pointer_;
    // Reduced motion overrides settle_, which may still hold a value from partway through the
    // entrance.
    input.settle = reduced() ? 1 : settle_;
    input.size = {double(width()), double(height())};
    paint(painter, QRectF(rect()), input, theme::Appearance::current(), layoutDirection() == Qt::RightToLeft);
}

void BrandScene::paint(QPainter& p, const QRectF& rect, const BrandSceneInput& input, const theme::Appearance& look,
                       bool rightToLeft) {
    const double W = rect.width(), H = rect.height();
    if (W <= 0 || H <= 0) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(rect.topLeft());
    if (rightToLeft) {
        // Together these map x to W - x, so the whole scene is mirrored, and the layout code needs
        // no right-to-left case.
        p.translate(W, 0);
        p.scale(-1, 1);
    }
    const bool dark = look.isDark();
    // The ground is the same every frame: drawn once per size, density and appearance, then copied.
    {
        const QColor top = Theme::canvas().resolve(look), bottom = Theme::sunken().resolve(look);
        const QTransform& device = p.deviceTransform();
        // The mirroring above makes m11 negative, so the density is taken from absolute values.
        const double density = std::max(std::abs(device.m11()), std::abs(device.m22()));
        // Holds a single ground for the whole process. Scenes of different sizes shown together
        // replace each other's image, which costs a redraw but stays correct because of the key.
        static QImage ground;
        static std::tuple<QSizeF, double, QRgb, QRgb> groundKey;
        const auto key = std::make_tuple(QSizeF(W, H), density, top.rgba(), bottom.rgba());
        if (ground.isNull() || groundKey != key) {
            ground = QImage(QSize(int(std::ceil(W * density)), int(std::ceil(H * density))), QImage::Format_RGB32);
            ground.setDevicePixelRatio(density);
            QPainter fill(&ground);
            QLinearGradient gradient(QPointF(0, 0), QPointF(0, H));
            gradient.setColorAt(0, top);
            gradient.setColorAt(1, bottom);
            fill.fillRect(QRectF(0, 0, W, H), gradient);
            fill.end();
            groundKey = key;
        }
        p.drawImage(QRectF(0, 0, W, H), ground);
    }

    BrandSceneInput sized = input;
    // The rectangle being painted decides the layout, whatever size the caller put in the input.
    sized.size = {W, H};
    const auto scene = korvix_app::brand::layoutBrandScene(sized);
    const double t = scene.horizon;
    p.fillRect(QRectF(0, t, W, 1), Theme::line().resolve(look));

    const QColor jade = Theme::jade().resolve(look);
    const QColor sage = Theme::sage().resolve(look);
    const QColor elevatedPane = Theme::elevatedPane().resolve(look);
    // The other panes are slightly see-through over the ground; as the ground is a vertical
    // gradient, the pane over it is one too, painted opaque (large translucent fills are slow).
    const double paneAlpha = dark ? 0.9 : 0.85;
    // Ordinary alpha blending worked out in advance: a channel of 1.0 over 0.5 at 0.85 gives
    // 0.925. The pane colour's own alpha is not used.
    auto over = [paneAlpha](const QColor& pane, const QColor& under) {
        return QColor::fromRgbF(float(pane.redF() * paneAlpha + under.redF() * (1 - paneAlpha)),
                                float(pane.greenF() * paneAlpha + under.greenF() * (1 - paneAlpha)),
                                float(pane.blueF() * paneAlpha + under.blueF() * (1 - paneAlpha)));
    };
    const QColor canvasTop = Theme::canvas().resolve(look), canvasBottom = Theme::sunken().resolve(look);
    // Runs over the height of the scene and not of a pane, so at each height the pane's colour is
    // blended with the ground colour found there.
    QLinearGradient raisedPane(QPointF(0, 0), QPointF(0, H));
    raisedPane.setColorAt(0, over(Theme::raisedPane().resolve(look), Theme::canvas().resolve(look)));
    raisedPane.setColorAt(1, over(Theme::raisedPane().resolve(look), Theme::sunken().resolve(look)));
    const QColor shadow = QColor::fromRgbF(0, 0, 0, dark ? 0.35f : 0.08f);
    for (const auto& pane : scene.panes) {
        if (pane.opacity <= 0) continue;  // faded out entirely: nothing to see
        p.save();
        p.setOpacity(pane.opacity);
        const QRectF r(pane.rect.x, pane.rect.y, pane.rect.width, pane.rect.height);
        // Each pane keeps its foot on the horizon and leans away from the centre line.
        QTransform shear;
        // Shears about the horizon: x moves by lean * (y - t). With a lean of 0.1, a point 100
        // above the horizon moves 10 to the left and one on it stays put.
        shear.translate(0, t);
        shear.shear(pane.lean, 0);
        shear.translate(0, -t);
        const QPainterPath outline = shear.map(continuousRoundedRect(r, pane.radius));
        // The shadow shows only below the pane's foot: the pane covers the rest of it.
        p.save();
        // For a radius of 10 the strip runs from 13.8 above the horizon to 4 below it, which
        // leaves room for the shadow's offset of 3.
        p.setClipRect(QRectF(0, t - pane.radius * 1.28 - 1, W, pane.radius * 1.28 + 5));
        p.fillPath(outline.translated(0, 3), shadow);
        p.restore();
        // The edge is the pane filled in its edge colour with the body filled over it, one line
        // width in: two opaque fills cost less than stroking the outline.
        const double lw = pane.highlighted ? 1.5 : 1;
        QColor edge = jade;
        if (!pane.highlighted) {
            // The edge is one flat colour, so the ground is sampled at the height of the pane's
            // centre. The clamp covers a centre outside the scene.
            const double mid = std::clamp((r.center().y()) / H, 0.0, 1.0);
            const QColor under = over(Theme::raisedPane().resolve(look), mixColour(canvasTop, canvasBottom, mid));
            edge = mixColour(under, sage, 0.3 * sage.alphaF());
        }
        p.fillPath(outline, edge);
        // The inset is made before the same shear, so body and edge lean alike. The radius stops
        // at zero for panes with corners smaller than the line.
        const QPainterPath body = shear.map(
            continuousRoundedRect(r.adjusted(lw, lw, -lw, -lw), std::max(pane.radius - lw, 0.0)));
        if (pane.highlighted)
            p.fillPath(body, elevatedPane);
        else
            p.fillPath(body, raisedPane);
        p.setPen(Qt::NoPen);
        p.setBrush(pane.highlighted ? brandAlpha(jade, 0.55) : brandAlpha(sage, 0.35));
        // The dots do not go through the shear, so the layout has to supply them in final scene
        // coordinates.
        for (const auto& dot : pane.dots) p.drawEllipse(QPointF(dot.x, dot.y), 1.3, 1.3);
        p.restore();
    }
    p.restore();
}

LiftMark::LiftMark(double size, QWidget* parent) : QWidget(parent), size_(size) {
    const int side = int(std::ceil(std::max(size, 0.0)));
    setFixedSize(side, side);
    setLayoutDirection(Qt::LeftToRight);
}

void LiftMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QRectF(0, 0, size_, size_));
}

void LiftMark::paint(QPainter& p, const QRectF& rect) {
    // The shorter side selects the geometry, while the scale below treats width and height
    // separately, so a rectangle that is not square stretches the mark.
    const double size = std::min(rect.width(), rect.height());
    if (size <= 0) return;
    const LiftMarkGeometry g = LiftMarkGeometry::forSize(size);
    const QColor ink = QColor::fromRgbF(22 / 255.0f, 22 / 255.0f, 26 / 255.0f);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // A 1024-unit design space of which 100...924 shows.
    p.translate(rect.topLeft());
    // Read from the last call back: design x = 100 moves to 0 and 924 to 824, which the scale maps
    // to the rectangle's full width.
    p.scale(rect.width() / 824, rect.height() / 824);
    p.translate(-100, -100);
    const QRectF tileRect(100, 100, 824, 824);
    const QPainterPath tile = continuousRoundedRect(tileRect, 185.4);
    QLinearGradient paper(QPointF(0, 100), QPointF(0, 924));
    paper.setColorAt(0, Qt::white);
    paper.setColorAt(1, QColor::fromRgbF(241 / 255.0f, 239 / 255.0f, 234 / 255.0f));
    p.fillPath(tile, paper);

    p.save();
    p.setClipPath(tile);
    const double R = g.columnRadius;
    // Left edge and opacity of each column. Sorted, they stand 232 apart, 192 wide with gaps of
    // 40; the outermost two reach past the tile and are cut by the clip. The faint one at 416
    // marks the slot below the lifted column, which is drawn 96 higher.
    const std::pair<double, double> row[] = {{416, 0.08}, {-48, 0.42}, {880, 0.42}, {184, 1.0}, {648, 1.0}};
    for (const auto& [x, opacity] : row)
        p.fillPath(continuousRoundedRect(QRectF(x, 384, 192, 352), R), brandAlpha(ink, opacity));
    const QPainterPath lifted = continuousRoundedRect(QRectF(416, 288, 192, 352), R);
    const QColor blue = QColor::fromRgbF(31 / 255.0f, 79 / 255.0f, 224 / 255.0f);
    if (g.detailed) {
        // The shadow goes down before the fill so that the column covers its inner part.
        paintSoftShadow(p, lifted, 22, {0, 28}, brandAlpha(ink, 0.22));
        QLinearGradient fill(QPointF(0, 288), QPointF(0, 640));
        fill.setColorAt(0, QColor::fromRgbF(0.2f, 0.4f, 240 / 255.0f));
        fill.setColorAt(1, blue);
        p.fillPath(lifted, fill);
    } else {
        p.fillPath(lifted, blue);
    }
    p.restore();

    const double half = g.point / 2;
    // The scale is still in force, so g.point is a width in design units. Insetting by half of it
    // keeps the stroke within the tile's outline.
    p.setPen(QPen(brandAlpha(ink, 0.14), g.point));
    p.setBrush(Qt::NoBrush);
    p.drawPath(continuousRoundedRect(tileRect.adjusted(half, half, -half, -half), 185.4 - half));
    p.restore();
}

}  // namespace korvix_ui::design
