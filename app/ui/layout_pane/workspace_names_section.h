#pragma once
// The "Workspace names" disclosure of the Layout pane: one field per
// workspace 1 to 9. A field shows the stored name each time it is shown and
// keeps what the user types to itself until a commit (Return, leaving the
// field, or the field going away: the group closing, the pane or the window
// going), which renames the workspace through the store and shows the name
// as it was kept. A field the user has not typed into since it showed the
// stored name commits nothing.

#include <QLineEdit>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>

namespace korvix_app::store {
class AppStore;
}

namespace korvix_ui::controls {
class DisclosureButton;
class FormSection;
}  // namespace korvix_ui::controls

namespace korvix_ui::layout_pane {

class WorkspaceNameField final : public QLineEdit {
public:
    WorkspaceNameField(korvix_app::store::AppStore& store, std::int64_t number, QWidget* parent = nullptr);
    ~WorkspaceNameField() override;
    std::int64_t number() const { return number_; }
    void commit();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void load();

    std::weak_ptr<korvix_app::store::AppStore> store_;
    std::int64_t number_;
};

class WorkspaceNamesSection final : public QWidget {
public:
    explicit WorkspaceNamesSection(korvix_app::store::AppStore& store, QWidget* parent = nullptr);
    bool isOpen() const;
    // Never closes it by itself: only the user does.
    void setOpen(bool open);
    controls::DisclosureButton* disclosure() const { return disclosure_; }
    WorkspaceNameField* field(std::int64_t number) const { return fields_.at(std::size_t(number - 1)); }
    controls::FormSection* section() const { return section_; }

private:
    void showOpenState();

    controls::FormSection* section_ = nullptr;
    controls::DisclosureButton* disclosure_ = nullptr;
    QWidget* rows_ = nullptr;
    std::array<WorkspaceNameField*, 9> fields_{};
};

}  // namespace korvix_ui::layout_pane
