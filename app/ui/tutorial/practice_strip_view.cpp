/*
 * Shows the mock strip as a scrolling lane of window tiles and tab chips, and reports clicks on
 * them. relayout() turns the strip into target rectangles, which a glide moves towards while a
 * separate animation scrolls the lane. The pictures are painted in paintEvent(), while invisible
 * buttons laid over them by placeButtons() take the clicks. Both read the same layout, glide and
 * offset, so any change to these has to be followed by placing the buttons and repainting. A click
 * only calls the focus callback; the view changes when the owner passes in a new strip.
 */
#include "app/ui/tutorial/practice_strip_view.h"

#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "app/core/localization/localizer.h"
#include "app/core/localization/safe_format.h"
#include "app/ui/design/continuous_shape.h"
#include "app/ui/motion/motion.h"
#include "app/ui/theme/system_look.h"
#include "app/ui/theme/theme.h"
#include "app/ui/tutorial/practice_drawing.h"

namespace korvix_ui::tutorial {

namespace {

namespace core = korvix_app;
using core::localization::L;
using core::tutorial::PracticeStrip;
using core::tutorial::PracticeStripLayout;
using theme::Theme;

QRectF toQ(const core::geometry::Rect& r) { return {r.x, r.y, r.width, r.height}; }

// Tiles and chips share one glide, so their keys carry different prefixes: window 3 is "w3" as a
// tile and "t3" as a chip and can move separately in each role.
std::string tileKey(std::int64_t window) { return "w" + std::to_string(window); }
std::string chipKey(std::int64_t window) { return "t" + std::to_string(window); }

}  // namespace

PracticeHitButton::PracticeHitButton(QWidget* parent) : QAbstractButton(parent) {
    // The checked state marks the focused window's tile or the shown tab's chip; placeButtons()
    // sets it.
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoSystemBackground);
}

