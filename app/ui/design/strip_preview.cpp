/*
 * Draws a strip's columns as miniature tiles, lets the user click a window or drag a column
 * elsewhere, and animates the changes. relayout() computes the resting places and hands them to
 * the glide; shownRect() adds drag offsets and lift, and painting, hit testing and button
 * placement all read its result, so they agree. A drag runs through pressAt(), moveTo() and
 * releaseAt(), fed by the widget's own mouse events and by the filter on the tile buttons. The
 * model is not reordered here: onMove reports the drop and setModel() brings the new order.
 */
#include "app/ui/design/strip_preview.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "app/core/localization/localizer.h"
#include "app/core/strip/column_tiles.h"
#include "app/ui/design/faded_ends.h"
#include "app/ui/design/mini_window_tile.h"
#include "app/ui/design/strip_tile_button.h"
#include "app/ui/motion/animation_driver.h"
#include "app/ui/motion/motion.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::design {

using korvix_app::geometry::Rect;
using korvix_app::strip::columnTiles;
using korvix_app::strip::StripModel;
using korvix_app::strip::StripPreviewLayout;
using theme::Theme;

namespace {

QRectF previewQRect(const Rect& r) { return QRectF(r.x, r.y, r.width, r.height); }
Rect previewRect(const QRectF& r) { return Rect{r.x(), r.y(), r.width(), r.height()}; }

// At full lift a column 100 points wide is shown 106 wide.
constexpr double previewLiftScale = 0.06;

// Later, not now: the button may be the one delivering the event that got here.
void previewDropButton(QPointer<StripTileButton>& button) {
    if (!button) return;
    // Hidden at once, because deleteLater() leaves the button alive until control returns to the
    // event loop.
    button->hide();
    button->deleteLater();
}

}  // namespace

StripPreview::StripPreview(StripModel model, Options options, QWidget* parent)
    : QWidget(parent), model_(std::move(model)), options_(std::move(options)) {
    // Miniatures keep the real screen's left-to-right order in every language.
    setLayoutDirection(Qt::LeftToRight);
    setAccessibleName(QString::fromStdString(korvix_app::localization::L("Workspace minimap")));
    relayout(false);
}

StripPreview::~StripPreview() {
    if (justDraggedReset_) motion::AnimationDriver::executor().cancel(justDraggedReset_);
}

void StripPreview::setModel(StripModel model) {
    // An equal model changes nothing, so a drag or glide under way continues.
    if (model == model_) return;
    // Columns glide from wherever they are shown, room made for a drag included.
    RectGlide::Targets startFrom;
    // Read before the model and the drag state change, since shownRect() depends on both. The
    // offsets are zeroed further down because these rectangles already contain them.
    for (std::size_t i = 0; i < model_.columns.size(); ++i) startFrom.emplace(model_.columns[i].id, shownRect(i));
    model_ = std::move(model);
    press_.reset();
    drag_.reset();
    shownTarget_.reset();
    lifted_.reset();
    lift_ = 0;
    // Stopped before the offsets are cleared, as a further step would write the old ones back.
    offsetTween_.stop();
    shownOffsets_.assign(model_.columns.size(), 0);
    relayout(true, startFrom);
}

bool StripPreview::spatial() const { return StripPreviewLayout::isSpatial(model_); }

std::vector<double> StripPreview::lengths() const {
    return StripPreviewLayout::lengths(model_, model_.vertical ? height() : width(), options_.spacing);
}

std::optional<std::int64_t> StripPreview::target() const {
    return StripPreviewLayout::target(drag_, lengths(), options_.spacing);
}

double StripPreview::leadingEdge() const {
    // Only the flowing layout fills rest_, so a spatial strip answers 0 like an empty one.
    if (rest_.empty()) return 0;
    return model_.vertical ? rest_.front().y : rest_.front().x;
}

QRectF StripPreview::restRect(std::size_t i) const {
    return i < rest_.size() ? previewQRect(rest_[i]) : QRectF();
}

