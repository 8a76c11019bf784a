/*
 * Draws the workspace row and the small number badge. A summary enters through the constructor or
 * setSummary(), rebuild() turns it into chips, and each key keeps its chip and paints from look(),
 * which combines the chip with the hover flag. Presses go the other way, handing a number to
 * onSelect_. The selection therefore moves only when a new summary arrives, never through the
 * press itself.
 */
#include "app/ui/workspaces/workspace_indicator.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "app/core/localization/localizer.h"
#include "app/ui/theme/theme.h"
#include "app/ui/theme/tool_tip_text.h"

namespace korvix_ui::workspaces {

namespace core = korvix_app;
using core::workspaces::WorkspaceKey;
using core::workspaces::WorkspaceSummary;
using theme::Appearance;
using theme::Theme;

namespace {

// Scales the alpha the colour already has instead of replacing it: 0.5 scaled by 0.8 gives 0.4.
QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

}  // namespace

WorkspaceKeyButton::WorkspaceKeyButton(const WorkspaceSummary::Chip& chip, bool compact, QWidget* parent)
    : QAbstractButton(parent), chip_(chip), compact_(compact) {
    setCheckable(true);  // the current workspace reads as selected
    // Pressing a key must not take the keyboard focus from whatever holds it.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    // Keys of the full row stretch to share its width; those of the compact row stay at their size
    // hint.
    setSizePolicy(compact ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The names are not known here; rebuild() calls setChip() again with them.
    setChip(chip, {});
}

// Refreshes everything derived from the chip, so a key can be kept and given new data. The number
// is part of the object name, which therefore follows the chip too.
void WorkspaceKeyButton::setChip(const WorkspaceSummary::Chip& chip, const std::map<std::int64_t, std::string>& names) {
    chip_ = chip;
    setObjectName(QString::fromStdString(WorkspaceKey::identifier(chip.number)));
    setAccessibleName(QString::fromStdString(WorkspaceKey::label(chip, names)));
    setAccessibleDescription(QString::fromStdString(WorkspaceKey::value(chip)));
    setProperty("korvix.value", QString::fromStdString(WorkspaceKey::value(chip)));
    setToolTip(theme::toolTipText(WorkspaceKey::tooltip(chip.number)));
    setText(QString::number(chip.number));
    // Changing the check mark from code does not emit clicked, so onSelect_ is not called.
    setChecked(chip.isCurrent);
    // Asked for explicitly, because a change of the dot alone alters neither the text nor the
    // check mark.
    update();
}

QSize WorkspaceKeyButton::sizeHint() const {
    const int side = int(WorkspaceKey::minimumSize);
    return {side, side};
}

QSize WorkspaceKeyButton::minimumSizeHint() const { return sizeHint(); }

void WorkspaceKeyButton::enterEvent(QEnterEvent* event) {
    // Set before the repaint is asked for, as look() reads it while painting.
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void WorkspaceKeyButton::leaveEvent(QEvent* event) {
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void WorkspaceKeyButton::paintEvent(QPaintEvent*) {
    const Appearance appearance = Appearance::current();
    const WorkspaceKey key = look();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF bounds = rect();
    // Transparent stands for no background, and the alpha test below then skips the drawing.
    QColor fill = Qt::transparent;
    if (key.fill == WorkspaceKey::Fill::brand) fill = Theme::brand().resolve(appearance);
    if (key.fill == WorkspaceKey::Fill::hover) fill = Theme::hover().resolve(appearance);
    if (fill.alpha() > 0) {
        QPainterPath shape;
        shape.addRoundedRect(bounds, WorkspaceKey::radius, WorkspaceKey::radius);
        painter.fillPath(shape, fill);
    }

    const QColor ink = key.ink == WorkspaceKey::Ink::white ? QColor(Qt::white)
                                                          : withAlpha(Theme::ink().resolve(appearance), 0.8);
    QFont font = theme::Typeface::detail().font();
    font.setWeight(key.semibold ? QFont::DemiBold : QFont::Medium);
    font.setStyleHint(QFont::Monospace);
    const QFontMetricsF metrics(font);
    const double spacing = 1;
    // The number and the dot are centred as one block, and the dot's room is kept even when none
    // is drawn, so the number does not jump when windows come or go. In a key 28 high, a line of
    // 14 and a dot of 4 would make a block of 19 starting at 4.5.
    const double block = metrics.height() + spacing + WorkspaceKey::dotSize;
    const double top = bounds.center().y() - block / 2;
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QRectF(bounds.left(), top, bounds.width(), metrics.height()), Qt::AlignCenter,
                     QString::number(key.number));

    QColor dot = Qt::transparent;
    if (key.dot == WorkspaceKey::Dot::white) dot = Qt::white;
    if (key.dot == WorkspaceKey::Dot::ink) dot = withAlpha(Theme::ink().resolve(appearance), 0.45);
    if (dot.alpha() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(dot);
        const double d = WorkspaceKey::dotSize;
        painter.drawEllipse(QRectF(bounds.center().x() - d / 2, top + metrics.height() + spacing, d, d));
    }
}

WorkspaceIndicator::WorkspaceIndicator(WorkspaceSummary summary, bool onlyInUse, Select onSelect, QWidget* parent)
    : QWidget(parent), summary_(std::move(summary)), onlyInUse_(onlyInUse), onSelect_(std::move(onSelect)) {
    setObjectName("workspaces.indicator");
    setAccessibleName(QString::fromStdString(core::localization::L("Workspaces")));
    // Workspace numbers read left to right in every language.
    setLayoutDirection(Qt::LeftToRight);
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(int(WorkspaceKey::spacing));
    // The compact row accepts all the width on offer and leaves what its keys do not use to the
    // stretch added in rebuild().
    setSizePolicy(onlyInUse ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Comes last because it fills row_. No keys exist yet, so any chip makes it build them.
    rebuild();
}

void WorkspaceIndicator::setSummary(WorkspaceSummary summary) {
    if (summary == summary_) return;
    summary_ = std::move(summary);
    rebuild();
}

// Works in two steps: make new keys if the numbers differ, then give every key its chip. A move of
// the current workspace among the same numbers needs only the second.
void WorkspaceIndicator::rebuild() {
    const auto chips = onlyInUse_ ? summary_.chipsInUse() : summary_.chips();
    // Keys are kept while the same numbers show; only their looks change.
    bool sameNumbers = chips.size() == keys_.size();
    // The size check comes first and keeps keys_[i] in range. Going from {1, 3} to {1, 5} passes
    // it and stops at the second key.
    for (std::size_t i = 0; sameNumbers && i < chips.size(); ++i)
        sameNumbers = keys_[i]->chip().number == chips[i].number;
    if (!sameNumbers) {
        // takeAt() hands over the layout item but not its widget, so both are deleted. The stretch
        // has no widget, and deleting null does nothing.
        while (QLayoutItem* item = row_->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        keys_.clear();
        for (const auto& chip : chips) {
            auto* key = new WorkspaceKeyButton(chip, onlyInUse_, this);
            // Can be captured by value, since keys are reused only while each one keeps its
            // number.
            const std::int64_t number = chip.number;
            // A checkable button flips its own mark before it emits clicked. Left alone, a press
            // would uncheck the current key or check another one, so the mark is first put back to
            // what the chip says.
            connect(key, &QAbstractButton::clicked, this, [this, number, key] {
                key->setChecked(key->chip().isCurrent);  // a press does not change the selection by itself
                if (onSelect_) onSelect_(number);
            });
            row_->addWidget(key);
            keys_.push_back(key);
        }
        // The compact row sits at the leading edge of the room it is given.
        if (onlyInUse_) row_->addStretch(1);
    }
    // Runs for kept and new keys alike; this is where new ones get their names.
    for (std::size_t i = 0; i < chips.size(); ++i) keys_[i]->setChip(chips[i], summary_.names);
}

WorkspaceBadge::WorkspaceBadge(std::int64_t number, QWidget* parent) : QWidget(parent), number_(number) {
    setFixedSize(size, size);
}

void WorkspaceBadge::setNumber(std::int64_t number) {
    if (number == number_) return;
    number_ = number;
    // Only schedules a repaint, so several changes in a row can end in a single paint.
    update();
}

void WorkspaceBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(shape, Theme::brand().resolve(Appearance::current()));
    QFont font = theme::Typeface::footnote().font();
    font.setWeight(QFont::DemiBold);
    font.setStyleHint(QFont::Monospace);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, QString::number(number_));
}

}  // namespace korvix_ui::workspaces
