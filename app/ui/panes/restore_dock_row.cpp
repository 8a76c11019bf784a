/*
 * Shows the state of the saved Dock copy and lets the user restore it after a confirmation. The
 * store is the only source of that state: its change signal leads to `refresh()`, which rewrites
 * the detail and enables or disables the button. A click only opens the message box; the store is
 * asked to restore when the box's own restore button is clicked.
 */
#include "app/ui/panes/restore_dock_row.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimeZone>

#include "app/core/localization/app_languages.h"
#include "app/core/localization/localizer.h"
#include "app/core/localization/safe_format.h"
#include "app/core/store/app_store.h"
#include "app/ui/controls/bordered_button.h"
#include "app/ui/controls/form_section.h"
#include "app/ui/controls/localized.h"
#include "app/ui/controls/setting_row.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/sheets/message_box_text.h"
#include "app/ui/theme/action_text.h"

namespace korvix_ui::panes {

namespace {

namespace core = korvix_app;
using controls::localized;
using core::localization::L;
using core::store::StoreField;

// A locale's medium date: its long date without the weekday, months abbreviated.
QString mediumDateFormat(const QLocale& locale) {
    // For example, "dddd, MMMM d, yyyy" loses "dddd, " and becomes "MMMM d, yyyy", then "MMM d,
    // yyyy". The pattern needs four d's in a row, so the day of the month stays; trimming covers a
    // weekday that stood last.
    QString format = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("d{4}[,.\\s]*"));
    format.remove(weekday);
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return format.trimmed();
}

}  // namespace

QString RestoreDockRow::dateText(core::runtime::WallTime when, const std::string& languageCode) {
    // QLocale names join language and territory with an underscore, so "pt-BR" is looked up as
    // "pt_BR".
    const QLocale locale(QString::fromStdString(languageCode).replace(QLatin1Char('-'), QLatin1Char('_')));
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
    const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::systemTimeZone());
    return locale.toString(local.date(), mediumDateFormat(locale)) + QLatin1Char(' ') +
           locale.toString(local.time(), QLocale::ShortFormat);
}

QString RestoreDockRow::detail(const std::optional<core::runtime::WallTime>& saved, const std::string& languageCode) {
    if (!saved) return localized("Korvix has not changed your Dock. A copy is saved before the first change.");
    return QString::fromStdString(core::localization::formatText(L("A copy of your Dock from %@ is saved."),
                                                                 dateText(*saved, languageCode).toStdString()));
}

// The "en" passed to `detail` is provisional: `refresh()` at the end of the constructor replaces
// the text with one in the current language and sets the button's first state.
RestoreDockRow::RestoreDockRow(core::store::AppStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setObjectName(QStringLiteral("profiles.original-dock"));
    // The detail is given localised; the row's own lookup finds nothing more in it.
    label_ = new controls::SettingRow("Original Dock", detail(store_.dockBackupDate(), "en").toStdString());
    auto* button = new controls::BorderedButton(localized("Restore My Original Dock"));
    button->setObjectName(QStringLiteral("profiles.restore-dock"));
    connect(button, &QPushButton::clicked, this, [this] { confirm(); });
    button_ = button;
    auto* row = new controls::LabeledRow(label_, button, this);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(row);
    changed_ = store_.changed.connect([this](StoreField field) {
        if (field == StoreField::dockBackupDate || field == StoreField::everything) refresh();
    });
    refresh();
}

void RestoreDockRow::refresh() {
    const auto& saved = store_.dockBackupDate();
    // The language code is read anew on each refresh, so the date follows the language in force at
    // that moment.
    label_->detailLabel()->setText(detail(saved, core::localization::AppLanguages::currentCode()));
    button_->setEnabled(saved.has_value());
}

void RestoreDockRow::confirm() {
    // One box at a time: the QPointer turns null by itself when the box is deleted, and the next
    // click can then open a new one.
    if (confirmation_) return;
    auto* box = new QMessageBox(QMessageBox::Question, localized("Restore My Original Dock"),
                                localized("Restore My Original Dock"), QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("profiles.restore-dock.confirmation"));
    // Keeps Qt from guessing the format and reading markup into a translated text.
    box->setTextFormat(Qt::PlainText);
    sheets::setPlainInformativeText(*box, localized("Folders and the Trash in your Dock are not touched."));
    QPushButton* restore = box->addButton(theme::actionText(L("Restore My Original Dock")), QMessageBox::AcceptRole);
    box->addButton(theme::actionText(L("Cancel")), QMessageBox::RejectRole);
    box->setDefaultButton(restore);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Tied to this one button, so Cancel or Escape closes the box without touching the store.
    connect(restore, &QPushButton::clicked, this, [this] { store_.restoreOriginalDock(); });
    confirmation_ = box;
    // `open()` returns at once, so the answer arrives through the signal above and the box must
    // outlive this function; WA_DeleteOnClose frees it afterwards.
    box->open();
}

QMessageBox* RestoreDockRow::confirmation() const { return confirmation_; }

}  // namespace korvix_ui::panes
