/*
 * Lists the bindable actions as editor rows by group, edits three application hot keys and applies
 * presets, all on top of the store. A row hands back a new list of bindings, which is saved as
 * part of a copy of the whole configuration in a task, while a hot key goes straight to its
 * setter. When the store reports changed settings, the hot-key rows are redrawn at once and the
 * groups in a later turn of the event loop. The recording and the save failures are kept in the
 * pane, so they outlast the row widgets, which are thrown away when the filter changes the list.
 */
#include "app/ui/controls/accent_link.h"
#include "app/ui/controls/bordered_button.h"
#include "app/ui/shortcuts/shortcuts_pane.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/catalog/input_source_shortcuts.h"
#include "app/core/keys/key_chord.h"
#include "app/core/localization/localizer.h"
#include "app/core/localization/safe_format.h"
#include "app/core/runtime/task.h"
#include "app/core/store/app_store.h"
#include "app/core/text/text.h"
#include "app/ui/controls/brand_empty_state.h"
#include "app/ui/controls/icon_note.h"
#include "app/ui/controls/localized.h"
#include "app/ui/controls/setting_anchor.h"
#include "app/ui/controls/setting_row.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/shortcuts/chord_field.h"
#include "app/ui/shortcuts/shortcut_editor_row.h"
#include "app/ui/theme/action_text.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::shortcuts {

namespace {

using controls::localized;

namespace core = korvix_app;
using core::catalog::ShortcutGroup;
using core::catalog::ShortcutPreset;
using core::localization::L;
using core::shortcut_editor::ShortcutRows;
using core::store::StoreField;
using theme::Theme;

// Gives L a plain function signature, so that it can be passed as a callback to the row listing
// and to applyHotkeyOutcome.
std::string localize(std::string_view key) { return L(key); }

// The order here is the order of the preset menu, and a preset missing from the array cannot be
// picked there.
constexpr std::array<ShortcutPreset, 4> allPresets = {ShortcutPreset::vimAndArrows, ShortcutPreset::vim,
                                                      ShortcutPreset::arrows, ShortcutPreset::voiceOverSafe};

// Saves in a task of its own and hands the refusal back, if the pane is still there.
core::runtime::Task<void> saveThen(std::shared_ptr<core::store::AppStore> store,
                                   core::settings::AppConfiguration configuration,
                                   std::function<void(std::optional<std::string>)> done) {
    // The store and the configuration are taken by value, so they live in the coroutine's frame
    // across this wait. A reference parameter could dangle once the caller has returned.
    auto refusal = co_await store->save(std::move(configuration));
    // Called with the reason for a refusal, or with nullopt when there is none. The callbacks
    // passed in this file return early on nullopt.
    done(std::move(refusal));
}

}  // namespace

// Sections are added in display order: hot keys and presets, then the groups, then the restore
// link. The store is connected after these exist, because storeChanged reaches into hotkeyRows_
// and the rebuild fills groups_.
ShortcutsPane::ShortcutsPane(core::store::AppStore& store, panes::SettingsServices services, QWidget* parent)
    : controls::FormPage(parent), store_(store), services_(std::move(services)) {
    setObjectName(QStringLiteral("settings.pane.shortcuts"));
    buildTop();
    // The groups get a container of their own between the fixed sections, so that a rebuild can
    // replace them without moving the sections above and below.
    groupsArea_ = new QWidget(this);
    groups_ = new QVBoxLayout(groupsArea_);
    groups_->setContentsMargins(0, 0, 0, 0);
    groups_->setSpacing(20);
    addSection(groupsArea_);

    auto* restoreSection = new controls::FormSection();
    restore_ = new controls::AccentLink(localized("Restore defaults"), "shortcuts.restore",
                                        [this] { askToRestoreDefaults(); });
    restoreSection->addRow(restore_);
    restoreSection->setFooter(localized("VoiceOver uses Control–Option. Choose the Command–Option preset if you use "
                                 "VoiceOver, then adjust any app conflicts."));
    addSection(restoreSection);

    changed_ = store_.changed.connect([this](StoreField field) { storeChanged(field); });
    if (auto notifications = store_.environment().notifications) {
        // The callback holds a weak pointer to the pane's flag. The lock fails once the pane's
        // members are gone, and the callback then does nothing.
        std::weak_ptr<bool> alive = alive_;
        activation_ = notifications->addObserver(core::store::SystemNotification::applicationDidBecomeActive,
                                                 [this, alive] {
                                                     if (alive.lock()) applicationBecameActive();
                                                 });
    }
    rebuildGroups();
}

