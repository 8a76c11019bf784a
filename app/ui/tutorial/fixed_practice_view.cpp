/*
 * Draws a mock desktop whose windows can be opened, closed, focused and tabbed, and keeps its
 * painted picture and its clickable buttons in step. The view owns the practice state: a button,
 * the capacity choice or a click on a tile or tab goes through change(), which edits that state,
 * and refresh() then hands a copy to the desktop and updates the controls. The desktop turns the
 * copy into target rectangles for its glide, whose callback places invisible-to-layout hit buttons
 * and asks for a repaint. Painting and button placement read the same glide rectangles and tab
 * offsets, so a click lands on what is drawn.
 */
#include "app/ui/tutorial/fixed_practice_view.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "app/core/localization/localizer.h"
#include "app/ui/controls/localized.h"
#include "app/core/tutorial/fixed_practice_plan.h"
#include "app/core/tutorial/practice_strip.h"
#include "app/ui/controls/segmented.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/design/continuous_shape.h"
#include "app/ui/design/mini_window_tile.h"
#include "app/ui/motion/motion.h"
#include "app/ui/theme/system_look.h"
#include "app/ui/theme/theme.h"
#include "app/ui/tutorial/adaptive_grid_layout.h"
#include "app/ui/tutorial/practice_button.h"
#include "app/ui/tutorial/practice_drawing.h"
#include "app/ui/tutorial/practice_strip_view.h"

namespace korvix_ui::tutorial {

using controls::localized;

namespace {

namespace core = korvix_app;
using core::localization::L;
using core::settings::LayoutMode;
using core::tutorial::FixedPracticePlan;
using core::tutorial::PracticeFixedLayout;
using core::tutorial::PracticeStrip;
using theme::Theme;

// The glide keys its rectangles by string, so a slot with id 3 travels under "s3". Targets, button
// placement and painting must build the key here, or a slot would not find its rectangle.
std::string slotKey(std::int64_t id) { return "s" + std::to_string(id); }

// The slot's tile and tab row within its rectangle.
QRectF tabRowIn(const QRectF& slot, bool tabs) {
    return tabs ? QRectF(slot.left(), slot.top(), slot.width(), FixedPracticeDesktop::tabRowHeight) : QRectF();
}
// With tabs, the tile gives up the 24-point row and a 4-point gap: a slot 100 high leaves a tile
// 72 high, starting 28 lower. A slot lower than 28 gets height 0 instead of a negative one.
QRectF tileIn(const QRectF& slot, bool tabs) {
    if (!tabs) return slot;
    const double used = FixedPracticeDesktop::tabRowHeight + 4;
    return QRectF(slot.left(), slot.top() + used, slot.width(), std::max(0.0, slot.height() - used));
}

core::strip::StripModel::Window tileWindow(std::int64_t id, bool focused) {
    return {id, "", std::string(FixedPracticePlan::symbol(id)), L(PracticeStrip::name(id)), focused};
}

}  // namespace

FixedPracticeDesktop::FixedPracticeDesktop(PracticeFixedLayout desk, LayoutMode mode, SelectAction select,
                                           QWidget* parent)
    : QWidget(parent), desk_(std::move(desk)), mode_(mode), select_(std::move(select)) {
    // The slots never mirror.
    setLayoutDirection(Qt::LeftToRight);
    // The height never follows the parent: 240 for the slots plus 8 above and below, 256 in all.
    // Only the width stretches.
    setFixedHeight(areaHeight + 2 * margin);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Colours are resolved while painting, so a change of the system look needs a repaint but no
    // new layout.
    connect(&theme::SystemLookCenter::instance(), &theme::SystemLookCenter::changed, this, [this] { update(); });
    relayout(false);
}

// The view calls this after every edit, including edits that changed nothing. Returning early on
// an equal desk keeps such an edit from retargeting the glide.
void FixedPracticeDesktop::setDesk(PracticeFixedLayout desk) {
    if (desk == desk_) return;
    desk_ = std::move(desk);
    relayout(true);
}

void FixedPracticeDesktop::setMode(LayoutMode mode) {
    if (mode == mode_) return;
    mode_ = mode;
    relayout(true);
}

// At the hinted size of 520 by 256 this is the rectangle at (8, 8), 504 wide and 240 high.
QRectF FixedPracticeDesktop::area() const { return QRectF(rect()).adjusted(margin, margin, -margin, -margin); }

void FixedPracticeDesktop::resizeEvent(QResizeEvent*) { relayout(false); }

// Lays the chips out from x = 0 in row coordinates, each centred vertically in the 24-point row. A
// slot with fewer than two windows has no row and gives an empty list. Callers add the row's
// position and subtract the scroll themselves.
std::vector<FixedPracticeDesktop::Tab> FixedPracticeDesktop::tabs(const PracticeFixedLayout::Slot& slot) const {
    std::vector<Tab> out;
    if (slot.windows.size() < 2) return out;
    std::vector<QString> titles;
    for (std::int64_t window : slot.windows) titles.push_back(localized(PracticeStrip::name(window)));
    // The huge width keeps the chips from being limited by the slot; what does not fit is reached
    // through tabScroll().
    const auto sizes = chipSizes(titles, 1e9);  // a scrolling row: every title on one line
    double x = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        out.push_back({slot.windows[i], QRectF(x, (tabRowHeight - sizes[i].height()) / 2, sizes[i].width(),
                                               sizes[i].height())});
        x += sizes[i].width() + chipSpacing;
    }
    return out;
}

