#pragma once
// "Startup": launch at login (the login item's state as the system reads it
// back, with the approval line and "Open System Settings" while macOS waits
// for the user's approval) and whether management starts as Korvix opens.
// "Interface": the Dock icon, change notices on screen and the language
// (System, then the 25 languages by their own names), which applies at once.

#include <QWidget>

namespace korvix_app::store {
class AppStore;
}

class QAbstractButton;

namespace korvix_ui::controls {
class PopUpButton;
class SettingToggle;
class ThemedLabel;
class Toggle;
}  // namespace korvix_ui::controls

namespace korvix_ui::general {

class StartupSection final : public QWidget {
public:
    explicit StartupSection(korvix_app::store::AppStore& store, QWidget* parent = nullptr);
    void refresh();
    controls::Toggle* launchAtLogin() const { return launch_; }
    controls::ThemedLabel* approvalLine() const { return approval_; }
    QAbstractButton* openLoginItems() const { return openLoginItems_; }
    controls::Toggle* manageAtLaunch() const { return manage_; }

private:
    korvix_app::store::AppStore& store_;
    controls::Toggle* launch_ = nullptr;
    controls::ThemedLabel* approval_ = nullptr;
    QAbstractButton* openLoginItems_ = nullptr;
    controls::Toggle* manage_ = nullptr;
};

class InterfaceSection final : public QWidget {
public:
    explicit InterfaceSection(korvix_app::store::AppStore& store, QWidget* parent = nullptr);
    void refresh();
    controls::Toggle* showInDock() const { return dock_; }
    controls::SettingToggle* changeNotices() const { return notices_; }
    controls::PopUpButton* language() const { return language_; }

private:
    korvix_app::store::AppStore& store_;
    controls::Toggle* dock_ = nullptr;
    controls::SettingToggle* notices_ = nullptr;
    controls::PopUpButton* language_ = nullptr;
};

}  // namespace korvix_ui::general
