#pragma once
// The Displays section of the Layout pane (shown with two or more screens):
// per screen a group headed by its "Manage this display" switch, opened by
// the user or by a search jump into the first screen's rows, holding the
// screen's layout picker, its strip orientation (for a strip), and, when the
// engine reports the Space the screen shows, that Space's layout and
// direction. The last managed connected screen cannot be switched off: the
// store's notice says so and nothing changes.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/ports/screens_port.h"

namespace korvix_app::store {
class AppStore;
}

namespace korvix_ui::controls {
class DisclosureButton;
class FormSection;
class PopUpButton;
class ThemedLabel;
class Toggle;
}  // namespace korvix_ui::controls

namespace korvix_ui::layout_picker {
class WorkspaceLayoutPicker;
}

namespace korvix_ui::layout_pane {

// The connected screens, read again whenever asked.
using ScreenList = std::function<std::vector<korvix_app::ports::Screen>()>;

class DisplayRows final : public QWidget {
public:
    DisplayRows(korvix_app::store::AppStore& store, korvix_app::ports::Screen screen, bool first, ScreenList screens,
                QWidget* parent = nullptr);

    void refresh();
    // Opens the first screen's group for an anchor inside it; never closes it.
    void reveal(const std::optional<std::string>& highlighted);
    bool expanded() const;
    void setExpanded(bool open);
    const korvix_app::ports::Screen& screen() const { return screen_; }

    controls::DisclosureButton* disclosure() const { return disclosure_; }
    controls::Toggle* managed() const { return managed_; }
    layout_picker::WorkspaceLayoutPicker* displayPicker() const { return displayPicker_; }
    controls::PopUpButton* orientation() const { return orientation_; }
    QWidget* orientationRow() const { return orientationRow_; }
    // The Space rows: none shown without the engine's Space of this screen.
    QWidget* spaceHeading() const { return spaceHeading_; }
    layout_picker::WorkspaceLayoutPicker* spacePicker() const { return spacePicker_; }
    controls::PopUpButton* spaceDirection() const { return spaceDirection_; }
    QWidget* spaceDirectionRow() const { return spaceDirectionRow_; }

private:
    void setManaged(bool on);
    std::optional<std::int64_t> shownSpace() const;

    korvix_app::store::AppStore& store_;
    korvix_app::ports::Screen screen_;
    bool first_;
    ScreenList screens_;
    controls::DisclosureButton* disclosure_ = nullptr;
    controls::Toggle* managed_ = nullptr;
    QWidget* content_ = nullptr;
    layout_picker::WorkspaceLayoutPicker* displayPicker_ = nullptr;
    controls::PopUpButton* orientation_ = nullptr;
    QWidget* orientationRow_ = nullptr;
    QWidget* spaceHeading_ = nullptr;
    layout_picker::WorkspaceLayoutPicker* spacePicker_ = nullptr;
    std::optional<std::int64_t> spacePickerSpace_;
    controls::PopUpButton* spaceDirection_ = nullptr;
    QWidget* spaceDirectionRow_ = nullptr;
};

class DisplaysSection final : public QWidget {
public:
    DisplaysSection(korvix_app::store::AppStore& store, ScreenList screens, QWidget* parent = nullptr);

    // Builds the rows again when the screens changed (keeping each
    // position's open state); hides the section with fewer than two.
    void rebuild();
    void refresh();
    void reveal(const std::optional<std::string>& highlighted);
    const std::vector<DisplayRows*>& rows() const { return rows_; }
    controls::FormSection* section() const { return section_; }

private:
    korvix_app::store::AppStore& store_;
    ScreenList screens_;
    controls::FormSection* section_ = nullptr;
    std::vector<korvix_app::ports::Screen> shown_;
    std::vector<DisplayRows*> rows_;
};

}  // namespace korvix_ui::layout_pane
