/*
 * Draws the state of window management as one of two rows, a switch or a blocked state with a
 * button, both built once in the constructor and afterwards only shown, hidden and relabelled.
 * refresh() reads the live state, readiness, trust and settings from the store and lets the
 * general_pane functions turn them into texts, a blocked flag and an optional action. Clicks go
 * the other way: they call the store, and the widgets follow at the next refresh(). blocked() and
 * label() read the choice back from the rows, so their answer is as old as the last refresh().
 */
#include "app/ui/general/status_section.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/core/general_pane/general_status.h"
#include "app/core/runtime/task.h"
#include "app/core/store/app_store.h"
#include "app/ui/controls/accent_link.h"
#include "app/ui/controls/brand_primary_button.h"
#include "app/ui/controls/form_section.h"
#include "app/ui/controls/localized.h"
#include "app/ui/controls/progress_spinner.h"
#include "app/ui/controls/setting_anchor.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/controls/toggle.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::general {

namespace {

namespace core = korvix_app;
using controls::localized;
using core::general_pane::BlockedAction;
using theme::Theme;

}  // namespace

// Both labels start empty and are filled by setTexts(). A StatusSection holds two of these under
// the same object name, so label() is the way to reach the one in use.
StatusLabel::StatusLabel(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    title_ = new controls::ThemedLabel(QString(), {theme::TextStyle::headline, QFont::DemiBold}, Theme::ink(), this);
    detail_ = new controls::ThemedLabel(QString(), theme::Typeface::callout(), Theme::inkMuted(), this);
    detail_->setWordWrap(true);
    column->addWidget(title_);
    column->addWidget(detail_);
    setObjectName(QStringLiteral("general.status"));
}

void StatusLabel::setTexts(const QString& title, const QString& detail) {
    title_->setText(title);
    detail_->setText(detail);
    // Joins the two lines for assistive technology, for example "Korvix is on, Arranging 2
    // windows".
    setAccessibleName(title + QStringLiteral(", ") + detail);
}

StatusSection::StatusSection(core::store::AppStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    section_ = new controls::FormSection(QString(), this);
    column->addWidget(section_);

    // Switch: the value is what the engine does; a flip asks the store and shows the answer.
    switchLabel_ = new StatusLabel;
    toggle_ = new controls::Toggle;
    toggle_->setObjectName(QStringLiteral("general.switch"));
    // clicked comes from a press or from click(), not from setChecked(), so neither the handler's
    // first line nor refresh() can set off another pause.
    connect(toggle_, &QAbstractButton::clicked, this, [this] {
        // The button has already flipped when clicked arrives, so it is put back to the engine's
        // state until a refresh() finds that state changed.
        toggle_->setChecked(store_.live().running());
        core::runtime::spawn(*store_.environment().executor, store_.togglePause());
    });
    switchRow_ = section_->addRow(new controls::LabeledRow(switchLabel_, toggle_));

    // Blocked: the permission is missing or stale.
    blockedLabel_ = new StatusLabel;
    auto* trailing = new QWidget;
    auto* group = new QHBoxLayout(trailing);
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(8);
    busy_ = new controls::ProgressSpinner(16, trailing);
    group->addWidget(busy_, 0, Qt::AlignVCenter);
    // The title stays empty until refresh() sets it. What a click does is decided from the
    // readiness at that moment, not from the title last drawn.
    action_ = new controls::BrandPrimaryButton(QString(), "general.blocked-action", false, false, [this] {
        if (core::general_pane::blockedAction(store_.readiness()) == BlockedAction::grantAccess) {
            // Management starts by itself once the permission arrives.
            store_.setEnableWhenTrusted(true);
            store_.requestAccessibility();
            // waitsForPermission() takes enableWhenTrusted() as an input, so redrawing here can
            // bring up the waiting line at once.
            refresh();
        } else {
            store_.performRepairAction();
        }
    }, trailing);
    group->addWidget(action_, 0, Qt::AlignVCenter);
    blockedRow_ = section_->addRow(new controls::LabeledRow(blockedLabel_, trailing));

    helpRow_ = new QWidget;
    auto* help = new QHBoxLayout(helpRow_);
    help->setContentsMargins(0, 0, 0, 0);
    help->setSpacing(8);
    waiting_ = new QWidget(helpRow_);
    auto* waitingLine = new QHBoxLayout(waiting_);
    waitingLine->setContentsMargins(0, 0, 0, 0);
    waitingLine->setSpacing(8);
    waitingLine->addWidget(new controls::ProgressSpinner(14, waiting_));
    waitingLine->addWidget(
        new controls::ThemedLabel(localized("Waiting for permission\u2026"), theme::Typeface::callout(), Theme::inkMuted(),
                                  waiting_));
    help->addWidget(waiting_);
    // Keeps the reset link at the far end, also while waiting_ is hidden.
    help->addStretch(1);
    reset_ = new controls::AccentLink(localized("Already on? Reset permission"), "general.reset-permission",
                                      [this] { store_.repairAccessibility(); }, helpRow_);
    help->addWidget(reset_);
    section_->addRow(helpRow_);
    refresh();
}

StatusLabel* StatusSection::label() const { return blocked() ? blockedLabel_ : switchLabel_; }

// isHidden() tells the row's own flag as refresh() set it; isVisible() would also be false while
// the window is not on screen.
bool StatusSection::blocked() const { return !blockedRow_->isHidden(); }

void StatusSection::refresh() {
    const auto& live = store_.live();
    const auto readiness = store_.readiness();
    const auto texts = core::general_pane::statusTexts({live.running(), live.connected(), live.windowCount(), readiness});
    const QString title = QString::fromStdString(texts.title);
    const QString detail = QString::fromStdString(texts.detail);
    const bool busy = store_.busyOperations() > 0;
    const bool isBlocked = core::general_pane::showsBlockedState(live.running(), readiness);

    switchRow_->setVisible(!isBlocked);
    switchLabel_->setTexts(title, detail);
    toggle_->setChecked(live.running());
    // No second flip can be made while an engine operation is under way.
    toggle_->setEnabled(!busy);
    toggle_->setAccessibleName(title);

    blockedRow_->setVisible(isBlocked);
    blockedLabel_->setTexts(title, detail);
    busy_->setVisible(busy);
    const auto action = core::general_pane::blockedAction(readiness);
    // With no action the button is hidden and keeps its old title, since an empty optional equals
    // neither case below.
    action_->setVisible(action.has_value());
    if (action == BlockedAction::grantAccess) action_->setTitle(localized("Grant Access"));
    if (action == BlockedAction::repair) action_->setTitle(QString::fromStdString(store_.repairActionTitle()));

    // The help row only while the permission is missing.
    const bool missing = isBlocked && readiness == core::store::Readiness::needsAccessibility;
    helpRow_->setVisible(missing);
    // This sets only the line's own flag; inside a hidden helpRow_ it stays out of sight whatever
    // the answer is.
    waiting_->setVisible(core::general_pane::waitsForPermission(store_.trust().hostTrusted, store_.enableWhenTrusted(),
                                                                 store_.settings().onboarded));
}

}  // namespace korvix_ui::general
