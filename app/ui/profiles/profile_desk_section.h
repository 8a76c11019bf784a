#pragma once
// A profile's desk, in its editor: a group that opens and closes, whose
// header says whether applying the profile changes the user's windows and
// apps and shows the desk's first apps. Open, with a desk, it shows the
// switch that lets the profile arrange them, the saved windows display by
// display and column by column (each slot may match by title), the apps to
// open and to quit; and always "Capture This Desk", plus "Remove desk from
// profile" when there is one. Every change goes to the store at once.

#include <QWidget>
#include <memory>
#include <set>
#include <vector>

#include "app/core/profiles/desk_slot_title_field.h"
#include "app/core/profiles/profile_requests.h"
#include "app/core/settings/layout_profile.h"
#include "app/ui/panes/settings_services.h"

namespace korvix_app::store {
class AppStore;
}

class QAbstractButton;
class QLineEdit;
class QVBoxLayout;

namespace korvix_ui::controls {
class SettingToggle;
class ThemedLabel;
class Toggle;
}  // namespace korvix_ui::controls

namespace korvix_ui::profiles {

class AppListRow;
class SectionHeader;

// One slot of a saved column: the app's icon and name and "Match by title";
// while matching, the "Title contains" field, which saves as it is typed.
class DeskSlotRow final : public QWidget {
public:
    DeskSlotRow(korvix_app::store::AppStore& store, korvix_app::ids::Uuid profileID, std::size_t display,
                std::size_t column, std::size_t slot, const korvix_app::desks::DeskSlot& value,
                QWidget* parent = nullptr);
    ~DeskSlotRow() override;
    controls::Toggle* matching() const { return matching_; }
    QLineEdit* field() const { return field_; }
    // The slot's title as stored now: shown again when it changed elsewhere.
    void follow(const std::optional<std::string>& savedTitle);

private:
    void setMatching(bool on);
    void refresh();

    korvix_app::store::AppStore& store_;
    korvix_app::ids::Uuid profileID_;
    std::size_t display_;
    std::size_t column_;
    std::size_t slot_;
    korvix_app::profiles::DeskSlotTitleField model_;
    controls::Toggle* matching_ = nullptr;
    QLineEdit* field_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// One list of apps of the desk: to open, or to quit.
class DeskAppListView final : public QWidget {
public:
    DeskAppListView(korvix_app::store::AppStore& store, korvix_app::profiles::DeskAppList list, const QString& title,
                    panes::SettingsServices services, QWidget* parent = nullptr);
    void setApps(const korvix_app::ids::Uuid& profileID, const std::vector<std::string>& apps);
    const std::vector<AppListRow*>& rows() const { return rows_; }
    QWidget* none() const { return none_; }
    QAbstractButton* addButton() const { return add_; }

private:
    korvix_app::store::AppStore& store_;
    korvix_app::profiles::DeskAppList list_;
    panes::SettingsServices services_;
    korvix_app::ids::Uuid profileID_;
    std::optional<std::vector<std::string>> shown_;
    QVBoxLayout* rowsLayout_ = nullptr;
    std::vector<AppListRow*> rows_;
    QWidget* none_ = nullptr;
    QAbstractButton* add_ = nullptr;
};

class ProfileDeskSection final : public QWidget {
public:
    // Profiles whose section starts open; nothing adds to it.
    static std::set<korvix_app::ids::Uuid>& startExpanded();

    ProfileDeskSection(korvix_app::store::AppStore& store, const korvix_app::settings::LayoutProfile& profile,
                       panes::SettingsServices services, QWidget* parent = nullptr);
    void setProfile(const korvix_app::settings::LayoutProfile& profile);

    bool expanded() const;
    void setExpanded(bool open);
    SectionHeader* header() const { return header_; }
    controls::SettingToggle* arranges() const { return applies_; }
    QWidget* deskBox() const { return box_; }
    // The display headers shown ("Display 1", ...), in order.
    QStringList displayHeaders() const;
    const std::vector<DeskSlotRow*>& slotRows() const { return slots_; }
    // The percentages shown, column by column ("67%"; empty without a ratio).
    QStringList ratios() const;
    DeskAppListView* launchList() const { return launch_; }
    DeskAppListView* quitList() const { return quit_; }
    QAbstractButton* captureButton() const { return capture_; }
    QAbstractButton* removeButton() const { return remove_; }

private:
    void rebuildBox(const korvix_app::desks::WorkDesk& desk);

    korvix_app::store::AppStore& store_;
    korvix_app::settings::LayoutProfile profile_;
    SectionHeader* header_ = nullptr;
    QWidget* body_ = nullptr;
    QWidget* deskParts_ = nullptr;
    controls::SettingToggle* applies_ = nullptr;
    QWidget* box_ = nullptr;
    QVBoxLayout* boxRows_ = nullptr;
    std::optional<korvix_app::desks::WorkDesk> shownDesk_;  // the shape the box was built from
    std::vector<DeskSlotRow*> slots_;
    QStringList ratios_;
    QStringList displayHeaders_;
    DeskAppListView* launch_ = nullptr;
    DeskAppListView* quit_ = nullptr;
    QAbstractButton* capture_ = nullptr;
    QAbstractButton* remove_ = nullptr;
};

}  // namespace korvix_ui::profiles