ShortcutsPane::~ShortcutsPane() {
    *alive_ = false;
    // The token is set only if the environment offered notifications at construction. The service
    // is looked up again here and may be absent, so both are checked.
    if (activation_)
        if (auto notifications = store_.environment().notifications) notifications->removeObserver(*activation_);
}

void ShortcutsPane::buildTop() {
    filter_ = new QLineEdit(this);
    filter_->setPlaceholderText(localized("Filter shortcuts"));
    filter_->setAccessibleName(localized("Filter shortcuts"));
    filter_->setClearButtonEnabled(true);
    controls::settingAnchor(filter_, "shortcuts.editor");
    // A change of the text rebuilds at once, without scheduleRebuild. The line edit lies outside
    // the groups area, so the rebuild never deletes the widget that is sending this signal.
    connect(filter_, &QLineEdit::textChanged, this, [this](const QString& text) {
        filterText_ = text;
        rebuildGroups();
    });
    column()->insertWidget(0, filter_);

    auto* section = new controls::FormSection();
    auto* styleLabel = new controls::SettingRow("Shortcut style", "Start from a preset, then adjust any single shortcut.");
    presets_ = new controls::BorderedButton(localized("Presets"));
    presets_->setObjectName(QStringLiteral("shortcuts.presets"));
    auto* menu = new QMenu(presets_);
    for (ShortcutPreset preset : allPresets) {
        QAction* item = menu->addAction(theme::actionText(L(core::catalog::title(preset))), this,
                                        [this, preset] { choosePreset(preset); });
        item->setObjectName(QString::fromStdString(std::string(core::coding::EnumWords<ShortcutPreset>::words[std::size_t(preset)])));
    }
    presets_->setMenu(menu);
    section->addRow(controls::settingAnchor(new controls::LabeledRow(styleLabel, presets_), "shortcuts.preset"));
    // The rows must be built in the order of the enum, because hotkeyRow uses the enum value as an
    // index into hotkeyRows_. For example, undo has the value 2 and has to be the third row
    // pushed.
    for (AppHotkey which : {AppHotkey::cheatSheet, AppHotkey::overview, AppHotkey::undo}) buildHotkeyRow(section, which);
    addSection(section);
}

void ShortcutsPane::buildHotkeyRow(controls::FormSection* section, AppHotkey which) {
    // Indexed by the value of AppHotkey, like the titles in refreshHotkeyRow. A new hot key needs
    // an entry at the same position in both tables, as well as a row in buildTop and a case in
    // hotkeyText and setHotkey.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> names = {{
        {"Shortcut cheat sheet", "shortcuts.cheat-sheet"},
        {"Strip Overview", "shortcuts.overview"},
        {"Undo layout change", "shortcuts.undo"},
    }};
    const auto [title, anchor] = names[std::size_t(which)];
    auto* holder = new QWidget;
    auto* stack = new QVBoxLayout(holder);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    HotkeyRow row;
    row.which = which;
    // An empty configuration is enough to create the field. The refresh at the end of this method
    // gives it the chord, the title and the callbacks.
    ChordField::Config config;
    row.field = new ChordField(config, services_);
    auto* label = new controls::ThemedLabel(localized(title), theme::Typeface::rowTitle(), Theme::ink());
    stack->addWidget(new controls::LabeledRow(label, row.field));
    row.notes = new QVBoxLayout;
    row.notes->setContentsMargins(0, 0, 0, 0);
    stack->addLayout(row.notes);
    section->addRow(controls::settingAnchor(holder, std::string(anchor)));
    hotkeyRows_.push_back(std::move(row));
    // Refreshes the element inside the vector, not the local row, which has been moved from. A
    // later push_back may move the elements again, so the callbacks keep the enum value and look
    // the row up each time.
    refreshHotkeyRow(hotkeyRows_.back());
}

ShortcutsPane::HotkeyRow& ShortcutsPane::hotkeyRow(AppHotkey which) { return hotkeyRows_[std::size_t(which)]; }
const ShortcutsPane::HotkeyRow& ShortcutsPane::hotkeyRow(AppHotkey which) const {
    return hotkeyRows_[std::size_t(which)];
}