// Takes the glide's position, moves it along the strip by the column's offset, then enlarges it
// about its centre by the lift. A spatial strip stops after the first step, since no drag begins
// there. An index past the end gives an empty rectangle.
QRectF StripPreview::shownRect(std::size_t i) const {
    if (i >= model_.columns.size()) return {};
    QRectF r = glide_.shown(model_.columns[i].id, restRect(i));
    if (spatial()) return r;
    const bool dragged = drag_ && std::size_t(drag_->index) == i;
    // The dragged column follows the pointer directly; the others use the animated offsets.
    const double offset = dragged ? drag_->offset : (i < shownOffsets_.size() ? shownOffsets_[i] : 0);
    r.translate(model_.vertical ? 0 : offset, model_.vertical ? offset : 0);
    if (lifted_ && std::size_t(*lifted_) == i && lift_ > 0) {
        // Half lifted, the scale is 1.03: a width of 100 becomes 103, 1.5 more on each side.
        const double scale = 1 + previewLiftScale * lift_;
        const QPointF c = r.center();
        r = QRectF(c.x() - r.width() * scale / 2, c.y() - r.height() * scale / 2, r.width() * scale,
                   r.height() * scale);
    }
    return r;
}

void StripPreview::relayout(bool animated, RectGlide::Targets startFrom) {
    // Lets paintEvent() notice a layout made for another size and redo it before drawing.
    laidOutSize_ = size();
    RectGlide::Targets targets;
    const korvix_app::geometry::Size size{double(width()), double(height())};
    if (spatial()) {
        rest_.clear();
        auto rects = StripPreviewLayout::spatialRects(model_, size);
        // A column without a rectangle gets no target, and shownRect() then falls back to an empty
        // one.
        for (std::size_t i = 0; i < rects.size(); ++i)
            if (rects[i]) targets.emplace(model_.columns[i].id, previewQRect(*rects[i]));
    } else {
        rest_ = StripPreviewLayout::flowingRects(model_, size, options_.spacing);
        // Keyed by id, not by index, so a column that changes its position in the row glides there
        // from its old place.
        for (std::size_t i = 0; i < rest_.size(); ++i) targets.emplace(model_.columns[i].id, previewQRect(rest_[i]));
    }
    // Reset only when the count differs: a resize in mid-drag keeps the offsets already shown.
    if (shownOffsets_.size() != model_.columns.size()) shownOffsets_.assign(model_.columns.size(), 0);
    auto animation = animated ? motion::animationFor(motion::AnimationKind::move, motion::motionReduced(this))
                              : std::nullopt;
    glide_.retarget(
        std::move(targets), animation,
        [this] {
            placeButtons();
            update();
        },
        startFrom);
}

void StripPreview::resizeEvent(QResizeEvent*) {
    // A new size is no change of the strip: shown at once.
    relayout(false);
}

// Matches buttons to tiles by window id. A button whose window is still shown moves from buttons_
// to the new map, and whatever remains in buttons_ at the end is dropped. Reuse matters during a
// drag, because the button that was pressed is the one delivering the mouse events.
void StripPreview::placeButtons() {
    if (!options_.onSelect) {
        for (auto& [id, button] : buttons_) previewDropButton(button);
        buttons_.clear();
        return;
    }
    std::map<std::int64_t, QPointer<StripTileButton>> placed;
    const bool spatialLayout = spatial();
    for (std::size_t i = 0; i < model_.columns.size(); ++i) {
        const auto& column = model_.columns[i];
        if (spatialLayout && !column.spatialFrame) continue;
        const bool dragged = drag_ && std::size_t(drag_->index) == i;
        // The same arguments as in paintContent(), so the buttons lie over the painted tiles.
        for (const auto& tile : columnTiles(column, previewRect(shownRect(i)), model_.vertical, 3)) {
            const std::int64_t id = tile.window->id;
            QPointer<StripTileButton> button;
            if (auto found = buttons_.find(id); found != buttons_.end() && found->second) {
                button = found->second;
                buttons_.erase(found);
                button->follow(model_, *tile.window);
            } else {
                button = new StripTileButton(model_, *tile.window, [this](std::int64_t windowID) {
                    // justDragged_ stays set from the start of a drag until 0.2 s after the drop,
                    // so a click arriving in that time selects nothing.
                    if (!justDragged_ && options_.onSelect) options_.onSelect(windowID);
                }, this);
                button->installEventFilter(this);
                button->show();
            }
            // Rounds outwards to whole points, so the button covers its tile: edges at 10.4 and
            // 50.2 become 10 and 51.
            button->setGeometry(previewQRect(tile.rect).toAlignedRect());
            if (dragged) button->raise();
            placed.emplace(id, button);
        }
    }
    for (auto& [id, button] : buttons_) previewDropButton(button);
    buttons_ = std::move(placed);
}

