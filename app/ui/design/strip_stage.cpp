/*
 * Lays out, paints and makes clickable a scaled drawing of a strip against its display. relayout()
 * computes the geometry and then either hands the drawing to a child StripPreview or gives each
 * column's rectangle to glide_, whose callback moves the buttons and repaints. Painting and button
 * placement both go through shownRect() and columnTiles(), so click areas follow the drawn tiles
 * during a glide. An empty layout_ means the preview is in charge. StageGround is an independent
 * backdrop that shares only the colour helpers.
 */
#include "app/ui/design/strip_stage.h"

#include <QPainter>
#include <QRadialGradient>

#include "app/core/localization/localizer.h"
#include "app/core/strip/column_tiles.h"
#include "app/core/strip/stage_geometry.h"
#include "app/ui/design/continuous_shape.h"
#include "app/ui/design/faded_ends.h"
#include "app/ui/design/mini_window_tile.h"
#include "app/ui/design/strip_preview.h"
#include "app/ui/design/strip_tile_button.h"
#include "app/ui/motion/motion.h"
#include "app/ui/theme/system_look.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::design {

using korvix_app::geometry::Rect;
using korvix_app::strip::columnTiles;
using korvix_app::strip::StageGeometry;
using korvix_app::strip::StripModel;
using theme::Theme;

namespace {

QRectF stageQRect(const Rect& r) { return QRectF(r.x, r.y, r.width, r.height); }
Rect stageRect(const QRectF& r) { return Rect{r.x(), r.y(), r.width(), r.height()}; }

// Scales the colour's own alpha instead of replacing it: a colour at 0.5 with a factor of 0.2 ends
// at 0.1.
QColor stageAlpha(QColor c, double alpha) {
    c.setAlphaF(float(c.alphaF() * alpha));
    return c;
}

}  // namespace

StripStage::StripStage(StripModel model, Options options, QWidget* parent)
    : QWidget(parent), model_(std::move(model)), options_(std::move(options)) {
    // Set explicitly so that neither the stage nor its children inherit a right-to-left direction
    // from the application.
    setLayoutDirection(Qt::LeftToRight);
    setAccessibleName(QString::fromStdString(korvix_app::localization::L("Workspace minimap")));
    // The system look is read at paint time, so a repaint is enough and no new layout is needed.
    connect(&theme::SystemLookCenter::instance(), &theme::SystemLookCenter::changed, this,
            [this] { update(); });
    relayout(false);
}

void StripStage::setModel(StripModel model) {
    // An equal model must not retarget a glide that is still running.
    if (model == model_) return;
    model_ = std::move(model);
    relayout(true);
}

void StripStage::resizeEvent(QResizeEvent*) { relayout(false); }

void StripStage::relayout(bool animated) {
    // Recorded first, because paintEvent() compares against it; a stale value would cause a new
    // layout on every paint.
    laidOutSize_ = size();
    layout_ = StageGeometry::layout(model_, {double(width()), double(height())}, options_.screenShare);
    if (!layout_) {
        // No engine geometry: the compact preview, inside the same fade and label.
        for (auto& [id, button] : buttons_)
            if (button) button->deleteLater();
        // The preview gets onSelect itself, so the stage keeps no buttons of its own.
        // deleteLater() lets a button finish delivering the click that may have led here.
        buttons_.clear();
        if (!preview_) {
            StripPreview::Options previewOptions;
            previewOptions.spacing = 6;
            previewOptions.iconSize = options_.iconSize;
            previewOptions.showsChrome = true;
            previewOptions.onSelect = options_.onSelect;
            // paintEvent() returns early while the preview stands in, so the preview has to fade
            // its own ends.
            previewOptions.fadesEnds = true;
            preview_ = new StripPreview(model_, previewOptions, this);
            preview_->setAccessibleName({});
            // A child created after its parent became visible stays hidden until it is shown
            // explicitly.
            preview_->show();
        } else {
            preview_->setModel(model_);
        }
        preview_->setGeometry(rect());
        update();
        return;
    }
    if (preview_) {
        // Hidden at once because deletion waits for the event loop. Clearing the pointer
        // afterwards makes a later fallback create a new preview instead of reusing the one about
        // to go.
        preview_->hide();
        preview_->deleteLater();
        preview_.clear();
    }
    RectGlide::Targets targets;
    // A column without a rectangle gets no target; shownRect() then hands the glide an empty one,
    // and the tile loops skip empty results.
    for (const auto& column : model_.columns) {
        const Rect r = layout_->rect(column);
        if (!r.isNull()) targets.emplace(column.id, stageQRect(r));
    }
    auto animation = animated ? motion::animationFor(motion::AnimationKind::move, motion::motionReduced(this))
                              : std::nullopt;
    // Buttons and drawing are updated in the same callback so that a click during a glide meets
    // the tile where it is seen.
    glide_.retarget(std::move(targets), animation, [this] {
        placeButtons();
        update();
    });
}

