#pragma once
// "Learn": the five-move tutorial ("Start", which switches management on
// first when needed) or, in a fixed layout, the practice sheet ("Practice",
// "general.tutorial.practice"); the help guides, what's new and feedback in
// the "Browse" menu; and the manual update check, enabled while the updater
// can check.

#include <QWidget>

namespace korvix_app::store {
class AppStore;
}

class QAbstractButton;
class QMenu;

namespace korvix_ui::controls {
class BorderedButton;
class SettingRow;
}  // namespace korvix_ui::controls

namespace korvix_ui::updates {
class UpdateService;
}

namespace korvix_ui::general {

class LearnSection final : public QWidget {
public:
    LearnSection(korvix_app::store::AppStore& store, updates::UpdateService* updater, QWidget* parent = nullptr);
    void refresh();
    controls::SettingRow* tutorialRow() const { return tutorialRow_; }
    QAbstractButton* tutorialButton() const { return tutorial_; }
    controls::BorderedButton* browseButton() const { return browse_; }
    QMenu* browseMenu() const;
    QAbstractButton* updatesButton() const { return updates_; }

private:
    void rebuildTutorialRow();

    korvix_app::store::AppStore& store_;
    updates::UpdateService* updater_;
    QWidget* tutorialHolder_ = nullptr;
    controls::SettingRow* tutorialRow_ = nullptr;
    QAbstractButton* tutorial_ = nullptr;
    bool practiceShown_ = false;
    bool built_ = false;
    controls::BorderedButton* browse_ = nullptr;
    QAbstractButton* updates_ = nullptr;
};

}  // namespace korvix_ui::general