void StripPreview::paintEvent(QPaintEvent*) {
    if (size() != laidOutSize_) relayout(false);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (options_.fadesEnds)
        paintWithFadedEnds(painter, size(), model_.vertical, [this](QPainter& p) { paintContent(p); });
    else
        paintContent(painter);
}

void StripPreview::paintContent(QPainter& p) {
    const theme::Appearance look = theme::Appearance::current();
    const bool spatialLayout = spatial();
    auto paintColumn = [&](std::size_t i) {
        for (const auto& tile : columnTiles(model_.columns[i], previewRect(shownRect(i)), model_.vertical, 3)) {
            MiniWindowTile mini{*tile.window};
            mini.iconSize = options_.iconSize;
            mini.showsChrome = options_.showsChrome;
            mini.badge = tile.badge;
            mini.vertical = model_.vertical;
            mini.paint(p, previewQRect(tile.rect), look);
        }
    };
    const std::optional<std::size_t> dragged = drag_ ? std::optional(std::size_t(drag_->index)) : std::nullopt;
    for (std::size_t i = 0; i < model_.columns.size(); ++i) {
        if (spatialLayout && !model_.columns[i].spatialFrame) continue;
        // After a drop drag_ is empty but lifted_ remains until the offsets have settled, which
        // keeps the column out of this pass and on top while it sinks back.
        if (dragged == i || (lifted_ && std::size_t(*lifted_) == i)) continue;
        p.save();
        p.setOpacity(drag_ ? 0.85 : 1);
        paintColumn(i);
        p.restore();
    }
    // The lifted column on top, with its shadow.
    std::optional<std::size_t> top = dragged ? dragged : lifted_ ? std::optional(std::size_t(*lifted_)) : std::nullopt;
    if (top && *top < model_.columns.size()) {
        const QRectF r = shownRect(*top);
        const double strength = drag_ ? 1 : lift_;
        // Widest first, with spreads of 10, 6.7 and 3.3. At full strength each layer has an alpha
        // of 0.1, and where all three overlap they add up to about 0.27.
        for (int layer = 3; layer >= 1; --layer) {
            const double spread = 10.0 * layer / 3;
            QPainterPath shadow;
            shadow.addRoundedRect(r.translated(0, 4).adjusted(-spread / 2, -spread / 2, spread / 2, spread / 2),
                                  7 + spread / 2, 7 + spread / 2);
            p.fillPath(shadow, QColor::fromRgbF(0, 0, 0, float(0.3 * strength / 3)));
        }
        paintColumn(*top);
    }
    // The drop line, in the middle of the gap the column would land in.
    if (lineOpacity_ > 0) {
        const QRectF line = model_.vertical ? QRectF(0, lineAt_ - 1, width(), 2) : QRectF(lineAt_ - 1, 0, 2, height());
        const QColor brand = Theme::brand().resolve(look);
        p.save();
        p.setOpacity(p.opacity() * lineOpacity_);
        // Two halos around the 2-point line, 10 and then 6 points across, drawn before the line so
        // that it stays crisp on top.
        for (int layer = 2; layer >= 1; --layer) {
            QColor glow = brand;
            glow.setAlphaF(0.7f / 2);
            const double spread = 2.0 * layer;
            p.setPen(Qt::NoPen);
            p.setBrush(glow);
            const QRectF halo = line.adjusted(-spread, -spread, spread, spread);
            p.drawRoundedRect(halo, std::min(halo.width(), halo.height()) / 2, std::min(halo.width(), halo.height()) / 2);
        }
        p.setBrush(brand);
        p.drawRoundedRect(line, 1, 1);
        p.restore();
    }
}

