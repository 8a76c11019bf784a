#pragma once
// The sheet in which one profile is edited (560 × 620): its name
// ("profiles.name"), then its settings (hot key, switching with displays,
// Dock, desk), then "Done". The profile is looked up in the store each time
// it changes, so the sheet always shows what is stored; when it is deleted
// meanwhile only "Done" remains. Done, Return outside the name field and
// Escape all store a valid typed name first, then close; Return in the name
// field stores it and keeps the sheet open.

#include <QDialog>

#include "app/core/ids/uuid.h"
#include "app/core/signals/signal.h"
#include "app/ui/panes/settings_services.h"

namespace korvix_app::store {
class AppStore;
enum class StoreField : std::uint8_t;
}  // namespace korvix_app::store

class QLineEdit;
class QPushButton;
class QScrollArea;

namespace korvix_ui::profiles {

class ProfileSection;

class ProfileEditorSheet final : public QDialog {
public:
    static constexpr QSize size{560, 620};

    ProfileEditorSheet(korvix_app::store::AppStore& store, korvix_app::ids::Uuid profileID,
                       panes::SettingsServices services, QWidget* parent);
    ~ProfileEditorSheet() override;

    const korvix_app::ids::Uuid& profileID() const { return profileID_; }
    QLineEdit* nameField() const { return name_; }
    // None while the profile does not exist.
    ProfileSection* section() const;
    QPushButton* doneButton() const { return done_; }
    // Stores the typed name when it is valid and differs.
    void commitName();

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh(korvix_app::store::StoreField field);

    korvix_app::store::AppStore& store_;
    korvix_app::ids::Uuid profileID_;
    panes::SettingsServices services_;
    QScrollArea* scroll_ = nullptr;
    QWidget* form_ = nullptr;
    QLineEdit* name_ = nullptr;
    ProfileSection* section_ = nullptr;
    QPushButton* done_ = nullptr;
    bool closed_ = false;
    korvix_app::signals::Connection changed_;
};

}  // namespace korvix_ui::profiles
