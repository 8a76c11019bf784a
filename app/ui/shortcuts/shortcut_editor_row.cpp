/*
 * Shows one action as a title, its chords as fields, a menu and notes below, and lets the person
 * add, replace or remove chords. The row stores neither the chords nor the recording target: it
 * reads them from the AppStore and the host when needed. A gesture sets a target through the host;
 * the outcome of a key comes back from a ChordField to handle, the row model turns it into a
 * RowChange, and apply passes that to the host. The fields themselves change in refresh, which
 * rebuilds them from the current state.
 */
#include "app/ui/shortcuts/shortcut_editor_row.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/core/localization/localizer.h"
#include "app/core/store/app_store.h"
#include "app/ui/controls/icon_note.h"
#include "app/ui/controls/localized.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/desktop/voice_over.h"
#include "app/ui/glyphs/glyph_painter.h"
#include "app/ui/shortcuts/chord_field.h"
#include "app/ui/theme/action_text.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::shortcuts {

namespace {

using controls::localized;

using korvix_app::catalog::ChordRecording;
using korvix_app::localization::L;
using korvix_app::shortcut_editor::EditorSettings;
using korvix_app::shortcut_editor::RowChange;
using korvix_app::shortcut_editor::ShortcutEditorRowModel;
using theme::Theme;


// The 1 x 18 point rule between two chords.
class ChordSeparator final : public QWidget {
public:
    explicit ChordSeparator(QWidget* parent) : QWidget(parent) {
        setFixedSize(5, 18);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRect(2, 0, 1, 18), Theme::inkFaint().resolve(theme::Appearance::current()));
    }
};

// The values are matched by position, so their order has to follow EditorSettings.
EditorSettings editorSettings(const korvix_app::store::AppStore& store) {
    const auto& s = store.settings();
    return {s.configuration.shortcuts, s.cheatSheetHotkey, s.overviewHotkey, s.undoHotkey, s.profiles};
}

}  // namespace

ShortcutEditorRow::ShortcutEditorRow(korvix_app::store::AppStore& store, std::string action, Host host,
                                     const panes::SettingsServices& services, QWidget* parent)
    : QWidget(parent), store_(store), action_(std::move(action)), host_(std::move(host)), services_(services) {
    setAttribute(Qt::WA_Hover);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    title_ = new controls::ThemedLabel(QString::fromStdString(model().title()), theme::Typeface::rowTitle(),
                                       Theme::ink(), this);
    title_->setWordWrap(true);
    header->addWidget(title_, 1, Qt::AlignVCenter);
    header->addSpacing(12);
    chordList_ = new QHBoxLayout;
    chordList_->setSpacing(8);
    header->addLayout(chordList_);
    menuButton_ = new QToolButton(this);
    menuButton_->setAutoRaise(true);
    menuButton_->setPopupMode(QToolButton::InstantPopup);
    menuButton_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    menuButton_->setIcon(glyphs::glyphIcon(glyphs::GlyphKind::more, Theme::inkMuted().resolve(theme::Appearance::current())));
    menuButton_->setIconSize(QSize(16, 16));
    menuButton_->setFixedSize(20, 20);
    menuButton_->setAccessibleName(localized("More"));
    header->addWidget(menuButton_, 0, Qt::AlignVCenter);
    column->addLayout(header);
    notes_ = new QVBoxLayout;
    notes_->setContentsMargins(0, 0, 0, 0);
    notes_->setSpacing(2);
    column->addLayout(notes_);
    setAccessibleName(title_->text());
    // What the row's menus offer, also to VoiceOver (adding whatever the number of chords).
    desktop::addVoiceOverAction(this, localized("Add another shortcut"), [this] { startAdding(); });
    desktop::addVoiceOverAction(this, localized("Restore defaults"), [this] { restoreDefault(); });
    refresh(std::nullopt);
}

// Made anew on every call from the store's present settings, so a result kept across a commit
// could be out of date.
ShortcutEditorRowModel ShortcutEditorRow::model() const {
    return ShortcutEditorRowModel(action_, editorSettings(store_), [](std::string_view key) { return L(key); });
}

// Replaces the message, so passing none clears the earlier one; a capture note is left alone and
// still goes before it in noteText.
void ShortcutEditorRow::refresh(const std::optional<std::string>& message) {
    message_ = message;
    rebuildChords();
    rebuildNotes();
    menuButton_->setVisible(hovering_);
    // Built afresh when opened, so it reflects the chords then.
    delete menuButton_->menu();
    // setMenu does not take ownership and the row is the menu's parent, so without the delete
    // above old menus would pile up until the row goes.
    menuButton_->setMenu(buildMenu(false));
}

