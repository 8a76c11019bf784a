#pragma once
// The on/off switch of the settings window and panels: a pill in the brand
// colour while on, a muted track while off, its knob sliding between the two.
// It is checkable; the owner binds it like any button (`setChecked` from its
// model, `toggled` or `clicked` back), and gives it an accessible name.
//
// `SettingToggle` is a whole settings row that switches: a `SettingRow` label
// (English keys, localised by the row) with the switch at its trailing edge;
// a click anywhere on the row flips it.
//
//   auto* dim = new SettingToggle("Dim inactive windows", "", InfoDiagram::dimInactive,
//                                 configuration.dimInactive, [store](bool on) { ... });
//   dim->setOn(configuration.dimInactive);  // when the model changes

#include <QAbstractButton>
#include <functional>
#include <optional>
#include <string>

#include "app/core/diagrams/info_diagram.h"

namespace korvix_ui::controls {

class SettingRow;

class Toggle final : public QAbstractButton {
public:
    static constexpr int trackWidth = 32;
    static constexpr int trackHeight = 18;

    explicit Toggle(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {trackWidth, trackHeight}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override { return rect().contains(position); }
};

class SettingToggle final : public QAbstractButton {
public:
    SettingToggle(std::string title, std::string detail, std::optional<korvix_app::diagrams::InfoDiagram> diagram,
                  bool isOn, std::function<void(bool)> onChange, QWidget* parent = nullptr);

    // The model's value; never calls back.
    void setOn(bool on);
    bool isOn() const { return isChecked(); }
    SettingRow* row() const { return row_; }
    Toggle* toggle() const { return switch_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override {}
    void nextCheckState() override;
    bool hitButton(const QPoint& position) const override { return rect().contains(position); }

private:
    SettingRow* row_ = nullptr;
    Toggle* switch_ = nullptr;
    std::function<void(bool)> onChange_;
};

}  // namespace korvix_ui::controls
