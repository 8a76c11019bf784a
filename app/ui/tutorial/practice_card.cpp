/*
 * Builds the practice card and keeps its widgets in step with the mock strip, the tutorial
 * progress, the orientation and the layout mode it owns. A press on an action button or a click in
 * the strip view changes strip_, then stripChanged() lets progress_ observe the result and
 * refresh() pushes the new state into the view, the coaching and the buttons. State flows one way:
 * the widgets report through callbacks and are written back by refresh(). The strip widgets are
 * built once and hidden while the grid or columns practice is shown, whereas the fixed view is
 * made on demand. PracticeProgressBar and MoveLine draw and lay out the coaching above the
 * buttons.
 */
#include "app/ui/tutorial/practice_card.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "app/core/localization/localizer.h"
#include "app/ui/controls/localized.h"
#include "app/core/localization/safe_format.h"
#include "app/ui/controls/bordered_button.h"
#include "app/ui/controls/segmented.h"
#include "app/ui/controls/symbol_view.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/design/continuous_shape.h"
#include "app/ui/theme/theme.h"
#include "app/ui/tutorial/adaptive_grid_layout.h"
#include "app/ui/tutorial/fixed_practice_view.h"
#include "app/ui/tutorial/practice_button.h"
#include "app/ui/tutorial/practice_strip_view.h"

