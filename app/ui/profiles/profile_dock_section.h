#pragma once
// A profile's own Dock, in its editor: a group that opens and closes, whose
// header says whether applying the profile changes the Dock and shows its
// first apps. Open, it shows the switch that lets the profile change the
// Dock, its apps (each removable; drag one onto another to reorder), the icon
// size and hiding choices, and "Use My Current Dock", "Add application…" and
// "Remove Dock from profile". Every edit is written into the store's
// settings at once; the macOS Dock changes only when the profile is applied.

#include <QWidget>
#include <set>
#include <vector>

#include "app/core/ids/uuid.h"
#include "app/core/settings/layout_profile.h"
#include "app/ui/panes/settings_services.h"

namespace korvix_app::store {
class AppStore;
}

class QAbstractButton;
class QVBoxLayout;

namespace korvix_ui::controls {
class PopUpButton;
class SettingToggle;
class ThemedLabel;
}  // namespace korvix_ui::controls

namespace korvix_ui::profiles {

class AppListRow;
class SectionHeader;

class ProfileDockSection final : public QWidget {
public:
    static constexpr int rowHeight = 32;
    // Profiles whose section starts open; nothing adds to it.
    static std::set<korvix_app::ids::Uuid>& startExpanded();

    ProfileDockSection(korvix_app::store::AppStore& store, const korvix_app::settings::LayoutProfile& profile,
                       panes::SettingsServices services, QWidget* parent = nullptr);
    // The profile as the store holds it now.
    void setProfile(const korvix_app::settings::LayoutProfile& profile);

    bool expanded() const;
    void setExpanded(bool open);
    SectionHeader* header() const { return header_; }
    QWidget* body() const { return body_; }
    controls::ThemedLabel* noDock() const { return noDock_; }
    controls::SettingToggle* changesDock() const { return applies_; }
    const std::vector<AppListRow*>& rows() const { return rows_; }
    controls::PopUpButton* tileSize() const { return tileSize_; }
    controls::PopUpButton* autoHide() const { return autoHide_; }
    QAbstractButton* useCurrentDock() const { return useCurrent_; }
    QAbstractButton* addApplications() const { return add_; }
    QAbstractButton* removeDock() const { return remove_; }

private:
    void edit(const std::function<void(korvix_app::dock::ProfileDock&)>& change);
    void rebuildRows(const std::vector<std::string>& apps);

    korvix_app::store::AppStore& store_;
    panes::SettingsServices services_;
    korvix_app::settings::LayoutProfile profile_;
    SectionHeader* header_ = nullptr;
    QWidget* body_ = nullptr;
    controls::ThemedLabel* noDock_ = nullptr;
    controls::SettingToggle* applies_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listRows_ = nullptr;
    std::vector<AppListRow*> rows_;
    std::vector<std::string> shownApps_;
    bool rowsBuilt_ = false;
    QWidget* options_ = nullptr;
    controls::PopUpButton* tileSize_ = nullptr;
    controls::PopUpButton* autoHide_ = nullptr;
    QAbstractButton* useCurrent_ = nullptr;
    QAbstractButton* add_ = nullptr;
    QAbstractButton* remove_ = nullptr;
};

}  // namespace korvix_ui::profiles
