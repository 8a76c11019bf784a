#pragma once
// The Profiles section of the settings window: what a profile is (a short
// explanation beside a drawing of three layout cards), the library of saved
// profiles (each row applies, edits, exports or deletes its profile; drag to
// reorder, which is also their order in the menu bar), or an empty state
// that saves the current setup as the first one; importing a profile file;
// and the row that puts the original Dock back. Its own state is the
// selection, the profile whose editor is open and the one asked to delete.
//
//   auto* pane = new ProfilesPane(store, services);  // the shell shows it for `profiles`

#include <QPointer>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/core/ids/uuid.h"
#include "app/core/profiles/profile_library.h"
#include "app/core/signals/signal.h"
#include "app/ui/controls/form_section.h"
#include "app/ui/panes/settings_services.h"

namespace korvix_app::store {
class AppStore;
enum class StoreField : std::uint8_t;
}  // namespace korvix_app::store

class QAbstractButton;
class QMessageBox;

namespace korvix_ui::controls {
class BrandEmptyState;
class EditableList;
}  // namespace korvix_ui::controls
namespace korvix_ui::panes {
class RestoreDockRow;
}

namespace korvix_ui::profiles {

class ProfileEditorSheet;
class ProfileRow;

// The explanation: a drawing of three layout cards, the headline and four lines.
class ProfilesExplainer final : public QWidget {
public:
    explicit ProfilesExplainer(QWidget* parent = nullptr);
};

class ProfilesPane final : public controls::FormPage {
public:
    ProfilesPane(korvix_app::store::AppStore& store, panes::SettingsServices services, QWidget* parent = nullptr);
    ~ProfilesPane() override;

    // Saves the current setup as "Profile <n>", selects it and opens its editor.
    void add();
    void edit(const korvix_app::ids::Uuid& id);
    // Asks before deleting the profile; nothing for an id no profile has.
    void askToDelete(const korvix_app::ids::Uuid& id);
    // A drag in the library: the profiles at `sources` go in front of the one at `destination`.
    void moveProfiles(const std::set<int>& sources, int destination);

    controls::EditableList* list() const { return list_; }
    controls::BrandEmptyState* emptyState() const { return empty_; }
    controls::FormSection* library() const { return library_; }
    ProfileRow* row(const korvix_app::ids::Uuid& id) const;
    QAbstractButton* importButton() const { return import_; }
    panes::RestoreDockRow* restoreDock() const { return restoreDock_; }
    const std::optional<std::string>& selection() const { return selection_; }
    // The editor open now, else none.
    ProfileEditorSheet* editor() const;
    // The delete confirmation open now, else none.
    QMessageBox* deleteConfirmation() const;

private:
    void storeChanged(korvix_app::store::StoreField field);
    void refreshLibrary();
    void exportProfile(const korvix_app::ids::Uuid& id);
    void applyProfile(const korvix_app::ids::Uuid& id);

    korvix_app::store::AppStore& store_;
    panes::SettingsServices services_;
    controls::FormSection* library_ = nullptr;
    controls::EditableList* list_ = nullptr;
    controls::BrandEmptyState* empty_ = nullptr;
    QAbstractButton* import_ = nullptr;
    panes::RestoreDockRow* restoreDock_ = nullptr;
    std::optional<std::string> selection_;
    // What the rows were made from, by profile identifier.
    std::vector<std::pair<std::string, korvix_app::profiles::ProfileRowModel>> shownRows_;
    QPointer<ProfileEditorSheet> editor_;
    QPointer<QMessageBox> deleting_;
    korvix_app::signals::Connection changed_;
};

}  // namespace korvix_ui::profiles