// Centres the selected tab as far as the ends of the row allow. With content 300 wide in a row of
// 100, a tab centred at 150 scrolls by 100, while one centred at 280 would ask for 230 and is held
// at 200. The inner maximum keeps the upper bound from falling below 0 when the content is
// narrower than the row, which std::clamp requires.
double FixedPracticeDesktop::tabScroll(const PracticeFixedLayout::Slot& slot, double rowWidth) const {
    const auto row = tabs(slot);
    if (row.empty()) return 0;
    const double content = row.back().frame.right();
    for (const Tab& tab : row)
        if (tab.window == slot.selected)
            return std::clamp(tab.frame.center().x() - rowWidth / 2, 0.0, std::max(0.0, content - rowWidth));
    return 0;
}

// Reads the offset stored by the last placeButtons() instead of computing it again, so painted
// chips match the placed buttons. A slot without tabs has no entry and reports 0.
double FixedPracticeDesktop::tabOffset(std::int64_t slot) const {
    auto found = tabOffsets_.find(slot);
    return found == tabOffsets_.end() ? 0 : found->second;
}

// Rebuilds the shown slots and their targets from the desk, the mode and the present size. Changes
// of desk or mode pass true and may glide; a resize passes false, so the slots follow the widget's
// edge directly.
void FixedPracticeDesktop::relayout(bool animated) {
    // Recorded first so that paintEvent() can tell whether the targets belong to the size it is
    // painting.
    laidOutSize_ = size();
    shown_ = FixedPracticePlan::shown(desk_);
    const auto frames = FixedPracticePlan::frames(mode_, shown_.size());
    const QRectF drawing = area();
    design::RectGlide::Targets targets;
    // The plan gives frames as fractions of the drawing area, matched to the slots by index; the
    // double bound guards against lists of different length. In an area starting at 8 and 504
    // wide, x = 0.5 becomes 8 + 252 = 260.
    for (std::size_t i = 0; i < shown_.size() && i < frames.size(); ++i) {
        const auto& f = frames[i];
        if (f.isNull()) continue;
        targets.emplace(slotKey(shown_[i].id()),
                        QRectF(drawing.left() + f.x * drawing.width(), drawing.top() + f.y * drawing.height(),
                               f.width * drawing.width(), f.height * drawing.height()));
    }
    const auto animation =
        animated ? motion::animationFor(motion::AnimationKind::move, motion::motionReduced(this)) : std::nullopt;
    glide_.retarget(std::move(targets), animation, [this] {
        placeButtons();
        update();
    });
}

// Reports the glide's current rectangles, which during a movement differ from the targets. Slots
// without a rectangle are left out.
std::map<std::int64_t, QRectF> FixedPracticeDesktop::slotFrames() const {
    std::map<std::int64_t, QRectF> out;
    for (const auto& slot : shown_) {
        const QRectF r = glide_.shown(slotKey(slot.id()), QRectF());
        if (!r.isNull()) out.emplace(slot.id(), r);
    }
    return out;
}

// Tiles are filed under the window they show, so a window hidden behind another tab gives null
// here. The QPointer also yields null if the button has been destroyed.
PracticeHitButton* FixedPracticeDesktop::tileButton(std::int64_t window) const {
    auto found = tiles_.find(window);
    return found == tiles_.end() ? nullptr : found->second.data();
}

PracticeHitButton* FixedPracticeDesktop::tabButton(std::int64_t window) const {
    auto found = tabs_.find(window);
    return found == tabs_.end() ? nullptr : found->second.data();
}