std::optional<double> StripPreview::dropLineAt() const {
    if (!drag_) return std::nullopt;
    const auto t = target();
    // A column that would land where it came from gets no line.
    if (!t || *t == drag_->index) return std::nullopt;
    // The gaps before the first and after the last column lie just outside the row: the line
    // is kept inside it there, so a drop at either end is marked too.
    const double extent = model_.vertical ? height() : width();
    // In an extent of 300 the centre stays between 1 and 299, so the 2-point line is fully
    // visible. The max() keeps the upper bound from dropping below the lower one in a tiny widget,
    // which std::clamp does not allow.
    return std::clamp(leadingEdge() + StripPreviewLayout::dropLine(*t, drag_->index, lengths(), options_.spacing), 1.0,
                      std::max(extent - 1, 1.0));
}

std::optional<std::int64_t> StripPreview::columnAt(QPointF point) const {
    // Tests the columns as shown, offsets included; where two overlap, the lower index wins.
    for (std::size_t i = 0; i < model_.columns.size(); ++i)
        if (shownRect(i).contains(point)) return std::int64_t(i);
    return std::nullopt;
}

// Only notes a possible drag. Without onMove, in a spatial strip or between columns, press_ stays
// empty, and moveTo() and releaseAt() then return false.
void StripPreview::pressAt(QPointF point) {
    press_.reset();
    if (!options_.onMove || spatial()) return;
    if (auto column = columnAt(point)) press_ = Press{*column, point};
}

// Returns true once a drag is under way, which tells eventFilter() to keep the event from the
// button.
bool StripPreview::moveTo(QPointF point) {
    if (!press_) return false;
    const QPointF moved = point - press_->at;
    const double along = model_.vertical ? moved.y() : moved.x();
    if (!drag_) {
        // Movement in any direction counts towards the threshold, but only the part along the
        // strip moves the column: 3 across and 4 along make a distance of 5 and an offset of 4.
        if (std::hypot(moved.x(), moved.y()) < dragThreshold) return false;
        drag_ = Drag{press_->column, along};
        justDragged_ = true;
        // A reset still waiting from the previous drag would clear justDragged_ in the middle of
        // this one.
        if (justDraggedReset_) {
            motion::AnimationDriver::executor().cancel(justDraggedReset_);
            justDraggedReset_ = {};
        }
        // A settling animation still running would overwrite the lift set below.
        offsetTween_.stop();
        lifted_ = press_->column;
        lift_ = 1;
    } else {
        drag_->offset = along;
    }
    const auto t = target();
    // Restarted only when the target changes; doing so on every move would begin the animation
    // again each time.
    if (t != shownTarget_) {
        shownTarget_ = t;
        retargetOffsets(true);
    }
    placeButtons();
    update();
    return true;
}

bool StripPreview::releaseAt(QPointF point) {
    if (!press_) return false;
    if (!drag_) {
        press_.reset();
        return false;
    }
    // Takes in the release point, so the drop is decided where the mouse button came up.
    moveTo(point);
    press_.reset();
    const Drag ended = *drag_;
    const auto move = StripPreviewLayout::drop(model_, ended, lengths(), options_.spacing);
    // Everything glides back into the row; the caller's new model shows the new order.
    if (std::size_t(ended.index) < shownOffsets_.size()) shownOffsets_[std::size_t(ended.index)] = ended.offset;
    // The last offset has just been stored in shownOffsets_, so without drag_ the column is still
    // shown where it was let go, and the glide back starts there.
    drag_.reset();
    shownTarget_.reset();
    retargetOffsets(true);
    // The widget may be gone by the time the callback runs.
    QPointer<StripPreview> self(this);
    justDraggedReset_ = motion::AnimationDriver::executor().postAfter(korvix_app::runtime::seconds(0.2), [self] {
        if (!self) return;
        self->justDragged_ = false;
        self->justDraggedReset_ = {};
    });
    // Comes last because the caller may answer with setModel(), which replaces the state used
    // above.
    if (move && options_.onMove) options_.onMove(move->windowID, move->position);
    return true;
}

