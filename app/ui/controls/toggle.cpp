/*
 * Paints the switch and builds the settings row around it. In SettingToggle the row is the button
 * and the inner Toggle only shows its state: a click flips the row, `toggled` carries the new
 * state to the switch, and then the owner's callback runs. Values set by the owner take a
 * separate, silent path through setOn().
 */
#include "app/ui/controls/toggle.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "app/core/localization/localizer.h"
#include "app/ui/controls/setting_row.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::controls {

using theme::Appearance;
using theme::Theme;

Toggle::Toggle(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Toggle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = Appearance::current();
    QRectF track(0, 0, trackWidth, trackHeight);
    track.moveCenter(QRectF(rect()).center());
    const double radius = track.height() / 2;
    if (!isEnabled()) painter.setOpacity(0.45);
    QPainterPath pill;
    pill.addRoundedRect(track, radius, radius);
    if (isChecked()) {
        painter.fillPath(pill, Theme::brand().resolve(appearance));
    } else {
        painter.fillPath(pill, Theme::selection().resolve(appearance));
        painter.strokePath(pill, QPen(Theme::lineStrong().resolve(appearance), 1));
    }
    if (appearance.increasedContrast) painter.strokePath(pill, QPen(Theme::ink().resolve(appearance), 1));
    // The knob keeps 2 pixels of track on each side: 18 - 4 = 14 across. On a track starting at 0
    // its left edge is at 2 when off and at 32 - 2 - 14 = 16 when on.
    const double knob = track.height() - 4;
    const double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    const QRectF knobRect(x, track.top() + 2, knob, knob);
    painter.setPen(Qt::NoPen);
    // The shadow goes first, half a pixel lower, so that the white knob covers all but its lower
    // edge.
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.18f));
    painter.drawEllipse(knobRect.translated(0, 0.5));
    painter.setBrush(QColor(Qt::white));
    painter.drawEllipse(knobRect);
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        QColor ring = Theme::brand().resolve(appearance);
        ring.setAlphaF(0.5f);
        painter.setPen(QPen(ring, 2));
        painter.drawRoundedRect(track.adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
    }
}

SettingToggle::SettingToggle(std::string title, std::string detail,
                             std::optional<korvix_app::diagrams::InfoDiagram> diagram, bool isOn,
                             std::function<void(bool)> onChange, QWidget* parent)
    : QAbstractButton(parent), onChange_(std::move(onChange)) {
    setCheckable(true);
    setChecked(isOn);
    setFocusPolicy(Qt::StrongFocus);
    // The title has to be read here, before it is moved into the row below.
    setAccessibleName(QString::fromStdString(korvix_app::localization::L(title)));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    row_ = new SettingRow(std::move(title), std::move(detail), diagram, this);
    line->addWidget(row_, 1);
    switch_ = new Toggle(this);
    // Set by hand because the row was checked before the `toggled` connection existed.
    switch_->setChecked(isOn);
    // The row is the one control: clicks anywhere on it, the switch's included, are the row's.
    switch_->setAttribute(Qt::WA_TransparentForMouseEvents);
    switch_->setFocusPolicy(Qt::NoFocus);
    line->addWidget(switch_, 0, Qt::AlignVCenter);
    connect(this, &QAbstractButton::toggled, switch_, &QAbstractButton::setChecked);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void SettingToggle::setOn(bool on) {
    if (on == isChecked()) return;
    // Blocking the row's signals also silences the connection to the switch, which is why the
    // switch is set separately below.
    QSignalBlocker quiet(this);
    setChecked(on);
    switch_->setChecked(on);
}

// Qt calls this for a click or key activation, not for setChecked(), so the callback reports user
// changes alone. The base call comes first so that isChecked() is already the new value.
void SettingToggle::nextCheckState() {
    QAbstractButton::nextCheckState();
    if (onChange_) onChange_(isChecked());
}

QSize SettingToggle::sizeHint() const { return layout()->sizeHint(); }
QSize SettingToggle::minimumSizeHint() const { return layout()->minimumSize(); }
int SettingToggle::heightForWidth(int width) const { return layout()->heightForWidth(width); }

}  // namespace korvix_ui::controls
