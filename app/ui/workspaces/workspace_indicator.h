#pragma once
// The workspaces as keys a person can read and press: a row with one key per
// workspace (all nine, or only those in use at a fixed width), the current
// one filled with the brand colour, a dot under each workspace that holds
// windows. Pressing a key hands its number to the row's handler, the current
// workspace's key included. Also the small badge with the current number the
// minimap shows. The row always reads 1, 2, 3 from left to right.

#include <QAbstractButton>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/core/workspaces/workspace_key.h"
#include "app/core/workspaces/workspace_summary.h"

class QHBoxLayout;

namespace korvix_ui::workspaces {

// One key of the row; its identifier is "workspaces.<number>".
class WorkspaceKeyButton final : public QAbstractButton {
    Q_OBJECT
public:
    WorkspaceKeyButton(const korvix_app::workspaces::WorkspaceSummary::Chip& chip, bool compact, QWidget* parent = nullptr);

    void setChip(const korvix_app::workspaces::WorkspaceSummary::Chip& chip,
                 const std::map<std::int64_t, std::string>& names);
    const korvix_app::workspaces::WorkspaceSummary::Chip& chip() const { return chip_; }
    bool hovering() const { return hovering_; }
    korvix_app::workspaces::WorkspaceKey look() const {
        return korvix_app::workspaces::WorkspaceKey::of(chip_, hovering_);
    }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    korvix_app::workspaces::WorkspaceSummary::Chip chip_;
    bool compact_ = false;
    bool hovering_ = false;
};

class WorkspaceIndicator final : public QWidget {
    Q_OBJECT
public:
    using Select = std::function<void(std::int64_t number)>;

    WorkspaceIndicator(korvix_app::workspaces::WorkspaceSummary summary, bool onlyInUse, Select onSelect,
                       QWidget* parent = nullptr);

    // A new summary; the keys are rebuilt only when it differs.
    void setSummary(korvix_app::workspaces::WorkspaceSummary summary);
    const korvix_app::workspaces::WorkspaceSummary& summary() const { return summary_; }
    std::vector<WorkspaceKeyButton*> keys() const { return keys_; }

private:
    void rebuild();

    korvix_app::workspaces::WorkspaceSummary summary_;
    bool onlyInUse_ = false;
    Select onSelect_;
    QHBoxLayout* row_ = nullptr;
    std::vector<WorkspaceKeyButton*> keys_;
};

// The current workspace's number on a small brand square, 22 x 22.
class WorkspaceBadge final : public QWidget {
public:
    explicit WorkspaceBadge(std::int64_t number, QWidget* parent = nullptr);
    void setNumber(std::int64_t number);
    std::int64_t number() const { return number_; }
    static constexpr int size = 22;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::int64_t number_ = 0;
};

}  // namespace korvix_ui::workspaces