QRectF StripStage::shownRect(const StripModel::Column& column) const {
    const Rect target = layout_ ? layout_->rect(column) : Rect::null();
    return glide_.shown(column.id, target.isNull() ? QRectF() : stageQRect(target));
}

// Reuses buttons by window id. Those still needed move from buttons_ to placed, and whatever
// remains in buttons_ is removed at the end. Going from windows 1, 2, 3 to 2, 3, 4 keeps 2 and 3,
// creates 4 and deletes 1. Keeping the widget also keeps a press on it alive while it moves.
void StripStage::placeButtons() {
    std::map<std::int64_t, QPointer<StripTileButton>> placed;
    // With no action or no layout nothing is placed, so the last loop removes every remaining
    // button.
    if (options_.onSelect && layout_) {
        const double spacing = StageGeometry::stackSpacing(model_, layout_->scale);
        for (const auto& column : model_.columns) {
            const QRectF r = shownRect(column);
            if (r.isEmpty()) continue;
            for (const auto& tile : columnTiles(column, stageRect(r), model_.vertical, spacing)) {
                QPointer<StripTileButton> button;
                // The entry can exist while its QPointer is null, if the widget was destroyed
                // elsewhere; a new button is made then too.
                if (auto found = buttons_.find(tile.window->id); found != buttons_.end() && found->second) {
                    button = found->second;
                    buttons_.erase(found);
                    button->follow(model_, *tile.window);
                } else {
                    button = new StripTileButton(model_, *tile.window, options_.onSelect, this);
                    button->show();
                }
                // Rounds outwards so the button covers the whole tile: one reaching from 10.4 to
                // 20.2 gets a button from 10 to 21.
                button->setGeometry(stageQRect(tile.rect).toAlignedRect());
                placed.emplace(tile.window->id, button);
            }
        }
    }
    for (auto& [id, button] : buttons_)
        if (button) {
            button->hide();
            button->deleteLater();
        }
    buttons_ = std::move(placed);
}

void StripStage::paintEvent(QPaintEvent*) {
    if (size() != laidOutSize_) relayout(false);
    if (!layout_) return;  // the preview paints
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintWithFadedEnds(painter, size(), model_.vertical, [this](QPainter& p) { paintStage(p); });
}

