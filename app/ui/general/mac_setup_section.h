#pragma once
// "Worth fixing on this Mac" ("general.mac-setup"): one row per open finding
// of the setup check, then the findings fixed this run (with their undo), and
// the link "Check again". The pane shows it while there is any row.

#include <QWidget>
#include <map>
#include <string>
#include <vector>

namespace korvix_app::store {
class AppStore;
}

class QAbstractButton;

namespace korvix_ui::controls {
class FormSection;
}

namespace korvix_ui::general {

class SetupFindingRow;

class MacSetupSection final : public QWidget {
public:
    explicit MacSetupSection(korvix_app::store::AppStore& store, QWidget* parent = nullptr);
    // Whether there is any row.
    bool refresh();
    std::vector<SetupFindingRow*> rows() const { return rows_; }
    QAbstractButton* checkAgain() const { return checkAgain_; }

private:
    korvix_app::store::AppStore& store_;
    controls::FormSection* section_ = nullptr;
    QWidget* rowsHolder_ = nullptr;
    std::vector<std::string> shownIDs_;
    std::vector<SetupFindingRow*> rows_;
    QAbstractButton* checkAgain_ = nullptr;
};

}  // namespace korvix_ui::general
