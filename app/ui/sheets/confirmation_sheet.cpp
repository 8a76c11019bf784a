/*
 * Lays out the request's content as one column and turns however the dialog ends into a single
 * callback. Both buttons, Return, Escape and closing the window all end in done(), which picks the
 * confirm or cancel callback by the result. dismiss() goes round done() and drops both callbacks,
 * so the owner can take the sheet away unanswered.
 */
#include "app/ui/sheets/confirmation_sheet.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "app/core/localization/localizer.h"
#include "app/ui/controls/bordered_button.h"
#include "app/ui/controls/brand_primary_button.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/sheets/sheet_parts.h"
#include "app/ui/theme/action_text.h"

namespace korvix_ui::sheets {

namespace {

QString plain(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

ConfirmationSheet::ConfirmationSheet(const korvix_app::profiles::ConfirmationContent& content,
                                     std::function<void()> confirm, std::function<void()> cancel)
    : confirm_(std::move(confirm)), cancel_(std::move(cancel)) {
    setModal(true);
    setWindowTitle(plain(content.title));
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    // The fixed width of 460 less 24 on either side leaves 412 for the texts, which wrap and make
    // the sheet taller instead of wider.
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(sheetTitle(plain(content.title), this));
    column->addWidget(sheetMessage(plain(content.message), this));
    if (!content.lines.empty()) {
        auto* box = new RaisedBox(this, 8);
        for (const auto& line : content.lines) {
            box->column()->addWidget(new SheetLine(line.symbol, plain(line.text), box));
            if (!line.apps.empty())
                box->column()->addWidget(
                    new AppIconRow(line.apps, 28, korvix_app::profiles::shownAppsPerLine, 28, box));
        }
        column->addWidget(box);
    }
    if (!content.note.empty()) column->addWidget(sheetNote(plain(content.note), "sheet.note", this));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cancelButton_ = new controls::BorderedButton(plain(korvix_app::localization::L("Cancel")), this);
    auto* go = new controls::BrandPrimaryButton(plain(content.confirmLabel), std::nullopt, true, false,
                                                [this] { accept(); }, this);
    // The constructor got the label as written; the button text needs its ampersands doubled,
    // "R&D" becoming "R&&D", or Qt would take "&D" for a shortcut.
    go->setText(theme::actionText(content.confirmLabel));
    confirmButton_ = go;
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancelButton_);
    buttons->addWidget(confirmButton_);
    column->addLayout(buttons);
}

// The callbacks go first, and hide() doesn't pass through done(), so nothing is answered. Deletion
// waits for the event loop because the owner may call this from within the sheet's own answer.
void ConfirmationSheet::dismiss() {
    confirm_ = nullptr;
    cancel_ = nullptr;
    hide();
    deleteLater();
}

// Both callbacks are emptied before either runs, so a second call finds nothing to answer. The
// answer comes last, when the dialog is already hidden and no member is needed any more.
void ConfirmationSheet::done(int result) {
    // Taken before the call: the answer usually makes the owner dismiss the sheet.
    auto answer = std::exchange(result == QDialog::Accepted ? confirm_ : cancel_, nullptr);
    confirm_ = nullptr;
    cancel_ = nullptr;
    QDialog::done(result);
    if (answer) answer();
}

}  // namespace korvix_ui::sheets