// Works in three steps: list the wanted configs, fit the fields to that list by position, then
// fill the layout again. With two chords and a third being added, the list has three entries, the
// last without a chord.
void ShortcutEditorRow::rebuildChords() {
    const auto binding = model().binding();
    const auto chords = binding.chords();
    const auto recording = host_.recording ? host_.recording() : std::nullopt;
    const std::string title = model().title();
    std::vector<ChordField::Config> configs;
    auto onResult = [this](const ChordRecording& outcome) { handle(outcome); };
    const bool recordingHere = recording && recording->action == action_;
    if (chords.empty() && !recordingHere) {
        ChordField::Config unassigned;
        unassigned.title = title;
        unassigned.onStart = [this] { startAdding(); };
        unassigned.onResult = onResult;
        unassigned.emptyTitle = L("Unassigned");
        configs.push_back(unassigned);
    }
    // The callbacks keep the position, not the chord, so they hold good until the chords change;
    // the next refresh gives out new ones.
    for (std::size_t i = 0; i < chords.size(); ++i) {
        ChordField::Config field;
        field.chord = chords[i];
        field.title = title;
        field.isRecording = recording && *recording == RecordingTarget{action_, int(i)};
        field.onStart = [this, i] { startRerecording(int(i)); };
        field.onResult = onResult;
        field.onClear = [this, i] { removeChord(int(i)); };
        field.emptyTitle = L("Record");
        configs.push_back(field);
    }
    // A target without an index means a new chord. This field has no onClear, so Delete has no
    // clearing role while it records, and its onStart does nothing because recording is already
    // on.
    if (recording && *recording == RecordingTarget{action_, std::nullopt}) {
        ChordField::Config added;
        added.isRecording = true;
        added.onStart = [] {};
        added.onResult = onResult;
        added.emptyTitle = L("Record");
        configs.push_back(added);
    }
    // Fields are kept and reconfigured in place: one of them may be handling a key right now.
    while (fields_.size() > configs.size()) {
        // Fields go from the end whichever chord was removed: when the first of three goes, fields
        // 0 and 1 take over the second and third chords and field 2 is dropped.
        ChordField* gone = fields_.back();
        fields_.pop_back();
        gone->hide();
        gone->deleteLater();
    }
    for (std::size_t i = 0; i < configs.size(); ++i) {
        if (i < fields_.size())
            fields_[i]->setConfig(configs[i]);
        else
            fields_.push_back(new ChordField(configs[i], services_, this));
    }
    // Meets the old separators and, a second time, the fields dropped above; these still exist,
    // and deleteLater may be called twice.
    for (QWidget* w : chordWidgets_)
        if (std::find(fields_.begin(), fields_.end(), w) == fields_.end()) w->deleteLater();
    // Deleting a layout item below frees the item, not the widget in it, so the kept fields can be
    // added again.
    chordWidgets_.clear();
    while (chordList_->count() > 0) delete chordList_->takeAt(0);
    const bool leadingUnassigned = chords.empty() && !recordingHere;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        // A rule before the second and later chords of the action.
        const bool chordIndex = !leadingUnassigned && i < chords.size();
        // With two chords and one being added, i = 1 gets a rule, while i = 2 is past the chords
        // and gets none.
        if (chordIndex && i > 0) {
            auto* separator = new ChordSeparator(this);
            chordList_->addWidget(separator, 0, Qt::AlignVCenter);
            chordWidgets_.push_back(separator);
        }
        chordList_->addWidget(fields_[i], 0, Qt::AlignVCenter);
        fields_[i]->show();
        chordWidgets_.push_back(fields_[i]);
    }
}

void ShortcutEditorRow::rebuildNotes() {
    for (QWidget* w : noteWidgets_) w->deleteLater();
    noteWidgets_.clear();
    while (notes_->count() > 0) delete notes_->takeAt(0);
    for (const QString& text : advisoryTexts()) {
        auto* note = new controls::IconNote("exclamationmark.triangle.fill", Theme::caution(), text, this);
        notes_->addWidget(note);
        noteWidgets_.push_back(note);
    }
    if (const QString red = noteText(); !red.isEmpty()) {
        auto* note = new controls::IconNote("xmark.octagon.fill", Theme::red(), red, this);
        note->setObjectName(QStringLiteral("shortcuts.row.note"));
        notes_->addWidget(note);
        noteWidgets_.push_back(note);
    }
}