// Brings the hit buttons in line with the glide's current rectangles. Buttons still needed move
// from the old maps into new ones, missing ones are created, and whatever stays behind in the old
// maps is removed at the end.
void FixedPracticeDesktop::placeButtons() {
    auto reuse = [this](std::map<std::int64_t, QPointer<PracticeHitButton>>& pool, std::int64_t key) {
        if (auto found = pool.find(key); found != pool.end() && found->second) {
            QPointer<PracticeHitButton> button = found->second;
            // Taking the button out of the pool marks it as used; one left in would be hidden and
            // deleted by the clean-up below.
            pool.erase(found);
            return button;
        }
        QPointer<PracticeHitButton> button = new PracticeHitButton(this);
        // Qt does not show a child added to an already visible parent by itself.
        button->show();
        return button;
    };
    std::map<std::int64_t, QPointer<PracticeHitButton>> tiles;
    std::map<std::int64_t, QPointer<PracticeHitButton>> tabButtons;
    std::map<std::int64_t, double> offsets;
    for (const auto& slot : shown_) {
        const QRectF frame = glide_.shown(slotKey(slot.id()), QRectF());
        if (frame.isNull()) continue;
        const bool hasTabs = slot.windows.size() >= 2;
        QPointer<PracticeHitButton> tile = reuse(tiles_, slot.selected);
        // A reused button still carries its earlier connection. Without this, each placement would
        // add another one and a single click would select several times.
        tile->disconnect(this);
        const std::int64_t selected = slot.selected;
        connect(tile, &QAbstractButton::clicked, this, [this, selected] {
            if (select_) select_(selected);
        });
        tile->setObjectName(QStringLiteral("practice.window.%1").arg(selected));
        tile->setAccessibleName(tileLabel(selected));
        tile->setChecked(desk_.focused() == selected);
        tile->setGeometry(tileIn(frame, hasTabs).toAlignedRect());
        tiles.emplace(selected, tile);

        if (!hasTabs) continue;
        const QRectF row = tabRowIn(frame, true);
        const double offset = tabScroll(slot, row.width());
        offsets.emplace(slot.id(), offset);
        for (const Tab& tab : tabs(slot)) {
            QPointer<PracticeHitButton> button = reuse(tabs_, tab.window);
            button->disconnect(this);
            const std::int64_t window = tab.window;
            connect(button, &QAbstractButton::clicked, this, [this, window] {
                if (select_) select_(window);
            });
            button->setObjectName(QStringLiteral("practice.tab.%1").arg(window));
            button->setAccessibleName(localized(PracticeStrip::name(window)));
            button->setChecked(window == slot.selected);
            // Moves the tab from row coordinates to the widget, then cuts it to the row, so a
            // button never takes clicks outside the visible part. A tab scrolled fully out has an
            // empty rectangle and is hidden, and shown again once it returns.
            const QRectF placed = tab.frame.translated(row.left() - offset, row.top()).intersected(row);
            button->setGeometry(placed.toAlignedRect());
            button->setVisible(!placed.isEmpty());
            tabButtons.emplace(window, button);
        }
    }
    for (auto* pool : {&tiles_, &tabs_})
        for (auto& [key, button] : *pool)
            if (button) {
                button->hide();
                // Deletion waits for the event loop, so a button that is still delivering its
                // click is not destroyed under it.
                button->deleteLater();
            }
    tiles_ = std::move(tiles);
    tabs_ = std::move(tabButtons);
    tabOffsets_ = std::move(offsets);
}

void FixedPracticeDesktop::paintEvent(QPaintEvent*) {
    // Catches a size that has not been laid out yet, before the rectangles are read.
    if (size() != laidOutSize_) relayout(false);
    const theme::Appearance look = theme::Appearance::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath ground = design::continuousRoundedRect(rect(), 18);
    painter.fillPath(ground, Theme::desk().resolve(look));
    painter.setPen(QPen(Theme::hairline().resolve(look), 1));
    painter.setBrush(Qt::NoBrush);
    // The half-point inset, with the radius reduced from 18 to 17.5 to match, keeps the one-point
    // line inside the widget.
    painter.drawPath(design::continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 17.5));

    for (const auto& slot : shown_) {
        const QRectF frame = glide_.shown(slotKey(slot.id()), QRectF());
        if (frame.isNull()) continue;
        const bool hasTabs = slot.windows.size() >= 2;
        if (hasTabs) {
            const QRectF row = tabRowIn(frame, true);
            const double offset = tabOffset(slot.id());
            painter.save();
            // Scrolled chips may reach past the row; the clip cuts them there, and restore() lifts
            // it before the tile is painted.
            painter.setClipRect(row);
            for (const Tab& tab : tabs(slot))
                paintChip(painter, tab.frame.translated(row.left() - offset, row.top()),
                          localized(PracticeStrip::name(tab.window)), tab.window == slot.selected, look);
            painter.restore();
        }
        design::MiniWindowTile tile{tileWindow(slot.selected, desk_.focused() == slot.selected)};
        tile.iconSize = 36;
        tile.showsChrome = true;
        tile.showsName = true;
        tile.paint(painter, tileIn(frame, hasTabs), look);
    }
}

