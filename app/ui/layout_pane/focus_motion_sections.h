#pragma once
// The Layout pane's Focus section (the focus border, its colour while it is
// on, dimming of the other windows) and Motion section (reduce motion, and
// the animation duration, dimmed while motion is reduced).

#include <QWidget>

namespace korvix_app::store {
class AppStore;
}

namespace korvix_ui::controls {
class AccentLink;
class SettingToggle;
class Toggle;
}  // namespace korvix_ui::controls

namespace korvix_ui::layout_pane {

class ColorWell;
class ValueSliderRow;

class FocusSection final : public QWidget {
public:
    explicit FocusSection(korvix_app::store::AppStore& store, QWidget* parent = nullptr);
    void refresh();
    controls::Toggle* border() const { return border_; }
    QWidget* borderColorRow() const { return colorRow_; }
    // Shown while the stored colour is not exactly the default text.
    controls::AccentLink* useDefaultColor() const { return useDefault_; }
    ColorWell* colorWell() const { return well_; }
    controls::Toggle* dim() const { return dim_; }

private:
    korvix_app::store::AppStore& store_;
    controls::Toggle* border_ = nullptr;
    QWidget* colorRow_ = nullptr;
    controls::AccentLink* useDefault_ = nullptr;
    ColorWell* well_ = nullptr;
    controls::Toggle* dim_ = nullptr;
};

class MotionSection final : public QWidget {
public:
    explicit MotionSection(korvix_app::store::AppStore& store, QWidget* parent = nullptr);
    void refresh();
    controls::SettingToggle* reduceMotion() const { return reduce_; }
    ValueSliderRow* animation() const { return animation_; }

private:
    korvix_app::store::AppStore& store_;
    controls::SettingToggle* reduce_ = nullptr;
    ValueSliderRow* animation_ = nullptr;
};

}  // namespace korvix_ui::layout_pane
