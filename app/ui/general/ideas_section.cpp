/*
 * Shows the layout ideas as a grid of cards, each with a small animated diagram, and marks the
 * cards whose idea matches the current configuration. IdeasSection makes one card per entry of
 * layoutIdeas(); a click passes the idea to the store, and refresh() switches each card between
 * its button and its "In use" mark. IdeasGrid positions the cards by hand, so heightForWidth() and
 * place() have to agree in their arithmetic. In the diagram, timed steps advance tick_, and
 * painting derives the lit frame from it.
 */
#include "app/ui/general/ideas_section.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/core/store/app_store.h"
#include "app/ui/controls/bordered_button.h"
#include "app/ui/controls/form_section.h"
#include "app/ui/controls/line_limited_label.h"
#include "app/ui/controls/localized.h"
#include "app/ui/controls/symbol_view.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/design/continuous_shape.h"
#include "app/ui/motion/animation_driver.h"
#include "app/ui/motion/motion.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::general {

namespace {

namespace core = korvix_app;
using controls::localized;
using core::general_pane::LayoutIdea;
using theme::Appearance;
using theme::Theme;

// Scales the colour's own alpha instead of replacing it: a colour at 0.5 with a factor of 0.6 ends
// at 0.3.
QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

}  // namespace

// --- Miniature ----------------------------------------------------------------

IdeaDiagram::IdeaDiagram(LayoutIdea idea, QWidget* parent) : QWidget(parent), idea_(std::move(idea)) {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    // Decorative: the card names the idea.
    setAccessibleName(QString());
}

// Repeats the calculation of paintEvent() from the same tick_ and width, so it names the frame
// that is drawn as lit.
std::size_t IdeaDiagram::highlighted() const {
    return core::general_pane::ideaHighlighted(tick_, core::general_pane::ideaFrames(idea_, width(), height).size());
}

// Cancels the pending step first, so that entering again restarts the run and two chains never
// advance tick_ together. In an inactive window, or with reduced motion, the diagram goes straight
// back to tick 0. Otherwise the old tick stays on screen until the first step fires.
void IdeaDiagram::play() {
    next_.cancel();
    const bool key = window() && window()->isActiveWindow();
    if (!key || motion::motionReduced(this)) {
        tick_ = 0;
        update();
        return;
    }
    step(1, std::int64_t(core::general_pane::ideaHighlightSteps(idea_)));
}

// Each step schedules the next from its own callback, so at most one is pending. With last = 3,
// tick_ becomes 1, 2 and 3, one interval apart; then step(4, 3) returns and the diagram rests at
// 3. If last is 0, nothing is scheduled.
void IdeaDiagram::step(std::int64_t next, std::int64_t last) {
    if (next > last) return;
    next_.schedule(motion::AnimationDriver::executor(), stepInterval, [this, next, last] {
        tick_ = next;
        update();
        step(next + 1, last);
    });
}

void IdeaDiagram::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    play();
}

void IdeaDiagram::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show plays by itself; after that, the pointer entering the diagram does it.
    // The flag is set even when play() chose the still picture.
    if (played_) return;
    played_ = true;
    play();
}

void IdeaDiagram::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = Appearance::current();
    painter.fillPath(design::continuousRoundedRect(QRectF(rect()), 8), Theme::jadeSoft().resolve(appearance));
    // Worked out on every paint from the current width, so a resize leaves no stale frames behind.
    const auto frames = core::general_pane::ideaFrames(idea_, width(), height);
    const std::size_t lit = core::general_pane::ideaHighlighted(tick_, frames.size());
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const QRectF r(frames[k].x, frames[k].y, frames[k].width, frames[k].height);
        const QPainterPath shape = design::continuousRoundedRect(r, 3);
        if (k == lit) {
            painter.fillPath(shape, Theme::elevatedPane().resolve(appearance));
            painter.strokePath(shape, QPen(Theme::jade().resolve(appearance), 1.5));
        } else {
            painter.fillPath(shape, withAlpha(Theme::raisedPane().resolve(appearance), 0.7));
            painter.strokePath(shape, QPen(withAlpha(Theme::jade().resolve(appearance), 0.3), 1));
        }
    }
}

// --- Card ---------------------------------------------------------------------

IdeaCard::IdeaCard(LayoutIdea idea, std::function<void()> apply, QWidget* parent) : QWidget(parent) {
    setObjectName(QString::fromStdString("ideas.card." + idea.id));
    setAccessibleName(localized(idea.title));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    diagram_ = new IdeaDiagram(idea, this);
    column->addWidget(diagram_);
    auto* title = new controls::ThemedLabel(localized(idea.title), {theme::TextStyle::headline, QFont::DemiBold},
                                            Theme::ink(), this);
    title->setWordWrap(true);
    column->addWidget(title);
    auto* detail = new controls::LineLimitedLabel(localized(idea.detail), 2, theme::Typeface::callout(),
                                                  Theme::inkMuted(), this);
    detail->setMinimumHeight(32);
    column->addWidget(detail);
    auto* bottom = new QWidget(this);
    bottom->setMinimumHeight(24);
    auto* line = new QHBoxLayout(bottom);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    inUse_ = new QWidget(bottom);
    auto* mark = new QHBoxLayout(inUse_);
    mark->setContentsMargins(0, 0, 0, 0);
    mark->setSpacing(4);
    mark->addWidget(new controls::SymbolView("checkmark", Theme::inkMuted(), 12, QSize(14, 14), inUse_));
    mark->addWidget(new controls::ThemedLabel(localized("In use"), theme::Typeface::callout(), Theme::inkMuted(), inUse_));
    inUse_->setAccessibleName(localized("In use"));
    line->addWidget(inUse_);
    auto* button = new controls::BorderedButton(localized("Try this layout"), bottom);
    button->setObjectName(QString::fromStdString("ideas.try." + idea.id));
    // The callback is moved into the connection, so the apply parameter must not be used after
    // this line.
    connect(button, &QPushButton::clicked, this, [apply = std::move(apply)] { apply(); });
    try_ = button;
    line->addWidget(button);
    line->addStretch(1);
    column->addWidget(bottom);
    column->addStretch(1);
    setCurrent(false);
}