ChordField* ShortcutsPane::hotkeyField(AppHotkey which) const { return hotkeyRow(which).field; }

// Reads the serialized chord from the store on each call. The pane keeps no copy, so a refresh
// shows what the store holds, even after a refused change.
std::string ShortcutsPane::hotkeyText(AppHotkey which) const {
    const auto& s = store_.settings();
    switch (which) {
        case AppHotkey::cheatSheet: return s.cheatSheetHotkey;
        case AppHotkey::overview: return s.overviewHotkey;
        case AppHotkey::undo: return s.undoHotkey;
    }
    return {};
}

// Returns the text to show when the store refuses the chord, or nullopt when it gives no reason
// to. The result can be put into the row's message as it is, where nullopt clears an older one.
std::optional<std::string> ShortcutsPane::setHotkey(AppHotkey which, const std::string& text) {
    switch (which) {
        case AppHotkey::cheatSheet: return store_.setCheatSheetHotkey(text);
        case AppHotkey::overview: return store_.setOverviewHotkey(text);
        case AppHotkey::undo: return store_.setUndoHotkey(text);
    }
    return std::nullopt;
}

// Draws one hot-key row again from the store and the row's state: first the field, then the note
// below it. A message from the last attempt takes precedence over the input-source advisory, so at
// most one of the two is shown.
void ShortcutsPane::refreshHotkeyRow(HotkeyRow& row) {
    static constexpr std::array<std::string_view, 3> titles = {"Shortcut cheat sheet", "Strip Overview",
                                                               "Undo layout change"};
    const AppHotkey which = row.which;
    ChordField::Config config;
    config.chord = hotkeyText(which);
    config.title = L(titles[std::size_t(which)]);
    config.isRecording = row.state.recording;
    config.onStart = [this, which] {
        HotkeyRow& r = hotkeyRow(which);
        // A new attempt drops the message of the previous one. On the overview row this lets the
        // advisory show again while recording, if there still is a clash.
        r.state.message.reset();
        r.state.recording = true;
        refreshHotkeyRow(r);
    };
    config.onResult = [this, which](const core::catalog::ChordRecording& outcome) { hotkeyOutcome(which, outcome); };
    config.emptyTitle = L("Record");
    row.field->setConfig(config);

    // Deletion is deferred because this can run from the click of the rebind button, which is
    // itself inside one of these widgets. The loop below deletes just the layout's items, which do
    // not own the widgets.
    for (QWidget* w : row.noteWidgets) w->deleteLater();
    row.noteWidgets.clear();
    row.note.clear();
    while (row.notes->count() > 0) delete row.notes->takeAt(0);
    if (row.state.message) {
        auto* note = new controls::ThemedLabel(QString::fromStdString(*row.state.message), theme::Typeface::footnote(),
                                               Theme::red());
        note->setWordWrap(true);
        note->setAlignment(Qt::AlignTrailing);
        note->setObjectName(QStringLiteral("shortcuts.hotkey.note"));
        row.note = note->text();
        row.notes->addWidget(note);
        row.noteWidgets.push_back(note);
    } else if (which == AppHotkey::overview && store_.overviewClashCache()) {
        const auto& clash = *store_.overviewClashCache();
        auto* advisory = new QWidget;
        advisory->setObjectName(QStringLiteral("shortcuts.overview.advisory"));
        auto* line = new QHBoxLayout(advisory);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        const auto chord = core::keys::KeyChord::parsing(store_.settings().overviewHotkey);
        // Kept in a named string because the array below holds views into it, which must stay
        // valid until the text is formatted. If the stored hot key does not parse, the keycaps are
        // empty and the advisory is still shown.
        const std::string keycaps = chord ? chord->inlineKeycaps() : std::string();
        const std::string_view texts[] = {keycaps, clash.name};
        auto* text = new controls::IconNote("exclamationmark.triangle.fill", Theme::caution(),
                                            QString::fromStdString(core::localization::formatTexts(
                                                L("%@ is also a macOS shortcut (%@)."), texts)));
        line->addWidget(text, 1);
        row.note = text->text();
        // Without a replacement that parses, the advisory is shown as text alone, with no button.
        if (const auto replacement =
                core::keys::KeyChord::parsing(core::catalog::InputSourceShortcuts::replacementOverview)) {
            auto* rebind = new controls::BorderedButton(
                QString::fromStdString(core::localization::formatText(L("Use %@"), replacement->inlineKeycaps())),
                nullptr, controls::BorderedButton::Size::small);
            rebind->setObjectName(QStringLiteral("shortcuts.overview.rebind"));
            const std::string serialized = replacement->serialized();
            connect(rebind, &QPushButton::clicked, this, [this, serialized] {
                HotkeyRow& r = hotkeyRow(AppHotkey::overview);
                // A refusal puts a message in the row, and the refresh then shows it in place of
                // the advisory and its button. On success the message is empty, and the advisory
                // stays only as long as the clash cache holds a value.
                r.state.message = setHotkey(AppHotkey::overview, serialized);
                refreshHotkeyRow(r);
            });
            line->addWidget(rebind, 0, Qt::AlignTop);
        }
        row.notes->addWidget(advisory);
        row.noteWidgets.push_back(advisory);
    }
}

