#pragma once
// One bindable action in the Shortcuts pane: its title, its chords as chord
// fields (re-record one in place, add another, remove one or all, restore
// the defaults from the row's menu or context menu), the advisories under it
// and a red note when a chord was refused or its save failed. It saves
// nothing itself: each change goes to the pane as the complete new list of
// bindings. The pane owns the one recording of the pane and asks every row to
// refresh when it changes.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/settings/shortcut_binding.h"
#include "app/core/shortcut_editor/shortcut_editor.h"
#include "app/ui/panes/settings_services.h"

class QHBoxLayout;
class QToolButton;
class QVBoxLayout;

namespace korvix_app::store {
class AppStore;
}

namespace korvix_ui::controls {
class ThemedLabel;
}

namespace korvix_ui::shortcuts {

class ChordField;

class ShortcutEditorRow final : public QWidget {
public:
    using RecordingTarget = korvix_app::shortcut_editor::RecordingTarget;

    struct Host {
        std::function<std::optional<RecordingTarget>()> recording;
        std::function<void(std::optional<RecordingTarget>)> setRecording;
        std::function<void(std::vector<korvix_app::settings::ShortcutBinding>)> onCommit;
    };

    ShortcutEditorRow(korvix_app::store::AppStore& store, std::string action, Host host,
                      const panes::SettingsServices& services, QWidget* parent = nullptr);

    const std::string& action() const { return action_; }
    // Draws the row again from the store's settings, the pane's recording and message.
    void refresh(const std::optional<std::string>& message);
    // The row's actions, as its menus and the accessibility actions run them.
    void startAdding();
    void startRerecording(int index);
    void restoreDefault();
    void removeChord(int index);
    void removeAll();
    void handle(const korvix_app::catalog::ChordRecording& outcome);

    const std::vector<ChordField*>& fields() const { return fields_; }
    const std::optional<std::string>& captureNote() const { return captureNote_; }
    std::vector<QString> advisoryTexts() const;
    // The red note shown: the row's own, else the pane's message.
    QString noteText() const;
    QToolButton* menuButton() const { return menuButton_; }
    // The context menu's items as built now (title, enabled); a separator is empty.
    std::vector<std::pair<QString, bool>> contextMenuItems() const;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    korvix_app::shortcut_editor::ShortcutEditorRowModel model() const;
    void rebuildChords();
    void rebuildNotes();
    void apply(const korvix_app::shortcut_editor::RowChange& change);
    QMenu* buildMenu(bool context) const;

    korvix_app::store::AppStore& store_;
    std::string action_;
    Host host_;
    panes::SettingsServices services_;
    std::optional<std::string> message_;
    std::optional<std::string> captureNote_;
    bool hovering_ = false;
    controls::ThemedLabel* title_ = nullptr;
    QHBoxLayout* chordList_ = nullptr;
    std::vector<ChordField*> fields_;
    std::vector<QWidget*> chordWidgets_;
    QToolButton* menuButton_ = nullptr;
    QVBoxLayout* notes_ = nullptr;
    std::vector<QWidget*> noteWidgets_;
};

}  // namespace korvix_ui::shortcuts