// Exactly one of the mark and the button is shown, so a card in use offers nothing to click.
void IdeaCard::setCurrent(bool current) {
    current_ = current;
    inUse_->setVisible(current);
    try_->setVisible(!current);
    update();
}

void IdeaCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = Appearance::current();
    const double border = current_ ? 1.5 : 1;
    const QPainterPath shape =
        design::continuousRoundedRect(QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2), 12);
    painter.fillPath(shape, withAlpha(Theme::raisedPane().resolve(appearance), 0.6));
    const QColor jade = Theme::jade().resolve(appearance);
    painter.strokePath(shape, QPen(current_ ? jade : withAlpha(jade, 0.12), border));
}

// --- Grid ---------------------------------------------------------------------

IdeasGrid::IdeasGrid(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a parent layout would not ask heightForWidth(), and the grid's height
    // would not follow its column count.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// The grid becomes the card's parent and so its owner. The card gets its position only in place(),
// which runs on a resize.
void IdeasGrid::addCard(IdeaCard* card) {
    card->setParent(this);
    cards_.push_back(card);
    updateGeometry();
}

// n columns need n minimum widths and n - 1 gaps; adding one gap to both sides gives this
// division. If the minimum were 200 and the spacing 10, a width of 620 would give 630 / 210 = 3,
// and 619 would give 2. The floor of 1 covers narrow widths and keeps the callers from dividing by
// zero.
int IdeasGrid::columnsFor(int width) { return std::max(1, (width + spacing) / (minimumColumnWidth + spacing)); }

// Adds up the rows, each as tall as its tallest card. Five cards in two columns start rows at 0, 2
// and 4, which makes three heights and two gaps. A card whose layout gives no positive height for
// the width counts with its size hint. Any change here must be made in place() too.
int IdeasGrid::heightForWidth(int width) const {
    const int columns = columnsFor(width);
    const int cardWidth = (width - spacing * (columns - 1)) / columns;
    int height = 4;  // above the grid
    for (std::size_t start = 0; start < cards_.size(); start += std::size_t(columns)) {
        int tallest = 0;
        for (std::size_t k = start; k < std::min(cards_.size(), start + std::size_t(columns)); ++k)
            tallest = std::max(tallest, cards_[k]->layout()->heightForWidth(cardWidth) > 0
                                            ? cards_[k]->layout()->heightForWidth(cardWidth)
                                            : cards_[k]->sizeHint().height());
        height += tallest + (start == 0 ? 0 : spacing);
    }
    return height + 4;  // and below it
}

QSize IdeasGrid::sizeHint() const { return {minimumColumnWidth, heightForWidth(minimumColumnWidth)}; }
// The height is left at 0 because the real one depends on the width and comes from
// heightForWidth().
QSize IdeasGrid::minimumSizeHint() const { return {minimumColumnWidth, 0}; }

void IdeasGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void IdeasGrid::place() {
    const int columns = columnsFor(width());
    // Integer division can leave up to columns - 1 pixels unused at the right edge.
    const int cardWidth = (width() - spacing * (columns - 1)) / columns;
    int y = 4;
    for (std::size_t start = 0; start < cards_.size(); start += std::size_t(columns)) {
        const std::size_t end = std::min(cards_.size(), start + std::size_t(columns));
        int tallest = 0;
        for (std::size_t k = start; k < end; ++k) {
            const int h = cards_[k]->layout()->heightForWidth(cardWidth);
            tallest = std::max(tallest, h > 0 ? h : cards_[k]->sizeHint().height());
        }
        // A second pass, because the row's height is known only once all its cards are measured;
        // each card then gets that full height.
        for (std::size_t k = start; k < end; ++k)
            cards_[k]->setGeometry(int(k - start) * (cardWidth + spacing), y, cardWidth, tallest);
        // Also adds a gap after the last row, which has no effect since nothing is placed below
        // it.
        y += tallest + spacing;
    }
}

// --- Section ------------------------------------------------------------------

IdeasSection::IdeasSection(core::store::AppStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setObjectName(QStringLiteral("general.ideas"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* section = new controls::FormSection(localized("Ideas"), this);
    grid_ = new IdeasGrid;
    for (const LayoutIdea& idea : core::general_pane::layoutIdeas()) {
        auto* card = new IdeaCard(idea, [this, idea] { store_.tryIdea(idea); });
        grid_->addCard(card);
        cards_.push_back(card);
    }
    section->addRow(grid_);
    section->setFooter(localized("Each one changes only the layout. Your shortcuts, rules and spacing stay."));
    column->addWidget(section);
    refresh();
}

void IdeasSection::refresh() {
    const auto& configuration = store_.settings().configuration;
    const auto& ideas = core::general_pane::layoutIdeas();
    // Cards and ideas are paired by index, so layoutIdeas() must keep the order and length it had
    // when the cards were made.
    for (std::size_t k = 0; k < cards_.size(); ++k) cards_[k]->setCurrent(ideas[k].isCurrent(configuration));
    // Swapping the mark and the button can change a card's height, so the parent layout is asked
    // to measure the grid again.
    grid_->updateGeometry();
}

}  // namespace korvix_ui::general
