#pragma once
// The sheet in which one rule is edited: the rule's form (its changes are
// stored as they are made, so there is nothing to save) above a divider and
// "Done", 520 x 460 points. Done, Return and Escape only close it. While the
// rule is gone from the configuration (replaced elsewhere) the form is not
// shown; it comes back with a rule of the same id.

#include <QDialog>
#include <functional>

#include "app/core/ids/uuid.h"
#include "app/core/signals/signal.h"
#include "app/ui/rules_pane/rule_section.h"

class QScrollArea;

namespace korvix_ui::controls {
class BrandPrimaryButton;
}

namespace korvix_ui::rules_pane {

class RuleEditorSheet final : public QDialog {
public:
    static constexpr int sheetWidth = 520;
    static constexpr int sheetHeight = 460;

    RuleEditorSheet(korvix_app::store::AppStore& store, korvix_app::ids::Uuid ruleID, RuleSection::ScreenList screens,
                    QWidget* parent = nullptr);

    const korvix_app::ids::Uuid& ruleID() const { return ruleID_; }
    // None while the rule is gone.
    RuleSection* form() const;
    controls::BrandPrimaryButton* done() const { return done_; }

private:
    void refresh();

    korvix_app::store::AppStore& store_;
    korvix_app::ids::Uuid ruleID_;
    RuleSection::ScreenList screens_;
    QScrollArea* scroll_ = nullptr;
    RuleSection* form_ = nullptr;
    controls::BrandPrimaryButton* done_ = nullptr;
    korvix_app::signals::Connection changed_;
};

}  // namespace korvix_ui::rules_pane
