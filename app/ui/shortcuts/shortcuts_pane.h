#pragma once
// The Shortcuts section of the settings window: a filter, the preset menu,
// the three application hot keys (with the input-source advisory and its
// one-click fix under Strip Overview), every bindable action's editor row by
// group, an empty state when the filter matches nothing, and "Restore
// defaults" after a confirmation. The bindings change only through the
// store's save, the hot keys only through its setters; the pane keeps only
// what it shows: the recording, the filter and the rows' last save failures.
//
//   auto* pane = new ShortcutsPane(store, services);  // the shell shows it for `shortcuts`

#include <QPointer>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/catalog/shortcut_preset.h"
#include "app/core/settings/shortcut_binding.h"
#include "app/core/shortcut_editor/shortcut_editor.h"
#include "app/core/signals/signal.h"
#include "app/core/store/service_interfaces.h"
#include "app/ui/controls/form_section.h"
#include "app/ui/panes/settings_services.h"

class QLineEdit;
class QMessageBox;
class QAbstractButton;
class QVBoxLayout;

namespace korvix_app::store {
class AppStore;
enum class StoreField : std::uint8_t;
}  // namespace korvix_app::store

namespace korvix_ui::controls {
class BorderedButton;
class BrandEmptyState;
class FormSection;
}  // namespace korvix_ui::controls

namespace korvix_ui::shortcuts {

class ChordField;
class ShortcutEditorRow;

class ShortcutsPane final : public controls::FormPage {
public:
    using RecordingTarget = korvix_app::shortcut_editor::RecordingTarget;
    enum class AppHotkey { cheatSheet, overview, undo };

    ShortcutsPane(korvix_app::store::AppStore& store, panes::SettingsServices services, QWidget* parent = nullptr);
    ~ShortcutsPane() override;

    QLineEdit* filterField() const { return filter_; }
    controls::BorderedButton* presetsButton() const { return presets_; }
    QAbstractButton* restoreButton() const { return restore_; }
    // The editor rows listed now, in order.
    std::vector<ShortcutEditorRow*> rows() const;
    ShortcutEditorRow* row(const std::string& action) const;
    // The group sections shown now, in order ("Focus", ...).
    std::vector<controls::FormSection*> groupSections() const { return groupSections_; }
    controls::BrandEmptyState* emptyState() const { return emptyState_; }
    ChordField* hotkeyField(AppHotkey hotkey) const;
    // The note under a hot-key row (its message, or the advisory), empty when none.
    QString hotkeyNote(AppHotkey hotkey) const;
    QWidget* overviewAdvisory() const;
    const std::optional<RecordingTarget>& recording() const { return recording_; }
    const std::map<std::string, std::string>& messages() const { return messages_; }
    // The confirmation shown now, else none.
    QMessageBox* confirmation() const { return confirmation_; }

    // What the menus and buttons do.
    void choosePreset(korvix_app::catalog::ShortcutPreset preset);
    void askToRestoreDefaults();
    void setFilter(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct HotkeyRow {
        AppHotkey which;
        korvix_app::shortcut_editor::HotkeyRowState state;
        ChordField* field = nullptr;
        QVBoxLayout* notes = nullptr;
        std::vector<QWidget*> noteWidgets;
        QString note;  // the text under the row now
    };

    void buildTop();
    void buildHotkeyRow(controls::FormSection* section, AppHotkey which);
    void refreshHotkeyRow(HotkeyRow& row);
    void hotkeyOutcome(AppHotkey which, const korvix_app::catalog::ChordRecording& outcome);
    std::string hotkeyText(AppHotkey which) const;
    std::optional<std::string> setHotkey(AppHotkey which, const std::string& text);
    HotkeyRow& hotkeyRow(AppHotkey which);
    const HotkeyRow& hotkeyRow(AppHotkey which) const;

    void storeChanged(korvix_app::store::StoreField field);
    void scheduleRebuild();
    void rebuildGroups();
    void refreshRows();
    void setRecording(std::optional<RecordingTarget> target);
    void commit(const std::string& action, std::vector<korvix_app::settings::ShortcutBinding> bindings);
    void apply(korvix_app::catalog::ShortcutPreset preset);
    void applicationBecameActive();

    korvix_app::store::AppStore& store_;
    panes::SettingsServices services_;
    std::optional<RecordingTarget> recording_;
    std::map<std::string, std::string> messages_;
    QString filterText_;
    int systemCheck_ = 0;
    // What the group sections were built from: a change of it builds them again.
    std::vector<std::pair<int, std::vector<std::string>>> builtGroups_;
    bool rebuildPending_ = false;

    QLineEdit* filter_ = nullptr;
    controls::BorderedButton* presets_ = nullptr;
    std::vector<HotkeyRow> hotkeyRows_;
    QWidget* groupsArea_ = nullptr;
    QVBoxLayout* groups_ = nullptr;
    std::vector<controls::FormSection*> groupSections_;
    std::map<std::string, ShortcutEditorRow*> rowsByAction_;
    std::vector<ShortcutEditorRow*> rowList_;
    controls::BrandEmptyState* emptyState_ = nullptr;
    QAbstractButton* restore_ = nullptr;
    QPointer<QMessageBox> confirmation_;
    korvix_app::signals::Connection changed_;
    std::optional<korvix_app::store::SystemNotifications::Token> activation_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace korvix_ui::shortcuts
