#pragma once
// The Layout pane's Navigation section: focus follows the mouse, the mouse
// follows focus, modifier scrolling, trackpad gestures with their finger
// count (shown while gestures are on, with the store's hint of which counts
// macOS leaves free), snapping, and the keys that drag windows.

#include <QWidget>

namespace korvix_app::store {
class AppStore;
}

namespace korvix_ui::controls {
class PopUpButton;
class SettingToggle;
class ThemedLabel;
}  // namespace korvix_ui::controls

namespace korvix_ui::layout_pane {

class NavigationSection final : public QWidget {
public:
    explicit NavigationSection(korvix_app::store::AppStore& store, QWidget* parent = nullptr);
    void refresh();
    controls::SettingToggle* focusFollowsMouse() const { return focusFollowsMouse_; }
    controls::SettingToggle* mouseFollowsFocus() const { return mouseFollowsFocus_; }
    controls::SettingToggle* modifierScroll() const { return modifierScroll_; }
    controls::SettingToggle* gestures() const { return gestures_; }
    QWidget* gestureFingersRow() const { return fingersRow_; }
    controls::PopUpButton* gestureFingers() const { return fingers_; }
    // Hidden while there is no hint.
    controls::ThemedLabel* gestureHint() const { return hint_; }
    controls::SettingToggle* snapToWindows() const { return snap_; }
    controls::PopUpButton* dragModifier() const { return drag_; }

private:
    korvix_app::store::AppStore& store_;
    controls::SettingToggle* focusFollowsMouse_ = nullptr;
    controls::SettingToggle* mouseFollowsFocus_ = nullptr;
    controls::SettingToggle* modifierScroll_ = nullptr;
    controls::SettingToggle* gestures_ = nullptr;
    QWidget* fingersRow_ = nullptr;
    controls::PopUpButton* fingers_ = nullptr;
    controls::ThemedLabel* hint_ = nullptr;
    controls::SettingToggle* snap_ = nullptr;
    controls::PopUpButton* drag_ = nullptr;
};

}  // namespace korvix_ui::layout_pane
