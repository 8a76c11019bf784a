#pragma once
// The settings of one profile, in its editor under the name: its global hot
// key (recorded in a chord field; a refusal in red under it, or, when the
// stored hot key could not be registered, a caution), switching to it when
// exactly the displays connected now are connected again, its Dock and its
// desk. It changes the profile only through the store.

#include <QWidget>
#include <optional>
#include <string>

#include "app/core/settings/layout_profile.h"
#include "app/core/shortcut_editor/shortcut_editor.h"
#include "app/ui/panes/settings_services.h"

namespace korvix_app::store {
class AppStore;
}

class QVBoxLayout;

namespace korvix_ui::controls {
class SettingToggle;
}

namespace korvix_ui::shortcuts {
class ChordField;
}

namespace korvix_ui::profiles {

class ProfileDeskSection;
class ProfileDockSection;

class ProfileSection final : public QWidget {
public:
    ProfileSection(korvix_app::store::AppStore& store, const korvix_app::settings::LayoutProfile& profile,
                   panes::SettingsServices services, QWidget* parent = nullptr);
    // The profile as the store holds it now.
    void setProfile(const korvix_app::settings::LayoutProfile& profile);
    // The store's hot keys changed (one failed to register, or registers again).
    void refreshHotkeyNote();

    shortcuts::ChordField* hotkeyField() const { return field_; }
    // The line under the field: its text, empty when none shows.
    QString hotkeyNote() const { return note_; }
    bool recording() const { return state_.recording; }
    controls::SettingToggle* autoSwitch() const { return auto_; }
    ProfileDockSection* dock() const { return dock_; }
    ProfileDeskSection* desk() const { return desk_; }

private:
    void refreshField();

    korvix_app::store::AppStore& store_;
    panes::SettingsServices services_;
    korvix_app::settings::LayoutProfile profile_;
    korvix_app::shortcut_editor::HotkeyRowState state_;
    shortcuts::ChordField* field_ = nullptr;
    QVBoxLayout* notes_ = nullptr;
    QString note_;
    controls::SettingToggle* auto_ = nullptr;
    ProfileDockSection* dock_ = nullptr;
    ProfileDeskSection* desk_ = nullptr;
};

}  // namespace korvix_ui::profiles