QString ShortcutsPane::hotkeyNote(AppHotkey which) const { return hotkeyRow(which).note; }

// Finds the advisory by object name, because noteWidgets may hold a red message instead. Returns
// null in that case and when no note is shown.
QWidget* ShortcutsPane::overviewAdvisory() const {
    const HotkeyRow& row = hotkeyRow(AppHotkey::overview);
    for (QWidget* w : row.noteWidgets)
        if (w->objectName() == QLatin1String("shortcuts.overview.advisory")) return w;
    return nullptr;
}

void ShortcutsPane::hotkeyOutcome(AppHotkey which, const core::catalog::ChordRecording& outcome) {
    HotkeyRow& row = hotkeyRow(which);
    // The next state is computed from the outcome and the old state, with setHotkey passed in to
    // store a chord. If the store announces the change during this call, the row is drawn with its
    // old state first, so the refresh below is needed to show the new one.
    row.state = core::shortcut_editor::applyHotkeyOutcome(
        outcome, row.state, [this, which](const std::string& text) { return setHotkey(which, text); }, localize);
    refreshHotkeyRow(hotkeyRow(which));
}

// Goes through the line edit, so that typing and this call share one path: textChanged stores the
// text and rebuilds. Setting the text it already has emits no signal and changes nothing.
void ShortcutsPane::setFilter(const QString& text) { filter_->setText(text); }

std::vector<ShortcutEditorRow*> ShortcutsPane::rows() const {
    return rowList_;
}

// Returns null for an unknown action and also for one the filter hides now. Don't keep the
// pointer, since a rebuild may delete the row.
ShortcutEditorRow* ShortcutsPane::row(const std::string& action) const {
    const auto found = rowsByAction_.find(action);
    return found == rowsByAction_.end() ? nullptr : found->second;
}

// The hot-key rows can be refreshed at once because their fields are kept and just reconfigured.
// The groups wait, because a rebuild may replace the rows. Other store fields don't affect this
// pane and are ignored.
void ShortcutsPane::storeChanged(StoreField field) {
    if (field == StoreField::settings || field == StoreField::everything) {
        scheduleRebuild();
        for (HotkeyRow& row : hotkeyRows_) refreshHotkeyRow(row);
    } else if (field == StoreField::overviewClashCache) {
        refreshHotkeyRow(hotkeyRow(AppHotkey::overview));
    }
}

void ShortcutsPane::scheduleRebuild() {
    // After the event that changed the settings: a row's chord field may be
    // handling that very key press.
    if (rebuildPending_) return;
    // Several changes before the event loop runs again lead to one rebuild: the first queues it
    // and the later ones return above. The rebuild reads the store when it runs, so it sees the
    // last of them.
    rebuildPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the rebuild, so that a change arriving during it can queue another.
            rebuildPending_ = false;
            rebuildGroups();
        },
        Qt::QueuedConnection);
}

