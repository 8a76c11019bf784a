#include "app/ui/sheets/confirmation_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "app/core/localization/localizer.h"

namespace korvix_ui::sheets {

namespace {

QLabel* plainLabel(const std::string& text, QWidget* parent, const char* name) {
    auto* label = new QLabel(QString::fromStdString(text), parent);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setWordWrap(true);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

}  // namespace

QString buttonText(const std::string& text) {
    return QString::fromStdString(text).replace(QLatin1Char('&'), QLatin1String("&&"));
}

ConfirmationSheet::ConfirmationSheet(const korvix_app::profiles::ConfirmationContent& content,
                                     std::function<void()> confirm, std::function<void()> cancel)
    : confirm_(std::move(confirm)), cancel_(std::move(cancel)) {
    setModal(true);
    setWindowTitle(QString::fromStdString(content.title));
    setFixedWidth(460);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(plainLabel(content.title, this, "sheet.title"));
    column->addWidget(plainLabel(content.message, this, "sheet.message"));
    if (!content.lines.empty()) {
        auto* box = new QVBoxLayout;
        box->setContentsMargins(16, 16, 16, 16);
        box->setSpacing(8);
        for (const std::string& line : content.lines) box->addWidget(plainLabel(line, this, "sheet.line"));
        column->addLayout(box);
    }
    if (!content.note.empty()) column->addWidget(plainLabel(content.note, this, "sheet.note"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cancelButton_ = new QPushButton(buttonText(korvix_app::localization::L("Cancel")), this);
    confirmButton_ = new QPushButton(buttonText(content.confirmLabel), this);
    confirmButton_->setDefault(true);
    confirmButton_->setAutoDefault(true);
    cancelButton_->setAutoDefault(false);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirmButton_, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(cancelButton_);
    buttons->addWidget(confirmButton_);
    column->addLayout(buttons);
}

void ConfirmationSheet::dismiss() {
    confirm_ = nullptr;
    cancel_ = nullptr;
    hide();
    deleteLater();
}

void ConfirmationSheet::done(int result) {
    // Taken before the call: the answer usually makes the owner dismiss the sheet.
    auto answer = std::exchange(result == QDialog::Accepted ? confirm_ : cancel_, nullptr);
    confirm_ = nullptr;
    cancel_ = nullptr;
    QDialog::done(result);
    if (answer) answer();
}

}  // namespace korvix_ui::sheets
