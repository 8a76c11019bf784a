#pragma once
// One numeric row of the Layout pane: the title (with an information button
// when the row explains itself), a 180-point slider and the value text in a
// box as wide as the widest value any slider row shows, so the sliders line
// up and stand still as the text changes. Every move of the slider is
// rounded to the row's step and written only when the stored value would
// change; the owner shows the stored value again with setValue.
//
//   auto* gap = new ValueSliderRow(SliderSpec::gap(), [store](double v) { setField(store, &C::gap, v); });
//   gap->setValue(configuration.gap);  // when the store changed; never calls back

#include <QWidget>
#include <functional>

#include "app/core/layout_pane/value_slider.h"

class QGraphicsOpacityEffect;
class QSlider;

namespace korvix_ui::controls {
class InfoButton;
class ThemedLabel;
}  // namespace korvix_ui::controls

namespace korvix_ui::layout_pane {

class ValueSliderRow final : public QWidget {
public:
    static constexpr int sliderWidth = 180;
    // Slider positions per unit of the value: the slider itself is continuous.
    static constexpr int resolution = 100;
    // Disabled (the animation time under reduced motion), the row is drawn so.
    static constexpr double disabledOpacity = 0.45;

    ValueSliderRow(korvix_app::layout_pane::SliderSpec spec, std::function<void(double)> write,
                   QWidget* parent = nullptr);

    void setValue(double value);
    double value() const { return value_; }
    // As a drag to that point of the travel would.
    void slideTo(double proposed);
    QSlider* slider() const { return slider_; }
    controls::ThemedLabel* valueLabel() const { return valueText_; }
    controls::ThemedLabel* titleLabel() const { return title_; }
    controls::InfoButton* infoButton() const { return info_; }
    // The box the value text is right-aligned in.
    QWidget* valueBox() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    korvix_app::layout_pane::SliderSpec spec_;
    std::function<void(double)> write_;
    double value_ = 0;
    QSlider* slider_ = nullptr;
    controls::ThemedLabel* title_ = nullptr;
    controls::ThemedLabel* valueText_ = nullptr;
    controls::InfoButton* info_ = nullptr;
    QGraphicsOpacityEffect* dimming_ = nullptr;
};

}  // namespace korvix_ui::layout_pane
