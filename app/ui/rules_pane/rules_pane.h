#pragma once
// The Apps section of the settings window: the applications that have their
// own rule, one summary row each in the stored order, or the empty state
// while there are none. The user adds a rule by choosing an application
// (a floating rule, selected and opened in the editor at once; an
// application that has a rule already gets a notice), opens one in the
// editor sheet, removes one after a confirmation, and reorders them by
// dragging. The pane keeps only the selection and the open sheet or
// confirmation; the rules are read from the store on every change.
//
//   auto* pane = new RulesPane(store, services);  // the shell shows it for `apps`

#include <QPointer>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/ids/uuid.h"
#include "app/core/settings/window_rule.h"
#include "app/core/signals/signal.h"
#include "app/ui/controls/form_section.h"
#include "app/ui/panes/pane_support.h"
#include "app/ui/panes/settings_services.h"
#include "app/ui/rules_pane/rule_editor_sheet.h"
#include "app/ui/sheets/confirmation_sheet.h"

namespace korvix_app::store {
class AppStore;
}

namespace korvix_ui::controls {
class BrandEmptyState;
class EditableList;
}  // namespace korvix_ui::controls

namespace korvix_ui::rules_pane {

class RulesPane final : public controls::FormPage {
public:
    RulesPane(korvix_app::store::AppStore& store, panes::SettingsServices services, QWidget* parent = nullptr);
    ~RulesPane() override;

    void add();
    void edit(const korvix_app::ids::Uuid& id);
    // Asks first; nothing when no rule has the id.
    void askToRemove(const korvix_app::ids::Uuid& id);
    void remove(const korvix_app::ids::Uuid& id);
    void move(const std::set<int>& sources, int destination);
    // As a click on a row does.
    void select(std::optional<korvix_app::ids::Uuid> id);

    const std::optional<korvix_app::ids::Uuid>& selection() const { return selection_; }
    controls::FormSection* section() const { return section_; }
    // One of the two shows.
    controls::EditableList* list() const { return list_; }
    controls::BrandEmptyState* emptyState() const { return empty_; }
    RuleEditorSheet* editor() const { return editor_; }
    sheets::ConfirmationSheet* confirmation() const { return confirmation_; }

private:
    // Makes the section anew, in the language of the moment.
    void build();
    void refresh();

    korvix_app::store::AppStore& store_;
    panes::SettingsServices services_;
    controls::FormSection* section_ = nullptr;
    controls::EditableList* list_ = nullptr;
    controls::BrandEmptyState* empty_ = nullptr;
    std::optional<korvix_app::ids::Uuid> selection_;
    QPointer<RuleEditorSheet> editor_;
    QPointer<sheets::ConfirmationSheet> confirmation_;
    std::vector<korvix_app::settings::WindowRule> shownRules_;
    QWidget* content_ = nullptr;
    korvix_app::signals::Connection changed_;
    panes::QueuedRebuild rebuild_{this, [this] { build(); }};
};

}  // namespace korvix_ui::rules_pane
