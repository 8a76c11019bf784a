/*
 * Lets the user name workspaces 1 to 9 in text fields that fold away under a disclosure button.
 * Text flows from the store into a field when it is shown, and back when an edit is committed.
 * Qt's modified flag on the line edit decides whether there is anything to write, and opening or
 * closing the group drives the fields through their show and hide events.
 */
#include "app/ui/layout_pane/workspace_names_section.h"

#include <QFocusEvent>
#include <QHideEvent>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/core/localization/localizer.h"
#include "app/core/localization/safe_format.h"
#include "app/core/store/app_store.h"
#include "app/ui/controls/disclosure_button.h"
#include "app/ui/controls/form_section.h"
#include "app/ui/controls/localized.h"
#include "app/ui/controls/setting_anchor.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/panes/pane_rows.h"

namespace korvix_ui::layout_pane {

namespace {

namespace core = korvix_app;
using controls::localized;

}  // namespace

// Holds the store weakly, so a field may outlive it; load and commit then do nothing. The store
// must be owned by a shared_ptr for weak_from_this to give a usable pointer.
WorkspaceNameField::WorkspaceNameField(core::store::AppStore& store, std::int64_t number, QWidget* parent)
    : QLineEdit(parent), store_(store.weak_from_this()), number_(number) {
    setObjectName(QStringLiteral("layout.workspace-name.%1").arg(number));
    setPlaceholderText(localized("Name"));
    setAccessibleName(QString::fromStdString(
        core::localization::formatCount(core::localization::L("Workspace %d"), number)));
    setMinimumWidth(220);
    connect(this, &QLineEdit::returnPressed, this, [this] { commit(); });
}

WorkspaceNameField::~WorkspaceNameField() {
    // The window or pane went while the user was typing: what they typed is kept.
    commit();
}

// Names are keyed by the number as text, so workspace 3 is looked up as "3". Without an entry the
// field is emptied and its placeholder shows. setText also clears the modified flag.
void WorkspaceNameField::load() {
    auto store = store_.lock();
    if (!store) return;
    const auto& names = store->settings().workspaceNames;
    const auto found = names.find(std::to_string(number_));
    setText(found == names.end() ? QString() : QString::fromStdString(found->second));
}

void WorkspaceNameField::commit() {
    // Only what the person typed goes to the store: a field never shown, or
    // shown and left alone, holds no name of its own to write over the stored one.
    if (!isModified()) return;
    auto store = store_.lock();
    if (!store) return;
    store->renameWorkspace(number_, text().toStdString());
    // Reading the name back clears the modified flag, so the focus loss that follows Return does
    // not rename a second time.
    load();
}

void WorkspaceNameField::showEvent(QShowEvent* event) {
    QLineEdit::showEvent(event);
    // Spontaneous events come from the window system, as when a minimized window is restored.
    // Reloading then would discard text still being typed.
    if (!event->spontaneous()) load();
}

void WorkspaceNameField::hideEvent(QHideEvent* event) {
    if (!event->spontaneous()) commit();
    QLineEdit::hideEvent(event);
}

void WorkspaceNameField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    commit();
}

WorkspaceNamesSection::WorkspaceNamesSection(core::store::AppStore& store, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    section_ = new controls::FormSection(QString(), this);
    column->addWidget(section_);
    disclosure_ = new controls::DisclosureButton(localized("Workspace names"));
    disclosure_->setFont(theme::Typeface::rowTitle().font());
    disclosure_->setAccessibleName(localized("Workspace names"));
    section_->addRow(controls::settingAnchor(disclosure_, "layout.workspace-names"));
    connect(disclosure_, &QAbstractButton::toggled, this, [this] { showOpenState(); });

    rows_ = new QWidget;
    auto* fields = new QVBoxLayout(rows_);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(2 * controls::FormSection::rowPaddingV);
    for (std::int64_t number = 1; number <= 9; ++number) {
        auto* field = new WorkspaceNameField(store, number);
        // Workspace 1 sits at index 0 and workspace 9 at index 8, the offset field() also uses; a
        // number outside 1 to 9 makes its at() throw.
        fields_[std::size_t(number - 1)] = field;
        auto* label = new controls::ThemedLabel(field->accessibleName(), theme::Typeface::rowTitle(), theme::Theme::ink());
        fields->addWidget(new controls::LabeledRow(label, field));
    }
    section_->addRow(rows_);
    section_->setFooter(localized("Names show in the menu bar panel, in Strip Overview and when you switch."));
    // No toggled signal has come yet, so the rows and footer are matched to the button by hand,
    // once both are in place.
    showOpenState();
}

bool WorkspaceNamesSection::isOpen() const { return disclosure_->isChecked(); }

void WorkspaceNamesSection::setOpen(bool open) {
    // Passing false does nothing. When the group is already open, setChecked emits no toggled
    // signal and the fields are not reloaded.
    if (open) disclosure_->setChecked(true);
}

void WorkspaceNamesSection::showOpenState() {
    const bool open = disclosure_->isChecked();
    // Hiding the rows while they are on screen sends each field a hide event, which commits its
    // unsaved text.
    rows_->setVisible(open);
    section_->footer()->setVisible(open);
}

}  // namespace korvix_ui::layout_pane