PracticeStripView::PracticeStripView(PracticeStrip strip, bool vertical, FocusAction focus, QWidget* parent)
    : QWidget(parent), strip_(std::move(strip)), vertical_(vertical), focus_(std::move(focus)) {
    // The first column stays at the left in every language.
    setLayoutDirection(Qt::LeftToRight);
    setFixedHeight(int(PracticeStripLayout::laneHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A change of the system look affects colours but no positions, so repainting is enough.
    connect(&theme::SystemLookCenter::instance(), &theme::SystemLookCenter::changed, this, [this] { update(); });
    // The first layout is placed at once, as there is no earlier position to glide from.
    relayout(false, false);
}

QSize PracticeStripView::sizeHint() const { return {532, int(PracticeStripLayout::laneHeight)}; }
QSize PracticeStripView::minimumSizeHint() const { return {124, int(PracticeStripLayout::laneHeight)}; }

// Lays out and centres again even when the strip is equal to the old one, so the caller should
// compare first.
void PracticeStripView::setStrip(PracticeStrip strip) {
    strip_ = std::move(strip);
    relayout(true, true);
}

void PracticeStripView::setVertical(bool vertical) {
    // Lets the owner pass the orientation on each refresh without restarting the movement or
    // losing the scroll position.
    if (vertical == vertical_) return;
    vertical_ = vertical;
    relayout(true, true);
}

// Gives null when the window has no tile at present, for instance while another tab of its column
// is shown.
PracticeHitButton* PracticeStripView::tileButton(std::int64_t window) const {
    auto found = tiles_.find(window);
    return found == tiles_.end() ? nullptr : found->second.data();
}

PracticeHitButton* PracticeStripView::chipButton(std::int64_t window) const {
    auto found = chips_.find(window);
    return found == chips_.end() ? nullptr : found->second.data();
}

// A resize takes effect at once; gliding would leave the tiles trailing behind the lane's edge.
void PracticeStripView::resizeEvent(QResizeEvent*) { relayout(false, false); }

// The tallest chip sets the row's height. A column without tabs has no chips, so the result is 0.
double PracticeStripView::tabRowHeight(const PracticeStripLayout::Column& column) const {
    double height = 0;
    for (const Chip& chip : chips(column)) height = std::max(height, chip.frame.height());
    return height;
}

std::vector<PracticeStripView::Chip> PracticeStripView::chips(const PracticeStripLayout::Column& column) const {
    std::vector<Chip> out;
    // Returning here also keeps the gap count below from being taken as zero minus one.
    if (!column.tabbed || column.tabs.empty()) return out;
    std::vector<QString> titles;
    for (std::int64_t window : column.tabs) titles.push_back(QString::fromStdString(L(PracticeStrip::name(window))));
    const std::vector<QSizeF> sizes = chipSizes(titles, column.frame.width);
    double total = 0;
    for (const QSizeF& size : sizes) total += size.width();
    total += chipSpacing * double(sizes.size() - 1);
    // The row is centred over its column. For a column at 100, 200 wide, chips of 60 and 80 take
    // 144 with their gap, so they start at 128 and 192. Chips too wide for the column start at its
    // left edge instead of spilling out on both sides.
    double x = column.frame.x + std::max(0.0, (column.frame.width - total) / 2);
    double rowHeight = 0;
    for (const QSizeF& size : sizes) rowHeight = std::max(rowHeight, size.height());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // A one-line chip is centred beside a two-line one.
        const double y = column.frame.y + (rowHeight - sizes[i].height()) / 2;
        out.push_back({column.tabs[i], QRectF(QPointF(x, y), sizes[i])});
        x += sizes[i].width() + chipSpacing;
    }
    return out;
}

// Works out the layout for the current size and sends tiles and chips to their new places.
// `animated` chooses between gliding and jumping; `recentre` chooses between scrolling to the
// layout's centred offset and staying as near as possible to the present target.
void PracticeStripView::relayout(bool animated, bool recentre) {
    // Remembered so that paintEvent() can tell when the size has changed since the last layout.
    laidOutSize_ = size();
    layout_ = PracticeStripLayout::make(strip_, vertical_, {double(width()), double(height())});
    design::RectGlide::Targets targets;
    for (const auto& column : layout_.columns) {
        const auto tiles = PracticeStripLayout::tileFrames(column, tabRowHeight(column));
        // tiles[i] belongs to column.shown[i]; the two lists are read in parallel here, in
        // placeButtons() and in paintEvent().
        for (std::size_t i = 0; i < tiles.size(); ++i) targets.emplace(tileKey(column.shown[i]), toQ(tiles[i]));
        for (const Chip& chip : chips(column)) targets.emplace(chipKey(chip.window), chip.frame);
    }
    const bool reduced = motion::motionReduced(this);
    auto animation = animated ? motion::animationFor(motion::AnimationKind::move, reduced) : std::nullopt;
    // The callback moves the buttons along with the glide, so a tile can be clicked where it is
    // seen while still moving.
    glide_.retarget(std::move(targets), animation, [this] {
        placeButtons();
        update();
    });

    const double visible = vertical_ ? height() : width();
    if (recentre) {
        offsetTarget_ = layout_.centredOffset(visible);
        const double from = offset_;
        const double to = offsetTarget_;
        // Both ends are copied, because offset_ changes with each step. From 0 to 120, a progress
        // of 0.5 puts the lane at 60.
        scroll_.start(animation, [this, from, to](double p) { setOffset(from + (to - from) * p); });
    } else {
        scroll_.stop();
        // The target is clamped, not the offset shown, so a resize during a scroll lands where the
        // scroll was heading, within the new limits.
        offsetTarget_ = PracticeStripLayout::clampedOffset(offsetTarget_, layout_.contentLength, visible);
        setOffset(offsetTarget_);
    }
}

// The buttons are child widgets and do not follow the painter's translation, so each change of
// offset has to move them too.
void PracticeStripView::setOffset(double offset) {
    offset_ = offset;
    placeButtons();
    update();
}

// Content moves against the offset: scrolled by 120, a horizontal lane draws its content 120
// further left.
QPointF PracticeStripView::contentOrigin() const { return vertical_ ? QPointF(0, -offset_) : QPointF(-offset_, 0); }

// Reuses the button a window already has, creates those that are missing and drops the rest. Each
// one found is taken out of the old map and put in a new one, so what remains in the old map at
// the end is no longer needed.
void PracticeStripView::placeButtons() {
    const QPointF origin = contentOrigin();
    const QRectF lane = rect();
    auto place = [&](std::map<std::int64_t, QPointer<PracticeHitButton>>& pool,
                     std::map<std::int64_t, QPointer<PracticeHitButton>>& placed, std::int64_t window,
                     const QRectF& content, const QString& label, bool selected) {
        QPointer<PracticeHitButton> button;
        if (auto found = pool.find(window); found != pool.end() && found->second) {
            button = found->second;
            pool.erase(found);
        } else {
            button = new PracticeHitButton(this);
            // The window is captured by value and a button stays with its window, so the
            // connection remains right when the button is reused.
            connect(button, &QAbstractButton::clicked, this, [this, window] {
                if (focus_) focus_(window);
            });
        }
        const QRectF shown = content.translated(origin);
        // Rounded outwards to whole pixels, so the button covers the full tile even at fractional
        // positions during a glide.
        button->setGeometry(shown.toAlignedRect());
        if (button->accessibleName() != label) button->setAccessibleName(label);
        button->setChecked(selected);
        // Items scrolled out of the lane cannot be reached.
        button->setVisible(shown.intersects(lane));
        placed.emplace(window, button);
    };

    std::map<std::int64_t, QPointer<PracticeHitButton>> tiles;
    std::map<std::int64_t, QPointer<PracticeHitButton>> chipButtons;
    for (const auto& column : layout_.columns) {
        const auto frames = PracticeStripLayout::tileFrames(column, tabRowHeight(column));
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const std::int64_t window = column.shown[i];
            // The glide gives the rectangle shown at this moment; the final frame is passed along
            // with the key.
            const QRectF content = glide_.shown(tileKey(window), toQ(frames[i]));
            place(tiles_, tiles, window, content, tileLabel(window), window == strip_.focused());
            tiles[window]->setObjectName(QStringLiteral("practice.window.%1").arg(window));
        }
        for (const Chip& chip : chips(column)) {
            const QRectF content = glide_.shown(chipKey(chip.window), chip.frame);
            place(chips_, chipButtons, chip.window, content,
                  QString::fromStdString(L(PracticeStrip::name(chip.window))), chip.window == column.shown.front());
            chipButtons[chip.window]->setObjectName(QStringLiteral("practice.tab.%1").arg(chip.window));
        }
    }
    for (auto* pool : {&tiles_, &chips_})
        for (auto& [window, button] : *pool)
            if (button) {
                // Hidden at once because deleteLater() waits for the event loop. Deleting directly
                // could destroy a button whose own click led here through the focus callback and a
                // new strip.
                button->hide();
                button->deleteLater();
            }
    tiles_ = std::move(tiles);
    chips_ = std::move(chipButtons);
}

