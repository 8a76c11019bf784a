#pragma once
// The panel's upper pieces: the header (mark, name and status line, on/off
// switch), the Layout section for the display in use (heading, the compact
// layout picker, orientation, workspaces, the one-time tip) and the blocked
// state that stands in its place while management cannot run.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/menu_panel/panel_sections.h"

class QLabel;

namespace korvix_app::store {
class AppStore;
}
namespace korvix_app::defaults {
class UserDefaults;
}
namespace korvix_ui::controls {
class BrandPrimaryButton;
class LineLimitedLabel;
class SymbolButton;
class ThemedLabel;
class Toggle;
template <class Value>
class Segmented;
}  // namespace korvix_ui::controls
namespace korvix_ui::layout_picker {
class WorkspaceLayoutPicker;
}
namespace korvix_ui::workspaces {
class WorkspaceIndicator;
}

namespace korvix_ui::panel {

// The application's mark at a given strength.
class PanelMark final : public QWidget {
public:
    PanelMark(double size, QWidget* parent);
    void setOpacity(double opacity);
    double opacity() const { return opacity_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double size_;
    double opacity_ = 1;
};

class PanelHeaderView final : public QWidget {
public:
    explicit PanelHeaderView(korvix_app::store::AppStore& store, QWidget* parent = nullptr);
    void present(const korvix_app::menu_panel::PanelHeader& header);
    controls::Toggle* switchButton() const { return switch_; }
    QWidget* status() const { return status_; }
    double markOpacity() const;

private:
    korvix_app::store::AppStore& store_;
    PanelMark* mark_ = nullptr;
    QWidget* status_ = nullptr;
    controls::LineLimitedLabel* statusLine_ = nullptr;
    controls::Toggle* switch_ = nullptr;
    korvix_app::menu_panel::PanelHeader shown_;
};

// Where the tip's "seen" mark is kept, shared by every panel.
inline constexpr std::string_view tipSeenKey = "korvix.panel-tip-seen";
bool tipSeen(const korvix_app::defaults::UserDefaults& defaults);
void setTipSeen(korvix_app::defaults::UserDefaults& defaults);

class LayoutSectionView final : public QWidget {
public:
    // `screenName`: a screen's name for an engine display id.
    LayoutSectionView(korvix_app::store::AppStore& store, korvix_app::defaults::UserDefaults& defaults,
                      std::function<std::optional<std::string>(std::int64_t)> screenName, QWidget* parent = nullptr);
    void refresh();
    const korvix_app::menu_panel::LayoutSection& section() const { return section_; }
    layout_picker::WorkspaceLayoutPicker* picker() const { return picker_; }
    QWidget* orientationRow() const { return orientation_; }
    QWidget* tip() const { return tip_; }
    workspaces::WorkspaceIndicator* indicator() const { return indicator_; }

private:
    korvix_app::store::AppStore& store_;
    korvix_app::defaults::UserDefaults& defaults_;
    std::function<std::optional<std::string>(std::int64_t)> screenName_;
    korvix_app::menu_panel::LayoutSection section_;
    QWidget* heading_ = nullptr;
    QLabel* dot_ = nullptr;
    QLabel* display_ = nullptr;
    layout_picker::WorkspaceLayoutPicker* picker_ = nullptr;
    QWidget* orientation_ = nullptr;
    controls::Segmented<korvix_app::settings::LayoutAxis>* axis_ = nullptr;
    workspaces::WorkspaceIndicator* indicator_ = nullptr;
    QWidget* tip_ = nullptr;
    controls::LineLimitedLabel* tipText_ = nullptr;
    bool first_ = true;
};

class BlockedView final : public QWidget {
public:
    explicit BlockedView(korvix_app::store::AppStore& store, QWidget* parent = nullptr);
    void refresh();
    controls::BrandPrimaryButton* button() const { return button_; }
    const korvix_app::menu_panel::BlockedState& state() const { return state_; }

private:
    korvix_app::store::AppStore& store_;
    korvix_app::menu_panel::BlockedState state_;
    controls::LineLimitedLabel* sentence_ = nullptr;
    controls::BrandPrimaryButton* button_ = nullptr;
};

}  // namespace korvix_ui::panel
