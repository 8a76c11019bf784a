/*
 * Shows the stored rules as a list and turns what the user does there into new configurations.
 * RuleList works out the configuration, the store takes or refuses it, and the store's settings
 * signal leads to refresh(), which makes new rows when the rules differ from shownRules_. The list
 * knows its rows by id text, which is parsed back before use. A change of everything, such as
 * another language, runs build() again, while the selection lives outside the widgets and survives
 * it.
 */
#include "app/ui/rules_pane/rules_pane.h"

#include <QVBoxLayout>

#include "app/core/localization/localizer.h"
#include "app/core/localization/safe_format.h"
#include "app/core/rules_pane/rule_edits.h"
#include "app/core/rules_pane/rule_list.h"
#include "app/core/settings_index/settings_navigation_state.h"
#include "app/core/store/app_store.h"
#include "app/ui/controls/brand_empty_state.h"
#include "app/ui/controls/editable_list.h"
#include "app/ui/controls/localized.h"
#include "app/ui/controls/setting_anchor.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/design/app_icons.h"
#include "app/ui/rules_pane/rule_editor_sheet.h"
#include "app/ui/rules_pane/rule_row.h"
#include "app/ui/sheets/confirmation_sheet.h"

namespace korvix_ui::rules_pane {

namespace {

namespace core = korvix_app;
using controls::localized;
using core::localization::L;
using core::rules_pane::RuleEdits;
using core::rules_pane::RuleList;

// Text that is no id gives nothing: edit and delete then do nothing, while a selection is cleared.
std::optional<core::ids::Uuid> idOf(const std::string& text) { return core::ids::Uuid::parse(text); }

}  // namespace

RulesPane::RulesPane(core::store::AppStore& store, panes::SettingsServices services, QWidget* parent)
    : controls::FormPage(parent), store_(store), services_(std::move(services)) {
    // build() has to precede the connection, because refresh() uses the widgets it makes.
    setObjectName(QStringLiteral("settings.pane.apps"));
    build();
    changed_ = store_.changed.connect([this](core::store::StoreField field) {
        if (field == core::store::StoreField::settings) refresh();
        // Another language: every text is made again.
        if (field == core::store::StoreField::everything) rebuild_.ask();
    });
}

// Also runs later through rebuild_. It replaces section_, list_ and empty_, so pointers taken from
// the accessors before a rebuild must be fetched again.
void RulesPane::build() {
    auto* sections = panes::freshContent(content_, this, column()->spacing());
    section_ = new controls::FormSection(localized("Apps with their own rules"));
    sections->addWidget(controls::settingAnchor(section_, "rules.apps"));

    controls::EditableList::Config config;
    config.addLabel = localized("Add application\u2026");
    config.removeLabel = localized("Remove rule");
    config.editLabel = localized("Edit\u2026");
    config.rowHeight = 44;
    config.onAdd = [this] { add(); };
    config.onEdit = [this](const std::string& id) {
        if (auto uuid = idOf(id)) edit(*uuid);
    };
    config.onDelete = [this](const std::string& id) {
        if (auto uuid = idOf(id)) askToRemove(*uuid);
    };
    config.onMove = [this](const std::set<int>& sources, int destination) { move(sources, destination); };
    config.onSelect = [this](const std::string& id) { select(idOf(id)); };
    list_ = new controls::EditableList(std::move(config));
    list_->setObjectName(QStringLiteral("rules.list"));
    section_->addRow(list_);
    empty_ = new controls::BrandEmptyState(
        "macwindow.badge.plus", localized("Every app starts in the strip"),
        localized("A rule tells Korvix what to do with one app: keep it floating, open it at a set width, or send it "
                  "to a workspace."),
        localized("Add an App\u2026"), std::string("rules.add-first"), [this] { add(); });
    section_->addRow(empty_);
    addSection(content_);
    controls::setHighlightedSetting(this, store_.settingsNavigation().highlightedSetting());
    // The new list shows every rule afresh.
    shownRules_.clear();
    // With no rules stored, the cleared shownRules_ already equals them and setItems is skipped,
    // which suits a list that is still empty.
    refresh();
}

// The editor is a child of the window and the confirmation is given no parent, so neither goes
// away with the pane by itself. Both pointers are null once their sheet has been deleted.
RulesPane::~RulesPane() {
    if (editor_) editor_->deleteLater();
    if (confirmation_) confirmation_->dismiss();
}

void RulesPane::refresh() {
    const auto& rules = store_.settings().configuration.rules;
    const bool none = rules.empty();
    list_->setVisible(!none);
    empty_->setVisible(none);
    QString footer = localized("Dialogs and fixed-size windows are excluded automatically.");
    if (!none) footer += QStringLiteral(" ") + localized("Double-click a rule to change it.");
    section_->setFooter(footer);
    // Whole rules are compared, so a changed width renews the rows as well as an added rule does,
    // while other settings leave the row widgets in place.
    if (rules != shownRules_) {
        shownRules_ = rules;
        std::vector<controls::EditableList::Item> items;
        for (const auto& rule : rules) items.push_back({rule.id.text(), new RuleRow(rule)});
        list_->setItems(std::move(items));
    }
    // Set after the items and outside the condition, so new rows get the selection back.
    list_->setSelection(selection_ ? std::optional<std::string>(selection_->text()) : std::nullopt);
}

// Does not check that a rule has the id.
void RulesPane::select(std::optional<core::ids::Uuid> id) {
    selection_ = std::move(id);
    list_->setSelection(selection_ ? std::optional<std::string>(selection_->text()) : std::nullopt);
}

void RulesPane::add() {
    // Taken before the update, so that the new rule can be found afterwards as the id that was not
    // there.
    const auto before = RuleList::ids(store_.settings().configuration);
    // The argument asks for a single application, hence front() below; an empty answer means the
    // user cancelled.
    const auto chosen = services_.applications(false);
    if (chosen.empty()) return;
    const auto adding = RuleList::adding(store_.settings().configuration, chosen.front());
    if (adding.duplicate) {
        store_.setNotice(L(RuleList::duplicateNotice));
        return;
    }
    if (!adding.configuration) return;
    store_.updateConfiguration(*adding.configuration);
    // Refused by the store (256 rules, say): its banner says so and nothing opens.
    const auto added = RuleList::added(store_.settings().configuration, before);
    if (!added) return;
    select(*added);
    edit(*added);
}

void RulesPane::edit(const core::ids::Uuid& id) {
    // Keeps to one editor at a time; the old sheet deletes itself on closing. Window modality
    // blocks the parent window, so window() is passed rather than the pane.
    if (editor_) editor_->close();
    editor_ = new RuleEditorSheet(store_, id, services_.screens, window());
    editor_->setAttribute(Qt::WA_DeleteOnClose);
    editor_->setWindowModality(Qt::WindowModal);
    editor_->open();
}

void RulesPane::askToRemove(const core::ids::Uuid& id) {
    const auto* rule = RuleEdits::find(store_.settings().configuration, id);
    if (!rule) return;  // a stale selection: nothing to ask about
    core::profiles::ConfirmationContent content;
    content.title = core::localization::formatText(L("Remove the rule for %@?"),
                                                   design::applicationName(rule->bundleIdentifier).toStdString());
    content.message = L("The app goes back to the strip like any other.");
    content.confirmLabel = L("Remove rule");
    // An unanswered question about another rule gives way to the new one.
    if (confirmation_) confirmation_->dismiss();
    // The answer comes after this method has returned. The guarded pointer covers a pane deleted
    // meanwhile, and the copied id does not depend on the caller's reference.
    QPointer<RulesPane> self(this);
    const core::ids::Uuid target = id;
    confirmation_ = new sheets::ConfirmationSheet(
        content,
        [self, target] {
            if (self) self->remove(target);
        },
        [] {});
    confirmation_->setAttribute(Qt::WA_DeleteOnClose);
    confirmation_->show();
}

void RulesPane::remove(const core::ids::Uuid& id) {
    if (auto next = RuleList::removing(store_.settings().configuration, id)) store_.updateConfiguration(*next);
    // Removing another rule keeps the selection; an empty selection equals no id.
    if (selection_ == id) select(std::nullopt);
    refresh();
}

// The sources are row positions before the move: {2} to 0 turns a, b, c into c, a, b.
void RulesPane::move(const std::set<int>& sources, int destination) {
    if (auto next = RuleList::moving(store_.settings().configuration, sources, destination))
        store_.updateConfiguration(*next);
    refresh();
}

}  // namespace korvix_ui::rules_pane