std::vector<QString> ShortcutEditorRow::advisoryTexts() const {
    std::vector<QString> texts;
    for (const std::string& line : model().advisories(services_.voiceOver())) texts.push_back(QString::fromStdString(line));
    return texts;
}

// The row's own note on a recording hides the message given to refresh until that note is cleared.
QString ShortcutEditorRow::noteText() const {
    if (captureNote_) return QString::fromStdString(*captureNote_);
    if (message_) return QString::fromStdString(*message_);
    return {};
}

// The note goes before the host is told, so a refresh made from within setRecording draws the row
// without it.
void ShortcutEditorRow::startAdding() {
    captureNote_.reset();
    if (host_.setRecording) host_.setRecording(RecordingTarget{action_, std::nullopt});
}

void ShortcutEditorRow::startRerecording(int index) {
    captureNote_.reset();
    if (host_.setRecording) host_.setRecording(RecordingTarget{action_, index});
}

// Stores the note first because the host may refresh the row inside either callback. The notes are
// rebuilt at the end in case it does not.
void ShortcutEditorRow::apply(const RowChange& change) {
    captureNote_ = change.captureNote;
    if (host_.setRecording) host_.setRecording(change.recording);
    if (change.commit && host_.onCommit) host_.onCommit(*change.commit);
    rebuildNotes();
}

// Outcomes that come when the host records nothing, or another action, are ignored. One such case
// is the Delete gesture: it removes the chord first and then reports a cancel, which stops here if
// the host has already ended the recording.
void ShortcutEditorRow::handle(const ChordRecording& outcome) {
    const auto recording = host_.recording ? host_.recording() : std::nullopt;
    if (!recording || recording->action != action_) return;
    apply(model().handle(outcome, recording, captureNote_));
}

void ShortcutEditorRow::restoreDefault() {
    const auto change = model().restoreDefault();
    if (!change) return;
    // Recording and a note of a recording stay as they are; a chord left out is told.
    if (change->captureNote) captureNote_ = change->captureNote;
    if (host_.onCommit) host_.onCommit(*change->commit);
    rebuildNotes();
}

void ShortcutEditorRow::removeChord(int index) {
    if (host_.onCommit) host_.onCommit(model().removing(index));
}

void ShortcutEditorRow::removeAll() {
    if (host_.onCommit) host_.onCommit(model().removingAll());
}

// The row is the parent, but the caller has to dispose of the menu: refresh deletes the button's,
// contextMenuItems uses a unique_ptr and contextMenuEvent has it deleted on closing. The cast lets
// this const method bind actions that change the row later.
QMenu* ShortcutEditorRow::buildMenu(bool context) const {
    auto* menu = new QMenu(const_cast<ShortcutEditorRow*>(this));
    auto* self = const_cast<ShortcutEditorRow*>(this);
    const auto m = model();
    QAction* add = menu->addAction(theme::actionText(L("Add another shortcut")), self, [self] { self->startAdding(); });
    add->setEnabled(m.canAddFromMenu());
    if (context) {
        if (!m.binding().chords().empty())
            menu->addAction(theme::actionText(L("Remove shortcuts")), self, [self] { self->removeAll(); });
        menu->addSeparator();
    }
    menu->addAction(theme::actionText(L("Restore defaults")), self, [self] { self->restoreDefault(); });
    return menu;
}

std::vector<std::pair<QString, bool>> ShortcutEditorRow::contextMenuItems() const {
    std::unique_ptr<QMenu> menu(buildMenu(true));
    std::vector<std::pair<QString, bool>> items;
    // A separator becomes an empty text; for an action without chords the list is add, separator,
    // restore.
    for (QAction* action : menu->actions()) items.emplace_back(action->isSeparator() ? QString() : action->text(), action->isEnabled());
    return items;
}

void ShortcutEditorRow::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    // Set directly, without a refresh; hovering_ is kept so that a later refresh does not hide the
    // button again.
    menuButton_->setVisible(true);
    QWidget::enterEvent(event);
}

void ShortcutEditorRow::leaveEvent(QEvent* event) {
    hovering_ = false;
    menuButton_->setVisible(false);
    QWidget::leaveEvent(event);
}

void ShortcutEditorRow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = buildMenu(true);
    // popup returns while the menu is still open, so the menu must outlive this call and delete
    // itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

}  // namespace korvix_ui::shortcuts