// Draws from back to front: screen ground, glow, columns, then the outline, which stays visible
// over columns that cross the screen's edge. Requires a layout, which paintEvent() checks, and the
// model's viewport, which the column opacity is computed from.
void StripStage::paintStage(QPainter& p) {
    const theme::Appearance look = theme::Appearance::current();
    const bool opaque = theme::systemLook().reduceTransparency;
    const bool branded = options_.branded;
    const QRectF screen = stageQRect(layout_->screen);
    const QPainterPath screenShape = continuousRoundedRect(screen, 9);

    p.fillPath(screenShape, branded ? stageAlpha(Theme::raised().resolve(look), 0.55)
                                    : stageAlpha(Theme::ink().resolve(look), 0.045));

    if (auto glow = StageGeometry::glow(model_, *layout_, branded, opaque)) {
        // Centred on the focused column as it is shown now, mid-glide too.
        QPointF center(glow->center.x, glow->center.y);
        // The first column with a focused window decides; if there is none, the centre from glow()
        // stands.
        for (const auto& column : model_.columns)
            if (std::any_of(column.windows.begin(), column.windows.end(), [](const auto& w) { return w.focused; })) {
                center = shownRect(column).center();
                break;
            }
        const double r = glow->radius;
        const QColor brand = Theme::brand().resolve(look);
        QRadialGradient gradient(center, r);
        gradient.setColorAt(0, stageAlpha(brand, 0.22));
        gradient.setColorAt(1, stageAlpha(brand, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        // The ellipse is flatter than the circular gradient: at radius 100 it is 200 wide and 140
        // high, so at its top and bottom the gradient has fallen from 0.22 to about 0.066.
        p.drawEllipse(QRectF(center.x() - r, center.y() - 0.7 * r, 2 * r, 1.4 * r));
    }

    const double spacing = StageGeometry::stackSpacing(model_, layout_->scale);
    for (const auto& column : model_.columns) {
        const QRectF r = shownRect(column);
        if (r.isEmpty()) continue;
        const auto segment = layout_->contentSegment(column);
        // Confines the column's opacity to its own tiles, so the next column and the outline are
        // unaffected.
        p.save();
        p.setOpacity(StageGeometry::columnOpacity(column, *model_.viewport, branded));
        // The arguments must stay the same as in placeButtons(), or buttons and painted tiles
        // drift apart.
        for (const auto& tile : columnTiles(column, stageRect(r), model_.vertical, spacing)) {
            MiniWindowTile mini{*tile.window};
            mini.iconSize = options_.iconSize;
            mini.showsChrome = true;
            mini.badge = tile.badge;
            mini.showsName = options_.showsNames;
            mini.segment = segment;
            mini.vertical = model_.vertical;
            mini.paint(p, stageQRect(tile.rect), look);
        }
        p.restore();
    }

    const QColor outline = branded ? stageAlpha(Theme::jade().resolve(look), 0.45)
                                   : stageAlpha(Theme::ink().resolve(look), 0.3);
    p.setPen(QPen(outline, 1.5));
    p.setBrush(Qt::NoBrush);
    // Inset by half the 1.5 pen, with the radius reduced alike from 9 to 8.25, so the stroke's
    // outer edge meets the edge of the ground.
    p.drawPath(continuousRoundedRect(screen.adjusted(0.75, 0.75, -0.75, -0.75), 8.25));
}

StageGround::StageGround(double radius, QWidget* parent) : QWidget(parent), radius_(radius) {
    connect(&theme::SystemLookCenter::instance(), &theme::SystemLookCenter::changed, this,
            [this] { update(); });
}

// Static and given its look as arguments, so a container can draw this ground in its own paint
// event without a StageGround widget. The painter's state is restored for the caller.
void StageGround::paint(QPainter& p, const QRectF& rect, double radius, const theme::Appearance& look, bool opaque) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = continuousRoundedRect(rect, radius);
    if (opaque) {
        p.fillPath(shape, Theme::raised().resolve(look));
    } else {
        QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
        fill.setColorAt(0, stageAlpha(Theme::sage().resolve(look), 0.2));
        fill.setColorAt(1, stageAlpha(Theme::raised().resolve(look), 0.9));
        p.fillPath(shape, fill);
    }
    p.setPen(QPen(stageAlpha(Theme::sage().resolve(look), 0.28), 1));
    p.setBrush(Qt::NoBrush);
    // Half the one-unit pen is taken off each side and off the radius, which is held at 0 for
    // radii below 0.5.
    p.drawPath(continuousRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), std::max(radius - 0.5, 0.0)));
    p.restore();
}

void StageGround::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QRectF(rect()), radius_, theme::Appearance::current(), theme::systemLook().reduceTransparency);
}

}  // namespace korvix_ui::design