// One tween carries the offsets, the lift and the drop line from what is shown now to what the
// current drag asks for. Without a drag, the lift and the line's opacity go to 0.
void StripPreview::retargetOffsets(bool animated) {
    const auto lens = lengths();
    const auto t = target();
    const std::size_t n = model_.columns.size();
    fromOffsets_ = shownOffsets_;
    fromOffsets_.resize(n, 0);
    toOffsets_.assign(n, 0);
    // The dragged column aims for 0 here, as shownRect() takes its offset from drag_ instead.
    for (std::size_t i = 0; i < n; ++i)
        toOffsets_[i] = drag_ && std::size_t(drag_->index) == i
                            ? 0
                            : StripPreviewLayout::dragOffset(std::int64_t(i), drag_, t, lens, options_.spacing);
    const double liftFrom = lift_, liftTo = drag_ ? 1 : 0;
    // The line fades in where it appears, glides between gaps and fades out where it was.
    const auto line = dropLineAt();
    const double opacityFrom = lineOpacity_, opacityTo = line ? 1 : 0;
    // A visible line at 120 with a new gap at 200 travels from 120 to 200; a hidden one starts at
    // 200; without a gap it stays at 120.
    const double atFrom = lineOpacity_ > 0 ? lineAt_ : line.value_or(lineAt_), atTo = line.value_or(atFrom);
    const bool reduced = motion::motionReduced(this);
    auto animation = animated && !reduced ? std::optional(Theme::Motion::glide()) : std::nullopt;
    QPointer<StripPreview> self(this);
    offsetTween_.start(
        animation,
        [this, liftFrom, liftTo, opacityFrom, opacityTo, atFrom, atTo](double progress) {
            shownOffsets_.resize(fromOffsets_.size());
            for (std::size_t i = 0; i < fromOffsets_.size(); ++i)
                shownOffsets_[i] = fromOffsets_[i] + (toOffsets_[i] - fromOffsets_[i]) * progress;
            lift_ = liftFrom + (liftTo - liftFrom) * progress;
            lineOpacity_ = opacityFrom + (opacityTo - opacityFrom) * progress;
            lineAt_ = atFrom + (atTo - atFrom) * progress;
            placeButtons();
            update();
        },
        [this] {
            if (!drag_) lifted_.reset();
        });
}

void StripPreview::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressAt(event->position());
}

void StripPreview::mouseMoveEvent(QMouseEvent* event) { moveTo(event->position()); }

void StripPreview::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) releaseAt(event->position());
}

// The buttons lie over the tiles and get the mouse first, so their events are observed here and
// mapped to this widget's coordinates. The press passes through to keep clicks working; moves and
// the release are held back only when they belong to a drag.
bool StripPreview::eventFilter(QObject* watched, QEvent* event) {
    auto* button = qobject_cast<StripTileButton*>(watched);
    if (!button || !options_.onMove) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) pressAt(button->mapTo(this, mouse->position()));
            return false;  // the button is pressed as usual
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            return moveTo(button->mapTo(this, mouse->position()));
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) return false;
            // Without a drag the release goes on to the button and can become a click. After one
            // it is withheld, so the pressed state has to be cleared by hand.
            if (!releaseAt(button->mapTo(this, mouse->position()))) return false;
            // The drag took the gesture: no click.
            button->setDown(false);
            return true;
        }
        default: return QWidget::eventFilter(watched, event);
    }
}

}  // namespace korvix_ui::design
