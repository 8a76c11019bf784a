#pragma once
// The onboarding's permission page: two check rows (open System Settings,
// switch Korvix on there), a miniature of the System Settings list with
// Korvix's switch, and the repair offer ("Not showing up?", or the section
// with Reset Permission once the wait says so). It draws the wait its owner
// keeps (the wait outlives the page) and the store's trust; the only thing
// it changes itself is asking for the repair section.

#include <QWidget>
#include <functional>

#include "app/core/onboarding/onboarding_pages.h"

namespace korvix_app::store {
class AppStore;
}

namespace korvix_ui::controls {
class AccentLink;
class BorderedButton;
class Toggle;
}  // namespace korvix_ui::controls

namespace korvix_ui::onboarding {

class CheckRowView;

class AccessibilityPage final : public QWidget {
public:
    AccessibilityPage(korvix_app::store::AppStore& store, korvix_app::onboarding::PermissionWait& wait,
                      QWidget* parent = nullptr);

    void refresh();
    // Shows every part the page may show (the repair section), for measuring
    // the room it may need.
    void showEveryPart();

    CheckRowView* row(int index) const { return rows_[index]; }
    QWidget* settingsPicture() const { return picture_; }
    controls::Toggle* pictureSwitch() const { return switch_; }
    QWidget* repairSection() const { return repair_; }
    controls::AccentLink* repairLink() const { return repairLink_; }
    controls::BorderedButton* resetButton() const { return reset_; }

private:
    korvix_app::store::AppStore& store_;
    korvix_app::onboarding::PermissionWait& wait_;
    CheckRowView* rows_[2] = {nullptr, nullptr};
    QWidget* picture_ = nullptr;
    controls::Toggle* switch_ = nullptr;
    QWidget* repair_ = nullptr;
    controls::AccentLink* repairLink_ = nullptr;
    controls::BorderedButton* reset_ = nullptr;
};

}  // namespace korvix_ui::onboarding