// Works out which actions each group should list, and replaces the widgets only if that differs
// from what is shown. Otherwise the existing rows are refreshed in place, which keeps a chord
// field alive while its binding changes.
void ShortcutsPane::rebuildGroups() {
    const auto& shortcuts = store_.settings().configuration.shortcuts;
    const std::string filter = filterText_.toStdString();
    std::vector<std::pair<int, std::vector<std::string>>> wanted;
    for (std::size_t g = 0; g < core::coding::EnumWords<ShortcutGroup>::words.size(); ++g) {
        std::vector<std::string> actions;
        for (const auto& binding : ShortcutRows::rows(ShortcutGroup(g), shortcuts, filter, localize))
            actions.push_back(binding.action);
        // A group without a match is left out, so no section appears with a title and nothing
        // under it.
        if (!actions.empty()) wanted.emplace_back(int(g), std::move(actions));
    }
    const bool showEmpty = ShortcutRows::nothingMatches(shortcuts, filter, localize);
    // The empty state quotes the filter, so its text has to match too. Going from “zzz” to “zzzz”
    // with no match leaves the groups equally empty, but the stored property still says “zzz”, and
    // the widgets are built again with the new text.
    const bool sameShape = wanted == builtGroups_ && showEmpty == (emptyState_ != nullptr) &&
                           (!emptyState_ || emptyState_->property("filter").toString() == filterText_);
    if (sameShape) {
        refreshRows();
        return;
    }
    builtGroups_ = wanted;
    // Rows are let go after this turn: one of them may be handling an event now.
    for (controls::FormSection* section : groupSections_) {
        // Hidden right away because deleteLater leaves the section in place until the event loop
        // runs, and it would otherwise stay visible beside its replacement.
        section->hide();
        section->deleteLater();
    }
    groupSections_.clear();
    rowsByAction_.clear();
    rowList_.clear();
    // Its button clears the filter, which comes back here through textChanged while the button's
    // click is still being handled. That is why the empty state, too, is not deleted directly.
    if (emptyState_) {
        emptyState_->hide();
        emptyState_->deleteLater();
        emptyState_ = nullptr;
    }
    for (const auto& [group, actions] : wanted) {
        const std::string groupName(core::coding::EnumWords<ShortcutGroup>::words[std::size_t(group)]);
        auto* section = new controls::FormSection(localized(groupName), groupsArea_);
        section->setObjectName(QString::fromStdString("shortcuts.group." + groupName));
        for (const std::string& action : actions) {
            ShortcutEditorRow::Host host;
            host.recording = [this] { return recording_; };
            host.setRecording = [this](std::optional<RecordingTarget> target) { setRecording(std::move(target)); };
            // The action is captured by value to tie a failed save to its row. The bindings
            // received are the full list for all actions, not just those of this one.
            host.onCommit = [this, action](std::vector<core::settings::ShortcutBinding> bindings) {
                commit(action, std::move(bindings));
            };
            auto* row = new ShortcutEditorRow(store_, action, std::move(host), services_);
            section->addRow(row);
            rowsByAction_[action] = row;
            // The map is sorted by action name and serves lookups, while the list keeps the order
            // on screen, which rows() returns.
            rowList_.push_back(row);
        }
        groups_->addWidget(section);
        groupSections_.push_back(section);
    }
    if (showEmpty) {
        const std::string detail = core::localization::formatText(
            L("No move is called “%@” or uses those keys. Try a word like left, stack or workspace."),
            core::text::composable(filter));
        emptyState_ = new controls::BrandEmptyState("keyboard", localized("No results"), QString::fromStdString(detail),
                                                    localized("Show All Shortcuts"), "shortcuts.clear-filter",
                                                    [this] { filter_->clear(); }, groupsArea_);
        emptyState_->setProperty("filter", filterText_);
        groups_->addWidget(emptyState_);
    }
    // New rows get their chords and any earlier failure from this call, since the recording and
    // the messages live in the pane and not in the rows replaced above.
    refreshRows();
}

void ShortcutsPane::refreshRows() {
    for (const auto& [action, row] : rowsByAction_) {
        const auto message = messages_.find(action);
        row->refresh(message == messages_.end() ? std::nullopt : std::optional<std::string>(message->second));
    }
}

void ShortcutsPane::setRecording(std::optional<RecordingTarget> target) {
    // Rows call this through their host. An unchanged target stops here, which spares a redraw of
    // all rows.
    if (target == recording_) return;
    // Must be set before the refresh, because the rows read it back through host.recording while
    // they draw.
    recording_ = std::move(target);
    refreshRows();
}

