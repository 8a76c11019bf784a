/*
 * Builds a window-modal form over one stored profile and keeps it in step with the store. The
 * constructor looks the profile up by its id, builds the widgets once and then subscribes to the
 * store's change signal; from there refresh() hands the stored profile to the section or hides the
 * form. The typed name travels the other way, from the field through commitName() into
 * updateSettings(). Accepting and rejecting both end in done(), which commits the name, cuts the
 * subscription and only then lets QDialog finish.
 */
#include "app/ui/profiles/profile_editor_sheet.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/core/profiles/profile_library.h"
#include "app/core/store/app_store.h"
#include "app/ui/controls/brand_primary_button.h"
#include "app/ui/controls/form_section.h"
#include "app/ui/controls/localized.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/profiles/profile_parts.h"
#include "app/ui/profiles/profile_section.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::profiles {

namespace {

namespace core = korvix_app;
using controls::localized;
using core::store::StoreField;
using theme::Appearance;
using theme::Theme;

// The opaque ground of the sheet. The colour is resolved at each paint, so a change of appearance
// needs no more than a repaint.
class Canvas final : public QWidget {
public:
    explicit Canvas(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Theme::canvas().resolve(Appearance::current())); }
};

}  // namespace

ProfileEditorSheet::ProfileEditorSheet(core::store::AppStore& store, core::ids::Uuid profileID,
                                       panes::SettingsServices services, QWidget* parent)
    : QDialog(parent), store_(store), profileID_(profileID), services_(std::move(services)) {
    setObjectName(QStringLiteral("profiles.editor"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(size);
    // Null when no stored profile has this id: the title then falls back to "Edit…", the name
    // field starts empty and no section is built.
    const auto* profile = core::profiles::findProfile(store_.settings().profiles, profileID_);
    const QString title = profile ? QString::fromStdString(profile->displayName()) : localized("Edit\u2026");
    setWindowTitle(title);
    setAccessibleName(title);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* canvas = new Canvas(this);
    auto* canvasColumn = new QVBoxLayout(canvas);
    canvasColumn->setContentsMargins(0, 0, 0, 0);
    canvasColumn->setSpacing(0);
    outer->addWidget(canvas);

    scroll_ = new QScrollArea(canvas);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    canvasColumn->addWidget(scroll_, 1);
    auto* page = new controls::FormPage;
    form_ = new QWidget(page);
    auto* formColumn = new QVBoxLayout(form_);
    formColumn->setContentsMargins(0, 0, 0, 0);
    formColumn->setSpacing(20);
    auto* nameSection = new controls::FormSection(QString(), form_);
    name_ = new QLineEdit(nameSection);
    name_->setObjectName(QStringLiteral("profiles.name"));
    name_->setAccessibleName(localized("Profile name"));
    name_->setPlaceholderText(localized("Profile name"));
    name_->setText(profile ? QString::fromStdString(profile->displayName()) : QString());
    connect(name_, &QLineEdit::returnPressed, this, [this] { commitName(); });
    auto* nameLabel = new controls::ThemedLabel(localized("Profile name"), theme::Typeface::rowTitle(), Theme::ink());
    nameSection->addRow(new controls::LabeledRow(nameLabel, name_));
    name_->setMinimumWidth(260);
    formColumn->addWidget(nameSection);
    // The one place where section_ is set. A sheet opened without a stored profile keeps it null,
    // which is why refresh() tests it before each use.
    if (profile) {
        section_ = new ProfileSection(store_, *profile, services_, form_);
        formColumn->addWidget(section_);
    }
    page->addSection(form_);
    form_->setVisible(profile != nullptr);
    scroll_->setWidget(page);
    // The scroll area makes its page opaque; it stays on the canvas (and the desktop lists what is on it).
    page->setAutoFillBackground(false);

    canvasColumn->addWidget(new Hairline(canvas));
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 16, 16, 16);
    bar->addStretch(1);
    auto* doneButton = new controls::BrandPrimaryButton(localized("Done"), "profiles.editor.done", false, false,
                                                        [this] { accept(); }, canvas);
    done_ = doneButton;
    bar->addWidget(doneButton);
    canvasColumn->addLayout(bar);

    // Connected last, so refresh() can't run before form_ and section_ are in place. The lambda
    // holds a bare `this`; done() cuts the connection.
    changed_ = store_.changed.connect([this](StoreField field) { refresh(field); });
}

ProfileEditorSheet::~ProfileEditorSheet() = default;

// isHidden() reads the flag set by setVisible(), not whether the form is on screen, so the answer
// is also right before the sheet is first shown.
ProfileSection* ProfileEditorSheet::section() const { return form_->isHidden() ? nullptr : section_; }

// Leaves name_ alone, so text still being typed survives a change of the settings. A hot key
// failure touches only its note and returns before the profile is looked up.
void ProfileEditorSheet::refresh(StoreField field) {
    if (field == StoreField::hotkeyFailures) {
        if (section_) section_->refreshHotkeyNote();
        return;
    }
    if (field != StoreField::settings && field != StoreField::everything) return;
    const auto* profile = core::profiles::findProfile(store_.settings().profiles, profileID_);
    // Deleted meanwhile: the form goes, Done stays.
    form_->setVisible(profile != nullptr);
    if (profile && section_) section_->setProfile(*profile);
}

// Hands the text over as typed, with no check here; renameProfile() finds the profile by id, so no
// pointer into the settings is kept between calls.
void ProfileEditorSheet::commitName() {
    const std::string typed = name_->text().toStdString();
    const core::ids::Uuid id = profileID_;
    store_.updateSettings([&](core::settings::PersistedSettings& s) { core::profiles::renameProfile(s, id, typed); });
}

// Enter on the keypad carries KeypadModifier, so that bit is masked out and the key counts as
// plain; Shift+Return keeps its modifier and goes to QDialog, as Escape does. With the name field
// focused the key stops here, because its returnPressed signal has the name committed and QDialog
// could otherwise press a button.
void ProfileEditorSheet::keyPressEvent(QKeyEvent* event) {
    const bool plainReturn = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                             !(event->modifiers() & ~Qt::KeypadModifier);
    if (plainReturn) {
        // The name field keeps its Return: it stores the name only.
        if (name_->hasFocus()) return;
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ProfileEditorSheet::done(int result) {
    // Done, Return and Escape alike store a valid name first.
    if (!closed_) {
        // Set before the commit, so a second call of done() doesn't store the name again.
        closed_ = true;
        commitName();
    }
    // Comes after the commit and before QDialog::done(), whose signals may run handlers that
    // change the store; the closing sheet no longer reacts to them.
    changed_.disconnect();
    QDialog::done(result);
}

}  // namespace korvix_ui::profiles
