/*
 * Shows one setup finding with its texts and the actions that fit its state. The constructor lays
 * out permanent labels and an empty action line; refresh() then derives a SetupRow from the
 * finding and the store's outcomes, fills the labels and remakes the actions. The row keeps no
 * outcome of its own, so it must be refreshed after the store's outcomes change. Pressing a fix
 * runs it through the store, at once or after a confirmation.
 */
#include "app/ui/general/setup_finding_row.h"

#include <QBoxLayout>
#include <QMessageBox>
#include <QPushButton>

#include "app/core/localization/localizer.h"
#include "app/core/setup_check/setup_row.h"
#include "app/core/store/app_store.h"
#include "app/ui/controls/empty_layout.h"
#include "app/ui/controls/accent_link.h"
#include "app/ui/controls/bordered_button.h"
#include "app/ui/controls/localized.h"
#include "app/ui/controls/progress_spinner.h"
#include "app/ui/controls/symbol_view.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/theme/action_text.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::general {

namespace {

namespace core = korvix_app;
using controls::localized;
using core::setup_check::SetupFix;
using core::setup_check::SetupRow;
using core::setup_check::SetupRowForm;
using theme::Theme;

QString text(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

FixedLabel::FixedLabel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("general.setup.fixed"));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    check_ = new controls::SymbolView("checkmark", Theme::green(), 12, QSize(14, 14), this);
    check_->setBouncesOnArrival(true);  // once, when the row turns fixed
    line->addWidget(check_);
    line->addWidget(new controls::ThemedLabel(localized("Fixed"), theme::Typeface::callout(), Theme::green(), this));
    setAccessibleName(localized("Fixed"));
}

SetupFindingRow::SetupFindingRow(core::store::AppStore& store, core::setup_check::SetupFinding finding, bool compact,
                                 QWidget* parent)
    : QWidget(parent), store_(store), finding_(std::move(finding)), compact_(compact) {
    // Reads the member, since the parameter of the same purpose has already been moved from.
    setObjectName(QString::fromStdString("general.setup." + finding_.id()));
    // The two layouts have different pointer types, so both are cast to their common base for the
    // conditional. Compact puts the actions beside the texts, otherwise they go below.
    QBoxLayout* outer = compact_ ? static_cast<QBoxLayout*>(new QHBoxLayout(this))
                                 : static_cast<QBoxLayout*>(new QVBoxLayout(this));
    outer->setContentsMargins(0, 4, 0, 4);
    outer->setSpacing(compact_ ? 12 : 8);
    auto* texts = new QWidget(this);
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    title_ = new controls::ThemedLabel(QString(), theme::Typeface::body(), Theme::ink(), texts);
    title_->setWordWrap(true);
    detail_ = new controls::ThemedLabel(QString(), theme::Typeface::detail(), Theme::inkMuted(), texts);
    detail_->setWordWrap(true);
    failure_ = new controls::ThemedLabel(QString(), theme::Typeface::detail(), Theme::caution(), texts);
    failure_->setWordWrap(true);
    column->addWidget(title_);
    column->addWidget(detail_);
    column->addWidget(failure_);
    // Stretch 1 here against 0 for the actions gives the texts the spare room.
    outer->addWidget(texts, 1);
    actions_ = new QWidget(this);
    actionsLine_ = new QHBoxLayout(actions_);
    actionsLine_->setContentsMargins(0, 0, 0, 0);
    actionsLine_->setSpacing(compact_ ? 4 : 8);
    outer->addWidget(actions_, 0, compact_ ? Qt::AlignTrailing | Qt::AlignVCenter : Qt::AlignLeading);
    refresh();
}

// The object name is set only in the constructor, so the new finding should have the same id().
// MacSetupSection keeps to this by making new rows when the ids differ.
void SetupFindingRow::setFinding(core::setup_check::SetupFinding finding) {
    finding_ = std::move(finding);
    refresh();
}

void SetupFindingRow::refresh() {
    const SetupRow row = SetupRow::of(finding_, store_.setupOutcomes());
    title_->setText(text(row.title));
    detail_->setText(text(row.detail));
    detail_->setVisible(!row.detail.empty());
    failure_->setText(row.failure ? text(*row.failure) : QString());
    failure_->setVisible(row.failure.has_value());
    setAccessibleName(text(row.title));

    // The actions are made again for the row's form.
    controls::emptyLayout(actionsLine_);
    // The accessors return these members, so they are reset before the switch and each form sets
    // only what it creates. After a change from open to fixed, for example, fixButtons() is empty
    // and fixedMark() is set.
    fixButtons_.clear();
    undo_ = nullptr;
    fixed_ = nullptr;
    busy_ = nullptr;
    switch (row.form) {
        case SetupRowForm::fixed: {
            // The layout outlives each form, so this spacing would carry over; the open case sets
            // its own again. A compact row goes from 4 to 12 when fixed and back to 4 once it is
            // open again.
            actionsLine_->setSpacing(12);
            fixed_ = new FixedLabel(actions_);
            actionsLine_->addWidget(fixed_);
            if (row.undoable) {
                // The handler reads finding_ at the click, so it undoes the finding the row holds
                // at that moment.
                undo_ = new controls::AccentLink(localized("Undo"), "general.setup.undo." + finding_.id(),
                                                 [this] { store_.undoSetupFix(finding_); }, actions_);
                actionsLine_->addWidget(undo_);
            }
            break;
        }
        case SetupRowForm::working:
            busy_ = new controls::ProgressSpinner(14, actions_);
            actionsLine_->addWidget(busy_);
            break;
        case SetupRowForm::open:
            actionsLine_->setSpacing(compact_ ? 4 : 8);
            for (const SetupFix& fix : finding_.fixes) {
                auto* button = new controls::BorderedButton(text(core::setup_check::fixTitle(fix)), actions_,
                                                            controls::BorderedButton::Size::small);
                button->setObjectName(QString::fromStdString("general.setup.fix." + finding_.id() + "." + fix.id()));
                // The fix is captured by value because the loop variable refers into
                // finding_.fixes, which setFinding() can replace while the button exists.
                connect(button, &QPushButton::clicked, this, [this, fix] { press(fix); });
                actionsLine_->addWidget(button);
                fixButtons_.push_back(button);
            }
            break;
    }
    actionsLine_->addStretch(1);
}

void SetupFindingRow::press(const SetupFix& fix) {
    // A fix without a question needs no consent and runs immediately.
    const auto question = core::setup_check::fixConfirmation(fix);
    if (!question) {
        store_.performSetupFix(fix, finding_);
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Question, text(*question), text(*question), QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("general.setup.confirmation"));
    // Keeps Qt from guessing that the question is rich text and interpreting characters in it as
    // markup.
    box->setTextFormat(Qt::PlainText);
    QPushButton* go = box->addButton(theme::actionText(core::setup_check::fixTitle(fix)), QMessageBox::AcceptRole);
    box->addButton(theme::actionText(core::localization::L("Cancel")), QMessageBox::RejectRole);
    box->setDefaultButton(go);
    // The box deletes itself on closing, which clears the QPointer, so confirmation() returns null
    // again without any bookkeeping here.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Only the confirming button runs the fix; every other way out runs nothing.
    core::setup_check::SetupFinding finding = finding_;
    connect(go, &QPushButton::clicked, this, [this, fix, finding] { store_.performSetupFix(fix, finding); });
    confirmation_ = box;
    // open() returns at once instead of waiting for an answer, so everything the answer needs has
    // to be in the connection above.
    box->open();
}

QMessageBox* SetupFindingRow::confirmation() const { return confirmation_; }

}  // namespace korvix_ui::general
