#pragma once
// The layout picker for one scope (the default layout, a display's, or a
// Space's): one card per mode, the visible-window slots for the fixed modes
// and, outside the compact form, the explanation, the button that inherits
// again and the layout Focus button. It redraws from the store on every
// change and writes each choice back through it.

#include <QWidget>
#include <array>
#include <memory>
#include <optional>

#include "app/core/layout_picker/workspace_layout_picker.h"
#include "app/core/signals/signal.h"

class QLabel;
class QPushButton;

namespace korvix_app::store {
class AppStore;
}

namespace korvix_ui::controls {
class ThemedLabel;
template <class Value>
class Segmented;
}

namespace korvix_ui::layout_picker {

class LayoutModeCard;

class WorkspaceLayoutPicker final : public QWidget {
public:
    WorkspaceLayoutPicker(korvix_app::store::AppStore& store, std::optional<std::int64_t> displayID,
                          std::optional<std::int64_t> spaceID, bool compact, QWidget* parent = nullptr);
    ~WorkspaceLayoutPicker() override;

    // Another scope (the display in use changed); redraws.
    void setScope(std::optional<std::int64_t> displayID, std::optional<std::int64_t> spaceID);
    void refresh();
    const korvix_app::layout_picker::LayoutPickerModel& model() const { return model_; }
    const std::array<LayoutModeCard*, 3>& cards() const { return cards_; }
    QWidget* slots() const;
    QPushButton* inheritButton() const { return inherit_; }
    QPushButton* focusButton() const { return focus_; }

private:
    korvix_app::store::AppStore& store_;
    korvix_app::layout_picker::LayoutScope scope_;
    bool compact_;
    korvix_app::layout_picker::LayoutPickerModel model_;
    QWidget* row_ = nullptr;
    std::array<LayoutModeCard*, 3> cards_{};
    controls::Segmented<std::int64_t>* slots_ = nullptr;
    controls::ThemedLabel* footnote_ = nullptr;
    QPushButton* inherit_ = nullptr;
    QPushButton* focus_ = nullptr;
    korvix_app::signals::Connection storeChanged_;
    korvix_app::signals::Connection engineChanged_;
};

}  // namespace korvix_ui::layout_picker