namespace korvix_ui::tutorial {

using controls::localized;

namespace {

namespace core = korvix_app;
using core::localization::L;
using core::settings::LayoutMode;
using core::tutorial::PracticeCardPlan;
using core::tutorial::PracticeStrip;
using core::tutorial::TutorialProgress;
using theme::Theme;


// The gap between number and title on one line. sideBySide(), sizeHint() and resizeEvent() must
// use the same value, or the chosen arrangement would not fit the space measured for it.
constexpr int moveLineGap = 8;
constexpr int moveLineStackedGap = 2;

}  // namespace

PracticeProgressBar::PracticeProgressBar(QWidget* parent) : QProgressBar(parent) {
    // refresh() passes the completed count in as the value unscaled, so the range is the number of
    // moves.
    setRange(0, 5);
    setTextVisible(false);
    setFixedHeight(6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PracticeProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const theme::Appearance look = theme::Appearance::current();
    // One pixel is left free above and below, so the 6 pixel widget shows a 4 pixel track with
    // ends of radius 2.
    const QRectF track = QRectF(rect()).adjusted(0, 1, 0, -1);
    painter.fillPath(design::continuousRoundedRect(track, track.height() / 2), Theme::quaternaryFill().resolve(look));
    // With the range 0 to 5, a value of 2 gives 0.4, which fills 80 pixels of a 200 pixel track.
    // An empty range counts as no progress instead of dividing by zero. A reset Qt progress bar
    // holds minimum - 1, so the share can also be negative; the early return covers that and zero.
    const double share = maximum() > minimum() ? double(value() - minimum()) / double(maximum() - minimum()) : 0;
    if (share <= 0) return;
    const QRectF done(track.left(), track.top(), track.width() * std::min(share, 1.0), track.height());
    painter.fillPath(design::continuousRoundedRect(done, track.height() / 2), Theme::brand().resolve(look));
}

MoveLine::MoveLine(QWidget* parent) : QWidget(parent) {
    number_ = new controls::ThemedLabel({}, theme::Typeface::footnote(), Theme::inkMuted(), this);
    number_->setObjectName(QStringLiteral("practice.moveNumber"));
    title_ = new controls::ThemedLabel({}, theme::Typeface::rowTitle(), Theme::ink(), this);
    title_->setObjectName(QStringLiteral("practice.moveTitle"));
    title_->setWordWrap(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// New texts can change the arrangement without changing the widget's size, and then Qt sends no
// resize event. The handler is therefore called directly; it ignores its argument, so null will
// do. updateGeometry() tells the parent layout that the hints have changed.
void MoveLine::setTexts(const QString& number, const QString& title) {
    number_->setText(number);
    title_->setText(title);
    updateGeometry();
    resizeEvent(nullptr);
}

// Measures both texts unwrapped, because the title's own size hint may be that of a wrapped label.
// A number 60 wide and a title 120 wide need 60 + 8 + 120 = 188 pixels, so 188 is side by side and
// 187 is stacked.
bool MoveLine::sideBySide(int width) const {
    const int number = number_->fontMetrics().horizontalAdvance(number_->text());
    const int title = title_->fontMetrics().horizontalAdvance(title_->text());
    return number + moveLineGap + title <= width;
}

// The width is exactly the least at which sideBySide() holds, so the height asked for here is that
// of the one-line arrangement.
QSize MoveLine::sizeHint() const {
    const int number = number_->fontMetrics().horizontalAdvance(number_->text());
    const int title = title_->fontMetrics().horizontalAdvance(title_->text());
    const int width = number + moveLineGap + title;
    return {width, heightForWidth(width)};
}

QSize MoveLine::minimumSizeHint() const { return {40, number_->sizeHint().height()}; }

int MoveLine::heightForWidth(int width) const {
    if (sideBySide(width)) return std::max(number_->sizeHint().height(), title_->sizeHint().height());
    // The title gets the full width below the number and may wrap. The width is held to at least 1
    // so that the label is not asked about zero or a negative width.
    return number_->sizeHint().height() + moveLineStackedGap + title_->heightForWidth(std::max(1, width));
}

void MoveLine::resizeEvent(QResizeEvent*) {
    // The number gets one pixel more than its measured advance as room for rounding. The title's
    // position and width below take that pixel back, so it does not widen the gap.
    const int numberWidth = number_->fontMetrics().horizontalAdvance(number_->text()) + 1;
    if (sideBySide(width())) {
        const int h = height();
        const int nh = number_->sizeHint().height();
        const int th = title_->sizeHint().height();
        number_->setGeometry(0, (h - nh) / 2, numberWidth, nh);
        // For a number advance of 60 in a width of 300, numberWidth is 61, the title starts at 68
        // and is 232 wide, so it ends exactly at 300.
        title_->setGeometry(numberWidth - 1 + moveLineGap, (h - th) / 2, width() - numberWidth - moveLineGap + 1, th);
    } else {
        const int nh = number_->sizeHint().height();
        number_->setGeometry(0, 0, std::min(numberWidth, width()), nh);
        title_->setGeometry(0, nh + moveLineStackedGap, width(), title_->heightForWidth(std::max(1, width())));
    }
}

// Creates the widgets top to bottom and wires their callbacks, then ends with setLayoutMode(),
// which needs the column, the mode control, the strip practice and the buttons to exist. The strip
// and the progress are ready before the body runs, since they are initialised as members.
PracticeCard::PracticeCard(LayoutMode initialMode, QWidget* parent) : QWidget(parent), layoutMode_(initialMode) {
    setObjectName(QStringLiteral("practice.card"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(12);

    mode_ = new controls::Segmented<LayoutMode>(
        {{LayoutMode::strip, localized("Scroll")}, {LayoutMode::grid, localized("Grid")}, {LayoutMode::columns, localized("Columns")}},
        layoutMode_, [this](LayoutMode mode) { setLayoutMode(mode); }, true, this);
    mode_->setObjectName(QStringLiteral("practice.layout"));
    mode_->setAccessibleName(localized("Layout"));
    column_->addWidget(mode_);

    // The strip practice: orientation and Reset, the lane, the coaching, the buttons.
    stripPractice_ = new QWidget(this);
    auto* strip = new QVBoxLayout(stripPractice_);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(12);
    auto* orientationRow = new QHBoxLayout;
    orientation_ = new controls::Segmented<bool>(
        {{false, localized("Horizontal")}, {true, localized("Vertical")}}, vertical_,
        [this](bool vertical) {
            // Turning the lane does not alter the strip, so there is nothing new for progress_ to
            // observe and a refresh is enough.
            vertical_ = vertical;
            refresh();
        },
        false, stripPractice_);
    orientation_->setObjectName(QStringLiteral("practice.orientation"));
    orientation_->setAccessibleName(localized("Orientation"));
    orientationRow->addWidget(orientation_);
    orientationRow->addStretch(1);
    reset_ = new controls::BorderedButton(localized("Reset"), stripPractice_, controls::BorderedButton::Size::small);
    reset_->setObjectName(QStringLiteral("practice.reset"));
    connect(reset_, &QPushButton::clicked, this, [this] { reset(); });
    orientationRow->addWidget(reset_);
    strip->addLayout(orientationRow);

    // The view is handed its own strip to show, so a click does not change the view directly. The
    // card moves the focus in its strip_, and refresh() hands the changed strip back.
    stripView_ = new PracticeStripView(strip_, vertical_, [this](std::int64_t window) {
        strip_.focusOn(window);
        stripChanged();
    }, stripPractice_);
    strip->addWidget(stripView_);

    coaching_ = new QWidget(stripPractice_);
    auto* coaching = new QVBoxLayout(coaching_);
    coaching->setContentsMargins(0, 0, 0, 0);
    coaching->setSpacing(8);
    progressBar_ = new PracticeProgressBar(coaching_);
    progressBar_->setObjectName(QStringLiteral("practice.progress"));
    progressBar_->setAccessibleName(localized("Progress"));
    coaching->addWidget(progressBar_);
    moveLine_ = new MoveLine(coaching_);
    coaching->addWidget(moveLine_);
    finished_ = new QWidget(coaching_);
    finished_->setObjectName(QStringLiteral("practice.finished"));
    auto* finishedRow = new QHBoxLayout(finished_);
    finishedRow->setContentsMargins(0, 0, 0, 0);
    finishedRow->setSpacing(6);
    finishedRow->addWidget(new controls::SymbolView("checkmark", Theme::green(), 12, QSize(14, 16), finished_),
                           0, Qt::AlignTop);
    auto* finishedText =
        new controls::ThemedLabel(localized("That was all five moves."), theme::Typeface::body(), Theme::green(), finished_);
    finishedText->setWordWrap(true);
    finishedRow->addWidget(finishedText, 1);
    finished_->setAccessibleName(finishedText->text());
    coaching->addWidget(finished_);
    strip->addWidget(coaching_);

    auto* grid = new AdaptiveGridLayout(145, 8);
    // Only the action, title and symbol are taken from the plan here; refresh() sets whether a
    // button is enabled and highlighted. The action is copied for the callback because the plan it
    // comes from ends with the loop.
    for (const auto& plan : PracticeCardPlan::buttons(strip_, progress_, vertical_)) {
        const PracticeCardPlan::Action action = plan.action;
        auto* button = new PracticeButton(localized(plan.title), std::string(plan.symbol), [this, action] {
            PracticeCardPlan::perform(action, strip_);
            stripChanged();
        }, stripPractice_);
        button->setObjectName(QStringLiteral("practice.action.%1").arg(int(action)));
        // refresh() looks buttons up by action with at(), which throws for an unknown key, so an
        // action that can appear in a later plan needs its button made here.
        buttons_.emplace(action, button);
        grid->addWidget(button);
    }
    strip->addLayout(grid);
    column_->addWidget(stripPractice_);

    auto* footnote = new controls::ThemedLabel(localized("Practice only. Your windows stay where they are."),
                                               theme::Typeface::footnote(), Theme::inkMuted(), this);
    footnote->setObjectName(QStringLiteral("practice.footnote"));
    footnote->setWordWrap(true);
    column_->addWidget(footnote);

    // The first snapshot is the baseline.
    progress_.observe(strip_.observation());
    setLayoutMode(initialMode);
}

// Gives null for an action that has no button.
PracticeButton* PracticeCard::button(PracticeCardPlan::Action action) const {
    auto found = buttons_.find(action);
    return found == buttons_.end() ? nullptr : found->second;
}

// Leaving the strip only hides it, so its arrangement and progress are still there on return.
void PracticeCard::setLayoutMode(LayoutMode mode) {
    layoutMode_ = mode;
    mode_->setSelection(mode);
    if (mode == LayoutMode::strip) {
        // The fixed practice starts afresh after a visit to the strip.
        delete fixedView_;
        // The null marks that a later visit to grid or columns must make a new view.
        fixedView_ = nullptr;
        stripPractice_->show();
    } else {
        stripPractice_->hide();
        if (fixedView_) {
            // Switching between grid and columns keeps the one view and its state.
            fixedView_->setMode(mode);
        } else {
            fixedView_ = new FixedPracticeView(mode, this);
            // Inserted straight after the hidden strip practice, which keeps it above the
            // footnote; adding it at the end would put it below.
            column_->insertWidget(column_->indexOf(stripPractice_) + 1, fixedView_);
        }
    }
    refresh();
}

// The observation must come before the refresh, since the coaching and the button states are
// worked out from progress_.
void PracticeCard::stripChanged() {
    progress_.observe(strip_.observation());
    refresh();
}

// Returns to the three-window start used for a new card. The fresh strip is observed right after
// the restart so that it becomes the new baseline. The orientation is kept.
void PracticeCard::reset() {
    strip_ = PracticeStrip(3);
    progress_.restart();
    progress_.observe(strip_.observation());
    refresh();
}

void PracticeCard::refresh() {
    if (layoutMode_ != LayoutMode::strip) return;
    orientation_->setSelection(vertical_);
    stripView_->setVertical(vertical_);
    // setStrip() glides the tiles and scrolls the lane to its centred position even for an equal
    // strip. Without this comparison a refresh that changes nothing in the strip would undo the
    // user's own scrolling.
    if (!(stripView_->strip() == strip_)) stripView_->setStrip(strip_);

    const auto coaching = PracticeCardPlan::coaching(progress_, vertical_);
    // There are three cases: no coaching hides all three widgets, a running one shows the bar and
    // the move line, and a finished one shows only the closing line.
    const bool running = coaching && !coaching->finished;
    progressBar_->setVisible(running);
    moveLine_->setVisible(running);
    finished_->setVisible(coaching && coaching->finished);
    if (running) {
        progressBar_->setValue(int(coaching->completed));
        moveLine_->setTexts(QString::fromStdString(core::localization::formatCount(L("Move %d of 5"), coaching->number)),
                            localized(coaching->title));
    }
    for (const auto& plan : PracticeCardPlan::buttons(strip_, progress_, vertical_)) {
        PracticeButton* b = buttons_.at(plan.action);
        // Title and symbol are set again as well as the states, because the plan is worked out
        // from the orientation and progress of the moment.
        b->setTitle(localized(plan.title));
        b->setSymbol(std::string(plan.symbol));
        b->setEnabled(plan.enabled);
        b->setHighlighted(plan.highlighted);
    }
}

}  // namespace korvix_ui::tutorial
