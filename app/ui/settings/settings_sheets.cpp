/*
 * Builds the settings window's two window-modal dialogs and turns the way each one ends into calls
 * on the store. store_ doubles as the mark that an answer is still owed: done() takes it out
 * before acting and dismiss() clears it, so a sheet answers at most once and a dismissed one not
 * at all. An answer changes the store, which may lead the sheet's owner to call dismiss() on the
 * same sheet while done() is still running; that is why deletion is left to the event loop.
 */
#include "app/ui/controls/bordered_button.h"
#include "app/ui/settings/settings_sheets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/localization/localizer.h"
#include "app/ui/controls/localized.h"
#include "app/core/onboarding/release_notes.h"
#include "app/core/settings/profile_lookup.h"
#include "app/core/store/app_store.h"
#include "app/ui/controls/brand_primary_button.h"
#include "app/ui/controls/symbol_view.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/sheets/confirmation_sheet.h"
#include "app/ui/sheets/sheet_parts.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::settings {

namespace {

using controls::localized;

namespace core = korvix_app;
using core::localization::L;
using theme::Appearance;
using theme::Theme;


}  // namespace

// The profile is read only while the sheet is built and no reference to it is kept, so the texts
// are a snapshot: a different pending import needs a new sheet.
ImportSheet::ImportSheet(core::store::AppStore& store, const core::settings::LayoutProfile& profile, QWidget* parent)
    : QDialog(parent), store_(&store) {
    setObjectName(QStringLiteral("settings.import"));
    setWindowTitle(localized("Import profile"));
    setAccessibleName(localized("Import profile"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(sheets::sheetTitle(localized("Import profile"), this));

    auto* card = new sheets::RaisedBox(this, 6);
    auto* lines = card->column();
    // The name comes from a file: shown as the text it is, never translated.
    auto* name = new controls::ThemedLabel(QString::fromStdString(profile.name), theme::Typeface::rowTitle(), Theme::ink(), card);
    name->setObjectName(QStringLiteral("import.name"));
    name->setWordWrap(true);
    lines->addWidget(name);
    auto* summary = new controls::ThemedLabel(QString::fromStdString(core::settings::ProfileSummary::line(profile)),
                                              theme::Typeface::body(), Theme::inkMuted(), card);
    summary->setObjectName(QStringLiteral("import.summary"));
    summary->setWordWrap(true);
    lines->addWidget(summary);
    // A profile without a Dock, or with an empty one, gets no row, so the count below is at least
    // 1.
    if (profile.dock && !profile.dock->apps.empty()) {
        auto* dockRow = new QWidget(card);
        dockRow->setObjectName(QStringLiteral("import.dock"));
        auto* row = new QHBoxLayout(dockRow);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(new controls::SymbolView("dock.rectangle", Theme::inkMuted(), 14, QSize(16, 16), dockRow));
        const auto count = std::int64_t(profile.dock->apps.size());
        row->addWidget(new controls::ThemedLabel(
                           QString::fromStdString(core::localization::LPlural("Includes a Dock of %d apps", count)),
                           theme::Typeface::callout(), Theme::ink(), dockRow),
                       1);
        lines->addWidget(dockRow);
    }
    column->addWidget(card);

    auto* explanation = new controls::ThemedLabel(
        localized("Import adds this profile to your library. Your current layout changes only when you apply it."),
        theme::Typeface::callout(), Theme::inkMuted(), this);
    explanation->setWordWrap(true);
    column->addWidget(explanation);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new controls::BorderedButton(localized("Cancel"), this);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel_);
    import_ = new controls::BrandPrimaryButton(localized("Import"), "settings.import.confirm", true, false,
                                               [this] { accept(); }, this);
    buttons->addWidget(import_);
    column->addLayout(buttons);
}

// store_ is cleared before hiding, so a done() that still arrives before the deferred deletion
// finds no store and returns.
void ImportSheet::dismiss() {
    store_ = nullptr;
    hide();
    deleteLater();
}

// Both buttons, Escape and a close end here, since QDialog routes accept() and reject() through
// done(). The store is called last and through the local copy: its change can bring dismiss() on
// this sheet, which then only hides a dialog that is already closed. A result other than Accepted
// cancels the import.
void ImportSheet::done(int result) {
    core::store::AppStore* store = std::exchange(store_, nullptr);
    QDialog::done(result);
    if (!store) return;
    if (result == QDialog::Accepted)
        store->confirmImport();
    else
        store->cancelImport();
}

WhatsNewSheet::WhatsNewSheet(core::store::AppStore& store, QWidget* parent) : QDialog(parent), store_(&store) {
    setObjectName(QStringLiteral("settings.whatsNew"));
    setWindowTitle(localized("What’s new"));
    setAccessibleName(localized("What’s new"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(sheets::sheetTitle(localized("What’s new"), this));
    // A version without an entry leaves just the title and the Continue button.
    if (const auto entry = core::onboarding::ReleaseNotes::entry(core::store::AppStore::currentVersion())) {
        for (const std::string& item : entry->items) {
            auto* row = new QHBoxLayout;
            row->setSpacing(8);
            auto* check = new controls::SymbolView("checkmark", Theme::brand(), 11, QSize(14, 14), this);
            check->setContentsMargins(0, 2, 0, 0);
            // The stretch under the mark keeps it beside the first line when the text wraps to
            // several.
            auto* checkBox = new QVBoxLayout;
            checkBox->setContentsMargins(0, 2, 0, 0);
            checkBox->addWidget(check);
            checkBox->addStretch(1);
            row->addLayout(checkBox);
            // The items are translation keys, unlike the profile name in the import sheet.
            auto* text = new controls::ThemedLabel(QString::fromStdString(L(item)), theme::Typeface::body(), Theme::ink(), this);
            text->setObjectName(QStringLiteral("whatsNew.item"));
            text->setWordWrap(true);
            row->addWidget(text, 1);
            column->addLayout(row);
        }
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    continue_ = new controls::BrandPrimaryButton(localized("Continue"), "settings.whatsNew.continue", true, false,
                                                 [this] { accept(); }, this);
    buttons->addWidget(continue_);
    column->addLayout(buttons);
}

QStringList WhatsNewSheet::items() const {
    QStringList texts;
    // Finds the labels by the object name given in the constructor. They are direct children made
    // in list order, so the texts come back in that order.
    for (auto* label : findChildren<QLabel*>(QStringLiteral("whatsNew.item"))) texts << label->text();
    return texts;
}

void WhatsNewSheet::dismiss() {
    store_ = nullptr;
    hide();
    deleteLater();
}

void WhatsNewSheet::reject() {
    // Escape and Command-W answer as Continue does.
    accept();
}

void WhatsNewSheet::done(int result) {
    core::store::AppStore* store = std::exchange(store_, nullptr);
    QDialog::done(result);
    if (!store) return;
    // This can make the owner dismiss the sheet before updateSettings runs. The local pointer
    // still serves, and the lambda below uses nothing of the sheet.
    store->setShowWhatsNew(false);
    // Only an answer (Continue, Escape, Command-W) means "seen": closed with
    // its window, the notes come again at the next opening.
    if (result != QDialog::Accepted) return;
    store->updateSettings([](core::settings::PersistedSettings& s) {
        s.lastSeenVersion = core::store::AppStore::currentVersion();
    });
}

}  // namespace korvix_ui::settings