void PracticeStripView::paintEvent(QPaintEvent*) {
    // Catches a size that has not been laid out yet before anything is drawn with the old frames.
    if (size() != laidOutSize_) relayout(false, false);
    const theme::Appearance look = theme::Appearance::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath lane = design::continuousRoundedRect(rect(), PracticeStripLayout::laneRadius);
    painter.fillPath(lane, Theme::desk().resolve(look));

    painter.save();
    painter.setClipPath(lane);
    // The clip is set before the translation, so it stays fixed to the lane while the content
    // moves beneath it.
    painter.translate(contentOrigin());
    for (const auto& column : layout_.columns) {
        for (const Chip& chip : chips(column))
            paintChip(painter, glide_.shown(chipKey(chip.window), chip.frame),
                      QString::fromStdString(L(PracticeStrip::name(chip.window))),
                      chip.window == column.shown.front(), look);
        const auto frames = PracticeStripLayout::tileFrames(column, tabRowHeight(column));
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const std::int64_t window = column.shown[i];
            PracticeTile tile;
            tile.name = QString::fromStdString(L(PracticeStrip::name(window)));
            tile.compact = column.compact;
            tile.focused = window == strip_.focused();
            tile.paint(painter, glide_.shown(tileKey(window), toQ(frames[i])), look);
        }
    }
    painter.restore();

    QColor border = Theme::hairline().resolve(look);
    // The edge is drawn at half strength unless increased contrast is on.
    if (!look.increasedContrast) border.setAlphaF(border.alphaF() * 0.5f);
    painter.setPen(QPen(border, 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(design::continuousRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25),
                                                   PracticeStripLayout::laneRadius - 0.25));
}

void PracticeStripView::wheelEvent(QWheelEvent* event) {
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    // Touchpads report pixels, which are used as they are. A plain wheel reports angles, which are
    // halved, so a usual notch of 120 scrolls 60. A horizontal lane falls back to the vertical
    // delta when there is no sideways one, so an ordinary wheel moves it too.
    double along = vertical_ ? (pixels.isNull() ? angle.y() / 2.0 : pixels.y())
                             : (pixels.isNull() ? (angle.x() != 0 ? angle.x() : angle.y()) / 2.0
                                                : (pixels.x() != 0 ? pixels.x() : pixels.y()));
    const double visible = vertical_ ? height() : width();
    // A running scroll animation would overwrite the user's offset on its next step.
    scroll_.stop();
    // Counted from the offset on screen, so scrolling takes over from where the lane is seen. At
    // 100, a notch of +60 leads to 40, before clamping to the content's length.
    offsetTarget_ = PracticeStripLayout::clampedOffset(offset_ - along, layout_.contentLength, visible);
    setOffset(offsetTarget_);
    // Accepting the event keeps it from also scrolling a parent, even when the lane is already at
    // its end.
    event->accept();
}

}  // namespace korvix_ui::tutorial
