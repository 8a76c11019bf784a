#pragma once
// One row of the Mac setup section: the finding's title, its detail and a
// refused write's message (both only while it is not fixed), and either its
// fix buttons, a progress mark while a preference write runs, or the green
// "Fixed" mark with Undo when the fix wrote a preference. A fix with a
// confirmation asks first; only its confirming button runs it.

#include <QPointer>
#include <QWidget>
#include <vector>

#include "app/core/setup_check/setup_findings.h"

namespace korvix_app::store {
class AppStore;
}

class QAbstractButton;
class QHBoxLayout;
class QMessageBox;

namespace korvix_ui::controls {
class SymbolView;
class ThemedLabel;
}

namespace korvix_ui::general {

// "Fixed" with a check mark, in the system green; the mark bounces once when
// the label is first shown.
class FixedLabel final : public QWidget {
public:
    explicit FixedLabel(QWidget* parent = nullptr);
    controls::SymbolView* check() const { return check_; }

private:
    controls::SymbolView* check_ = nullptr;
};

class SetupFindingRow final : public QWidget {
public:
    SetupFindingRow(korvix_app::store::AppStore& store, korvix_app::setup_check::SetupFinding finding,
                    bool compact = false, QWidget* parent = nullptr);

    // The finding or the store's outcomes changed.
    void setFinding(korvix_app::setup_check::SetupFinding finding);
    void refresh();
    const korvix_app::setup_check::SetupFinding& finding() const { return finding_; }

    controls::ThemedLabel* title() const { return title_; }
    controls::ThemedLabel* detail() const { return detail_; }
    controls::ThemedLabel* failure() const { return failure_; }
    // The fix buttons shown now, in order (none unless the row is open).
    const std::vector<QAbstractButton*>& fixButtons() const { return fixButtons_; }
    QAbstractButton* undoButton() const { return undo_; }
    QWidget* fixedMark() const { return fixed_; }
    QWidget* busyMark() const { return busy_; }
    // The confirmation asked now, else none.
    QMessageBox* confirmation() const;

private:
    void press(const korvix_app::setup_check::SetupFix& fix);

    korvix_app::store::AppStore& store_;
    korvix_app::setup_check::SetupFinding finding_;
    bool compact_;
    controls::ThemedLabel* title_ = nullptr;
    controls::ThemedLabel* detail_ = nullptr;
    controls::ThemedLabel* failure_ = nullptr;
    QWidget* actions_ = nullptr;
    QHBoxLayout* actionsLine_ = nullptr;
    std::vector<QAbstractButton*> fixButtons_;
    QAbstractButton* undo_ = nullptr;
    QWidget* fixed_ = nullptr;
    QWidget* busy_ = nullptr;
    QPointer<QMessageBox> confirmation_;
};

}  // namespace korvix_ui::general
