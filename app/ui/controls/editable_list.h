#pragma once
// The settings window's editor of an ordered list of the caller's entries: a
// table of the caller's row views (one selection), a bar with add and remove
// buttons, a context menu per row (the caller's items, edit, Delete),
// double-click to edit, the Delete key, and, when the caller allows it,
// reordering by drag. It owns no data: every gesture becomes one call, and
// the caller changes its model and sets the items and selection again.
//
//   EditableList::Config config;
//   config.addLabel = L("Add a rule"); ... config.rowHeight = 44;
//   config.onSelect = [this](const std::string& id) { selection = id; list->setSelection(id); };
//   auto* list = new EditableList(config);
//   list->setItems({{rule.bundleID, new RuleRow(rule)}, ...});

#include <QWidget>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QMenu;
class QVBoxLayout;

namespace korvix_ui::controls {

class SymbolButton;
class EditableListRow;

class EditableList final : public QWidget {
public:
    struct Config {
        QString addLabel;
        QString removeLabel;
        QString editLabel;
        double rowHeight = 44;
        std::function<void()> onAdd;
        std::function<void(const std::string& id)> onEdit;
        std::function<void(const std::string& id)> onDelete;
        // Positions before the move, and the position they go in front of; none: no dragging.
        std::function<void(const std::set<int>& sources, int destination)> onMove;
        // The caller's items at the head of a row's context menu.
        std::function<void(QMenu& menu, const std::string& id)> extraMenu;
        // A click on a row writes its id as the selection.
        std::function<void(const std::string& id)> onSelect;
    };
    struct Item {
        std::string id;
        QWidget* row = nullptr;  // the list takes it
    };

    explicit EditableList(Config config, QWidget* parent = nullptr);

    void setItems(std::vector<Item> items);
    void setSelection(std::optional<std::string> id);
    const std::optional<std::string>& selection() const { return selection_; }
    std::vector<std::string> ids() const;
    // The row holding an id's view; none for an id not listed.
    QWidget* rowOf(const std::string& id) const;
    QWidget* table() const { return table_; }
    SymbolButton* addButton() const { return add_; }
    SymbolButton* removeButton() const { return remove_; }
    // The context menu of a row, as a right-click there builds it; none over no row.
    QMenu* contextMenuFor(const std::string& id);
    // The destination a drag of the row at `source` dropped at `y` (in table coordinates) goes to.
    int dropDestination(double y) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class EditableListRow;
    void deleteSelection();
    void rowPressed(const std::string& id);
    void rowDoubleClicked(const std::string& id);
    void rowDragged(int source, double y, bool dropped);
    void relayout();

    Config config_;
    std::vector<Item> items_;
    std::vector<EditableListRow*> rowViews_;
    QWidget* dropLine_ = nullptr;
    std::optional<std::string> selection_;
    QWidget* table_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    SymbolButton* add_ = nullptr;
    SymbolButton* remove_ = nullptr;
};

}  // namespace korvix_ui::controls