FixedPracticeView::FixedPracticeView(LayoutMode mode, QWidget* parent)
    : QWidget(parent), mode_(mode), desk_(4, 4) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* capacityRow = new QHBoxLayout;
    capacityRow->setSpacing(8);
    auto* capacityTitle = new controls::ThemedLabel(localized("Visible windows"), theme::Typeface::body(), Theme::ink(), this);
    capacityRow->addWidget(capacityTitle);
    std::vector<controls::Segmented<std::int64_t>::Option> options;
    for (std::int64_t n = 1; n <= 4; ++n) options.push_back({n, QString::number(n)});
    capacity_ = new controls::Segmented<std::int64_t>(
        std::move(options), desk_.capacity(),
        [this](std::int64_t n) { change([n](PracticeFixedLayout& d) { d.setCapacity(n); }); }, false, this);
    capacity_->setObjectName(QStringLiteral("practice.visibleWindows"));
    capacity_->setAccessibleName(localized("Visible windows"));
    capacityRow->addWidget(capacity_);
    capacityRow->addStretch(1);
    column->addLayout(capacityRow);

    // The desktop holds its own copy of the desk and never edits it; a click comes back here as a
    // window id and returns through refresh().
    desktop_ = new FixedPracticeDesktop(desk_, mode_, [this](std::int64_t window) {
        change([window](PracticeFixedLayout& d) { d.select(window); });
    }, this);
    column->addWidget(desktop_);

    auto* grid = new AdaptiveGridLayout(140, 8);
    auto button = [this, grid](std::string_view title, std::optional<std::string> symbol, const char* name,
                               std::function<void(PracticeFixedLayout&)> edit) {
        auto* b = new PracticeButton(localized(title), std::move(symbol),
                                     [this, edit = std::move(edit)] { change(edit); }, this);
        b->setObjectName(QString::fromLatin1(name));
        grid->addWidget(b);
        return b;
    };
    open_ = button("Open", std::string("plus"), "practice.open", [](PracticeFixedLayout& d) { d.open(); });
    close_ = button("Close window", std::nullopt, "practice.close", [](PracticeFixedLayout& d) { d.close(); });
    next_ = button("Focus next", std::nullopt, "practice.focusNext", [](PracticeFixedLayout& d) { d.focusNext(); });
    layoutFocus_ = button("Focus window", std::nullopt, "practice.layoutFocus",
                          [](PracticeFixedLayout& d) { d.toggleFocus(); });
    // Starts over with the same values as the constructor, which also resets the chosen capacity
    // shown by the segments.
    reset_ = button("Reset", std::nullopt, "practice.reset", [](PracticeFixedLayout& d) { d = PracticeFixedLayout(4, 4); });
    column->addLayout(grid);

    auto* footnote = new controls::ThemedLabel(
        localized("New windows fill the available spaces, then become tabs. Close one and the others make room."),
        theme::Typeface::footnote(), Theme::inkMuted(), this);
    footnote->setWordWrap(true);
    column->addWidget(footnote);
    // Must come last, since refresh() uses the desktop, the segments and all five buttons.
    refresh();
}

void FixedPracticeView::setMode(LayoutMode mode) {
    mode_ = mode;
    desktop_->setMode(mode);
}

// The single path for edits to the practice state, so the controls and the desktop are brought up
// to date after each one.
void FixedPracticeView::change(const std::function<void(PracticeFixedLayout&)>& edit) {
    edit(desk_);
    refresh();
}

// Derives the whole interface from the desk. The focus button serves both directions, so its title
// changes with the state.
void FixedPracticeView::refresh() {
    const auto controls = FixedPracticePlan::controls(desk_);
    capacity_->setSelection(desk_.capacity());
    desktop_->setDesk(desk_);
    open_->setEnabled(controls.open);
    close_->setEnabled(controls.close);
    next_->setEnabled(controls.focusNext);
    layoutFocus_->setEnabled(controls.layoutFocus);
    layoutFocus_->setTitle(localized(controls.focusExpanded ? "Leave Focus" : "Focus window"));
}

}  // namespace korvix_ui::tutorial