// Saves a row's new list of bindings. The rest of the configuration is copied from the store at
// this moment, so a change made elsewhere since the row was drawn is kept, except in the shortcuts
// themselves.
void ShortcutsPane::commit(const std::string& action, std::vector<core::settings::ShortcutBinding> bindings) {
    core::settings::AppConfiguration copy = store_.settings().configuration;
    copy.shortcuts = std::move(bindings);
    // The earlier failure is dropped before the outcome is known, and the refresh at the end
    // removes it from the row. A new refusal puts a message back under the same action.
    messages_.erase(action);
    std::weak_ptr<bool> alive = alive_;
    core::runtime::spawn(*store_.environment().executor,
                         saveThen(store_.shared_from_this(), std::move(copy),
                                  [this, alive, action](std::optional<std::string> refusal) {
                                      // The pane may be closed while the save runs, so the lock
                                      // comes before any member is touched. The message is stored
                                      // by action and not by row pointer, because the row may have
                                      // been rebuilt by then.
                                      if (!alive.lock() || !refusal) return;
                                      messages_[action] = std::move(*refusal);
                                      refreshRows();
                                  }));
    refreshRows();
}

// Replaces all bindings with those of the preset, without asking; the callers do that where it is
// needed. Failures of single rows no longer apply to the new list, so all of them are cleared.
void ShortcutsPane::apply(ShortcutPreset preset) {
    core::settings::AppConfiguration copy = store_.settings().configuration;
    copy.shortcuts = core::catalog::bindings(preset);
    messages_.clear();
    std::weak_ptr<core::store::AppStore> weakStore = store_.shared_from_this();
    core::runtime::spawn(*store_.environment().executor,
                         saveThen(store_.shared_from_this(), std::move(copy),
                                  [weakStore](std::optional<std::string> refusal) {
                                      // The refusal concerns the whole list and no single row, so
                                      // it goes to the store's own reporting. The callback doesn't
                                      // use the pane and works even if it was closed in the
                                      // meantime.
                                      auto store = weakStore.lock();
                                      if (!store || !refusal) return;
                                      store->reportRecoverable(*refusal);
                                  }));
    refreshRows();
}

void ShortcutsPane::choosePreset(ShortcutPreset preset) {
    // The user's own bindings are not thrown away without asking.
    if (!core::shortcut_editor::presetReplacesCustomBindings(store_.settings().configuration.shortcuts)) {
        apply(preset);
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Warning,
                                QString::fromStdString(core::localization::formatText(
                                    L("Replace your shortcuts with “%@”?"), L(core::catalog::title(preset)))),
                                localized("The shortcuts you changed yourself will be replaced."), QMessageBox::NoButton, this);
    box->setTextFormat(Qt::PlainText);
    QPushButton* replace = box->addButton(theme::actionText(L("Replace Shortcuts")), QMessageBox::DestructiveRole);
    box->addButton(QMessageBox::Cancel);
    // Cancel is the default button, so pressing Return does not replace the user's bindings.
    box->setDefaultButton(QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(replace, &QPushButton::clicked, this, [this, preset] { apply(preset); });
    // The box deletes itself when closed, and the QPointer then becomes null, so confirmation()
    // returns a box only while one exists. open() does not wait for an answer, so the replacement
    // happens in the click handler above.
    confirmation_ = box;
    box->open();
}

// Asks every time, unlike choosePreset, which asks only if custom bindings would be lost.
void ShortcutsPane::askToRestoreDefaults() {
    auto* box = new QMessageBox(QMessageBox::Warning, localized("Restore the default shortcuts?"), QString(),
                                QMessageBox::NoButton, this);
    box->setTextFormat(Qt::PlainText);
    QPushButton* restore = box->addButton(theme::actionText(L("Restore defaults")), QMessageBox::DestructiveRole);
    box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The defaults are the vimAndArrows preset, so restoring them takes the same path as picking
    // it from the menu. The three hot keys are not part of it and keep their chords.
    connect(restore, &QPushButton::clicked, this, [this] { apply(ShortcutPreset::vimAndArrows); });
    confirmation_ = box;
    box->open();
}

// The system's shortcuts can change while the pane is hidden, so the clash is checked again each
// time it is shown.
void ShortcutsPane::showEvent(QShowEvent* event) {
    controls::FormPage::showEvent(event);
    store_.refreshOverviewClash();
}

void ShortcutsPane::applicationBecameActive() {
    ++systemCheck_;
    store_.refreshOverviewClash();
    // Draws the advisory from the cache as it is now. If the store announces a new result later,
    // storeChanged refreshes this row again.
    refreshHotkeyRow(hotkeyRow(AppHotkey::overview));
}

}  // namespace korvix_ui::shortcuts
