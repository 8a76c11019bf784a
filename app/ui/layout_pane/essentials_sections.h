#pragma once
// The top of the Layout pane: the layout mode (the preview and the picker of
// the default layout), the essentials (window gap, then for the strip its
// orientation, the width of new windows, centring and the Dock in vertical
// mode, with the Dock footer) and Spacing (the presets and edge padding).
// Each reads the store's settings in refresh() and writes one value per
// gesture through the store.

#include <QWidget>
#include <optional>

#include "app/core/settings/app_configuration.h"

namespace korvix_app::store {
class AppStore;
}

namespace korvix_ui::controls {
class FormSection;
class PopUpButton;
class Toggle;
template <class Value>
class Segmented;
}  // namespace korvix_ui::controls

namespace korvix_ui::layout_picker {
class WorkspaceLayoutPicker;
}

namespace korvix_ui::layout_pane {

class LayoutPreviewView;
class ValueSliderRow;

class LayoutModeSection final : public QWidget {
public:
    explicit LayoutModeSection(korvix_app::store::AppStore& store, QWidget* parent = nullptr);
    void refresh();
    LayoutPreviewView* preview() const { return preview_; }
    layout_picker::WorkspaceLayoutPicker* picker() const { return picker_; }

private:
    korvix_app::store::AppStore& store_;
    LayoutPreviewView* preview_ = nullptr;
    layout_picker::WorkspaceLayoutPicker* picker_ = nullptr;
};

class EssentialsSection final : public QWidget {
public:
    explicit EssentialsSection(korvix_app::store::AppStore& store, QWidget* parent = nullptr);
    void refresh();
    controls::FormSection* section() const { return section_; }
    ValueSliderRow* gap() const { return gap_; }
    controls::Segmented<korvix_app::settings::LayoutAxis>* orientation() const { return orientation_; }
    controls::PopUpButton* newWindowWidth() const { return width_; }
    controls::PopUpButton* centerMode() const { return center_; }
    controls::Toggle* moveDock() const { return dock_; }
    // The rows shown for the strip only.
    QWidget* orientationRow() const { return orientationRow_; }
    QWidget* newWindowWidthRow() const { return widthRow_; }
    QWidget* centerModeRow() const { return centerRow_; }
    QWidget* moveDockRow() const { return dockRow_; }

private:
    korvix_app::store::AppStore& store_;
    controls::FormSection* section_ = nullptr;
    ValueSliderRow* gap_ = nullptr;
    controls::Segmented<korvix_app::settings::LayoutAxis>* orientation_ = nullptr;
    controls::PopUpButton* width_ = nullptr;
    controls::PopUpButton* center_ = nullptr;
    controls::Toggle* dock_ = nullptr;
    QWidget* orientationRow_ = nullptr;
    QWidget* widthRow_ = nullptr;
    QWidget* centerRow_ = nullptr;
    QWidget* dockRow_ = nullptr;
};

class SpacingSection final : public QWidget {
public:
    using Presets = controls::Segmented<std::optional<korvix_app::settings::GapPreset>>;

    explicit SpacingSection(korvix_app::store::AppStore& store, QWidget* parent = nullptr);
    void refresh();
    // "None", "Comfortable", "Roomy", and "Custom" while no preset matches.
    Presets* presets() const { return presets_; }
    ValueSliderRow* edgePadding() const { return padding_; }

private:
    void makePresets(bool custom);

    korvix_app::store::AppStore& store_;
    QWidget* presetsRow_ = nullptr;
    Presets* presets_ = nullptr;
    bool custom_ = false;
    ValueSliderRow* padding_ = nullptr;
};

}  // namespace korvix_ui::layout_pane
