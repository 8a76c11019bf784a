/*
 * Shows one numeric setting as a slider with its value in text, and keeps showing apart from
 * writing. A slider move is turned back into a value, rounded to the row's step and handed to the
 * write callback. value_ changes only through setValue, which moves the knob with its signals
 * blocked, so showing a value cannot write one.
 */
#include "app/ui/layout_pane/value_slider_row.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <cmath>

#include "app/ui/controls/info_button.h"
#include "app/ui/controls/localized.h"
#include "app/ui/controls/themed_label.h"

namespace korvix_ui::layout_pane {

namespace {

namespace core = korvix_app;
using controls::localized;
using core::layout_pane::ValueSlider;
using theme::Theme;

QString qt(const std::string& text) { return QString::fromStdString(text); }

// Rounds to nearest because the product can fall just short of a whole number: 0.29 * 100 comes
// out slightly under 29, and a plain cast would give 28.
int position(double value) { return int(std::lround(value * ValueSliderRow::resolution)); }

}  // namespace

ValueSliderRow::ValueSliderRow(core::layout_pane::SliderSpec spec, std::function<void(double)> write, QWidget* parent)
    : QWidget(parent), spec_(spec), write_(std::move(write)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    auto* label = new QWidget(this);
    auto* labelLine = new QHBoxLayout(label);
    labelLine->setContentsMargins(0, 0, 0, 0);
    labelLine->setSpacing(4);
    title_ = new controls::ThemedLabel(localized(spec_.title), theme::Typeface::rowTitle(), Theme::ink(), label);
    labelLine->addWidget(title_);
    if (spec_.info) {
        info_ = new controls::InfoButton(localized(*spec_.info), spec_.diagram, localized(spec_.title), label);
        labelLine->addWidget(info_);
    }
    labelLine->addStretch(1);
    row->addWidget(label, 1, Qt::AlignVCenter);

    auto* control = new QWidget(this);
    auto* controlLine = new QHBoxLayout(control);
    controlLine->setContentsMargins(0, 0, 0, 0);
    controlLine->setSpacing(8);
    slider_ = new QSlider(Qt::Horizontal, control);
    slider_->setFixedWidth(sliderWidth);
    // Set before valueChanged is connected: a minimum above zero moves the knob off its initial 0,
    // and that move must not reach slideTo and be written.
    slider_->setRange(position(spec_.minimum), position(spec_.maximum));
    slider_->setAccessibleName(localized(spec_.title));
    // Keys and clicks on the track move by whole steps.
    slider_->setSingleStep(position(spec_.step));
    slider_->setPageStep(4 * position(spec_.step));
    controlLine->addWidget(slider_);
    valueText_ = new controls::ThemedLabel(QString(), theme::Typeface::key(), Theme::inkMuted(), control);
    valueText_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    int widest = 0;
    const QFontMetrics metrics(valueText_->font());
    for (const std::string& text : ValueSlider::widestTexts()) widest = std::max(widest, metrics.horizontalAdvance(qt(text)));
    valueText_->setFixedWidth(widest + 2);
    controlLine->addWidget(valueText_);
    row->addWidget(control, 0, Qt::AlignVCenter | Qt::AlignTrailing);

    connect(slider_, &QSlider::valueChanged, this,
            [this](int at) { slideTo(double(at) / resolution); });
    // Disabled, the whole row is dimmed as the house's controls are: title,
    // fill, knob and value alike.
    dimming_ = new QGraphicsOpacityEffect(this);
    dimming_->setOpacity(disabledOpacity);
    dimming_->setEnabled(false);
    setGraphicsEffect(dimming_);
    // Comes last because setValue needs both the slider and the value label.
    setValue(spec_.minimum);
}

void ValueSliderRow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) dimming_->setEnabled(!isEnabled());
}

// Only the knob is clamped. With a range of 0 to 10, a value of 12 leaves value() at 12 and the
// knob at position 1000.
void ValueSliderRow::setValue(double value) {
    value_ = value;
    const QSignalBlocker quiet(slider_);
    slider_->setValue(position(std::clamp(value, spec_.minimum, spec_.maximum)));
    const QString text = qt(ValueSlider::valueText(value, spec_));
    valueText_->setText(text);
    slider_->setAccessibleDescription(text);
    slider_->setProperty("korvix.value", text);
}

// Compares with the value last set, so a drag within one step writes nothing: with a step of 1 and
// 4 set, position 430 is 4.3, which rounds to 4 and stops here.
void ValueSliderRow::slideTo(double proposed) {
    const double stored = ValueSlider::rounded(proposed, spec_);
    if (stored == value_) return;
    if (write_) write_(stored);
}

// Defined here because the header only declares ThemedLabel, and the conversion to QWidget* needs
// its full type.
QWidget* ValueSliderRow::valueBox() const { return valueText_; }

}  // namespace korvix_ui::layout_pane
