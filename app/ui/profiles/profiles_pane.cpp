/*
 * Lays out the settings page for profiles and turns what is done there into calls on the store.
 * The handlers never touch the rows' contents: they change the stored settings, the store's signal
 * reaches storeChanged, and refreshLibrary rebuilds the list from what is stored. Profiles are
 * passed around by id and looked up again at the moment of use, because a pointer into the
 * settings may not outlive the next change. The pane keeps the selection itself, so that it can be
 * put back after a rebuild, and it holds the editor and the delete question in guarded pointers
 * that clear themselves when those close.
 */
#include "app/ui/profiles/profiles_pane.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/controls/list_move.h"
#include "app/core/localization/localizer.h"
#include "app/core/localization/safe_format.h"
#include "app/core/store/app_store.h"
#include "app/ui/controls/bordered_button.h"
#include "app/ui/controls/brand_empty_state.h"
#include "app/ui/controls/editable_list.h"
#include "app/ui/controls/localized.h"
#include "app/ui/controls/setting_anchor.h"
#include "app/ui/controls/setting_row.h"
#include "app/ui/controls/symbol_view.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/design/continuous_shape.h"
#include "app/ui/layout_picker/layout_glyph.h"
#include "app/ui/panes/restore_dock_row.h"
#include "app/ui/profiles/profile_editor_sheet.h"
#include "app/ui/profiles/profile_row.h"
#include "app/ui/sheets/message_box_text.h"
#include "app/ui/theme/action_text.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::profiles {

namespace {

namespace core = korvix_app;
using controls::localized;
using core::localization::L;
using core::settings::LayoutMode;
using core::store::StoreField;
using theme::Appearance;
using theme::Theme;

// Three layout cards about a common centre, the chosen one in front.
class ProfilesDrawing final : public QWidget {
public:
    // The card offsets in paintEvent are chosen for this fixed size, whose centre is (46, 38).
    explicit ProfilesDrawing(QWidget* parent) : QWidget(parent) { setFixedSize(92, 76); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        struct Card {
            LayoutMode mode;
            bool chosen;
            double scale;
            double rotation;
            QPointF offset;
        };
        // The order of this list is the depth: each card paints over those before it, so the
        // chosen one has to stay last.
        for (const Card& card : {Card{LayoutMode::grid, false, 0.86, -12, {-22, -8}},
                                 Card{LayoutMode::columns, false, 0.86, 12, {22, -8}},
                                 Card{LayoutMode::strip, true, 1, 0, {0, 10}}}) {
            painter.save();
            // Move, then turn, then scale: paintCard draws around the origin, so each card turns
            // about its own centre. The chosen card's centre lands at (46, 48).
            painter.translate(QPointF(width() / 2.0, height() / 2.0) + card.offset);
            painter.rotate(card.rotation);
            painter.scale(card.scale, card.scale);
            paintCard(painter, card.mode, card.chosen);
            painter.restore();
        }
    }

private:
    // Paints one card centred on the origin, which the transforms set up in paintEvent depend on.
    // Colours are resolved at each paint, so a repaint picks up the appearance current at that
    // time.
    static void paintCard(QPainter& painter, LayoutMode mode, bool chosen) {
        const Appearance appearance = Appearance::current();
        const QRectF frame(-27, -22, 54, 44);
        const QPainterPath shape = design::continuousRoundedRect(frame, 8);
        design::paintSoftShadow(painter, shape, 3, QPointF(0, 1), QColor::fromRgbF(0, 0, 0, 0.08f));
        painter.fillPath(shape, Theme::raised().resolve(appearance));
        const double border = chosen ? 2 : 1;
        // A pen straddles its path, so the path is drawn in by half the border: 1 for the chosen
        // card's border of 2, 0.5 for the others. The outer edge of the line then falls on the
        // frame for both widths.
        painter.strokePath(design::continuousRoundedRect(frame.adjusted(border / 2, border / 2, -border / 2, -border / 2), 8),
                           QPen((chosen ? Theme::brand() : Theme::lineStrong()).resolve(appearance), border));
        layout_picker::LayoutGlyph::paint(painter, mode, QRectF(-15, -10, 30, 20),
                                          (chosen ? Theme::brand() : Theme::sage()).resolve(appearance));
    }
};

// One symbol with its text. The symbol is held at the top so that it stays beside the first line
// when the text wraps, and the text takes the remaining width.
QWidget* explainerLine(const std::string& symbol, const QString& text, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(new controls::SymbolView(symbol, Theme::inkMuted(), 14, QSize(18, 18), row), 0, Qt::AlignTop);
    auto* label = new controls::ThemedLabel(text, theme::Typeface::callout(), Theme::inkMuted(), row);
    label->setWordWrap(true);
    line->addWidget(label, 1);
    return row;
}

}  // namespace

ProfilesExplainer::ProfilesExplainer(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("profiles.about"));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(16);
    auto* drawing = new ProfilesDrawing(this);
    auto* drawingColumn = new QVBoxLayout;
    drawingColumn->setContentsMargins(0, 4, 0, 0);
    drawingColumn->addWidget(drawing);
    // Takes up the spare height, so the drawing stays at the top when the text beside it is
    // taller.
    drawingColumn->addStretch(1);
    line->addLayout(drawingColumn);
    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    const QString headline = localized("A profile is a setup you can switch to");
    auto* title = new controls::ThemedLabel(headline, {theme::TextStyle::headline, QFont::DemiBold}, Theme::ink(), this);
    title->setWordWrap(true);
    column->addWidget(title);
    // Gathers the same strings the labels show, headline first, for the accessible name set at the
    // end.
    QStringList all{headline};
    for (const auto& [symbol, text] : std::initializer_list<std::pair<const char*, const char*>>{
             {"square.stack.3d.up",
              "It saves your layout, shortcuts and app rules. It can also keep its own Dock, and a desk: the apps to "
              "open and where their windows go."},
             {"arrow.left.arrow.right", "Switch from the menu bar, with its hotkey, or automatically when your displays "
                                        "change."},
             {"arrow.uturn.backward", "Undo returns to your previous setup."},
             {"lock", "It never stores document paths or display identifiers, and window titles only if you turn on "
                      "Match by title for its desk."}}) {
        column->addWidget(explainerLine(symbol, localized(text), this));
        all << localized(text);
    }
    line->addLayout(column, 1);
    // The whole explanation becomes one name, its parts joined by spaces, so it can be read as one
    // passage.
    setAccessibleName(all.join(QLatin1Char(' ')));
}

// The callbacks below capture this and read list_ and the settings when they run, so they can be
// written before list_ exists.
ProfilesPane::ProfilesPane(core::store::AppStore& store, panes::SettingsServices services, QWidget* parent)
    : controls::FormPage(parent), store_(store), services_(std::move(services)) {
    setObjectName(QStringLiteral("settings.pane.profiles"));
    auto* about = new controls::FormSection();
    about->addRow(new ProfilesExplainer);
    addSection(about);

    library_ = new controls::FormSection(localized("Saved profiles"));
    library_->setObjectName(QStringLiteral("profiles.library.section"));
    controls::EditableList::Config config;
    config.addLabel = localized("Save Current Setup");
    config.removeLabel = localized("Delete");
    config.editLabel = localized("Edit\u2026");
    config.rowHeight = 76;
    config.onAdd = [this] { add(); };
    // The list knows its rows by the text of their ids. Looking the profile up turns that text
    // back into a Uuid, and an id that is no longer in the library does nothing.
    config.onEdit = [this](const std::string& id) {
        if (const auto* profile = core::profiles::findProfile(store_.settings().profiles, id)) edit(profile->id);
    };
    config.onDelete = [this](const std::string& id) {
        if (const auto* profile = core::profiles::findProfile(store_.settings().profiles, id))
            askToDelete(profile->id);
    };
    config.onMove = [this](const std::set<int>& sources, int destination) { moveProfiles(sources, destination); };
    config.extraMenu = [this](QMenu& menu, const std::string& id) {
        const auto* profile = core::profiles::findProfile(store_.settings().profiles, id);
        if (!profile) return;
        // The menu actions run later, when the profile pointer may no longer be valid, so they
        // capture a copy of the id.
        const core::ids::Uuid uuid = profile->id;
        menu.addAction(theme::actionText(L("Apply")), this, [this, uuid] { applyProfile(uuid); });
        menu.addAction(theme::actionText(L("Export\u2026")), this, [this, uuid] { exportProfile(uuid); });
        menu.addSeparator();
    };
    // The pane records the choice and hands it back to the list; without the record,
    // refreshLibrary could not restore it.
    config.onSelect = [this](const std::string& id) {
        selection_ = id;
        list_->setSelection(id);
    };
    list_ = new controls::EditableList(config);
    library_->addRow(controls::settingAnchor(list_, "profiles.library"));
    // Sits in the same section as the list; refreshLibrary shows one and hides the other. Its
    // button does the same as the list's add button.
    empty_ = new controls::BrandEmptyState(
        "square.stack.3d.up", localized("No profiles yet"),
        localized("A profile saves how your windows are laid out, with your shortcuts and app rules, so you can switch "
                  "between setups in one click."),
        localized("Save Current Setup"), "profiles.add-first", [this] { add(); });
    library_->addRow(empty_);
    addSection(library_);

    auto* importSection = new controls::FormSection();
    auto* importButton = new controls::BorderedButton(localized("Import\u2026"));
    importButton->setObjectName(QStringLiteral("profiles.import.button"));
    connect(importButton, &QPushButton::clicked, this, [this] { store_.importProfile(); });
    import_ = importButton;
    importSection->addRow(controls::settingAnchor(
        new controls::LabeledRow(
            new controls::SettingRow("Import a profile", "Open a profile someone shared with you, or one you exported on another Mac."),
            importButton),
        "profiles.import"));
    addSection(importSection);

    auto* dockSection = new controls::FormSection(localized("Dock"));
    restoreDock_ = new panes::RestoreDockRow(store_);
    dockSection->addRow(controls::settingAnchor(restoreDock_, "profiles.dock-restore"));
    dockSection->setFooter(localized("Applying a profile arranges the windows you have open. It opens or quits apps only "
                                     "when it has a desk, and only after you confirm once here. Undo returns to your "
                                     "previous setup."));
    addSection(dockSection);

    // Connected after the controls exist, since a change leads to refreshLibrary, which uses
    // library_, list_ and empty_.
    changed_ = store_.changed.connect([this](StoreField field) { storeChanged(field); });
    // The signal reports later changes, so the first filling is done by hand.
    refreshLibrary();
}

// The store outlives the pane, so its signal is cut first and no change can reach a pane being
// taken down. The editor is a child of the window and not of the pane, so it would stay open with
// the pane gone; its connections to the pane are cut before it is deleted.
ProfilesPane::~ProfilesPane() {
    changed_.disconnect();
    if (editor_) {
        editor_->disconnect(this);
        delete editor_.data();
    }
}

ProfileEditorSheet* ProfilesPane::editor() const { return editor_; }
QMessageBox* ProfilesPane::deleteConfirmation() const { return deleting_; }

// Goes from the id to the list's holder widget and searches its descendants. Gives null for an id
// without a row. The pointer is good until refreshLibrary next remakes the rows.
ProfileRow* ProfilesPane::row(const core::ids::Uuid& id) const {
    QWidget* holder = list_->rowOf(id.text());
    if (!holder) return nullptr;
    // The rows carry no meta-object of their own: found by what they are.
    for (QObject* child : holder->findChildren<QObject*>())
        if (auto* row = dynamic_cast<ProfileRow*>(child)) return row;
    return nullptr;
}

// Changes of other fields are passed over, since the library is drawn from the settings.
void ProfilesPane::storeChanged(StoreField field) {
    if (field == StoreField::settings || field == StoreField::everything) refreshLibrary();
}

// Brings the section in line with the settings. Visibility and footer are set on every call,
// before the early return, while the rows are replaced further down and only if needed.
void ProfilesPane::refreshLibrary() {
    const auto& profiles = store_.settings().profiles;
    const bool none = profiles.empty();
    list_->setVisible(!none);
    empty_->setVisible(none);
    library_->setFooter(profiles.size() >= 2 ? localized("Drag to change the order they have in the menu bar.") : QString());
    // The rows are made again only when what they show changed.
    std::vector<std::pair<std::string, core::profiles::ProfileRowModel>> wanted;
    // The model is made from the profile and the configuration in use, so a change of setup alone
    // can alter a row, for instance when its badge moves.
    for (const auto& profile : profiles)
        wanted.emplace_back(profile.id.text(),
                            core::profiles::ProfileRowModel::of(profile, store_.settings().configuration));
    // The comparison includes ids and order: going from A, B to B, A rebuilds, while a setting
    // that no row shows leaves the present widgets in place.
    if (wanted == shownRows_) return;
    shownRows_ = std::move(wanted);
    std::vector<controls::EditableList::Item> items;
    for (const auto& profile : profiles) {
        // Copied for the row's edit callback, which outlives this loop and its reference into the
        // settings.
        const core::ids::Uuid id = profile.id;
        items.push_back({id.text(), new ProfileRow(store_, profile, [this, id] { edit(id); })});
    }
    list_->setItems(std::move(items));
    // Comes after setItems, so that the selection applies to the new rows.
    list_->setSelection(selection_);
}

// The new profile is found by comparing ids before and after saving. Its name would not do, as
// names can repeat: with "Profile 3" and "Work" stored, the count of two yields "Profile 3" again.
// If saving adds nothing, the selection stays and no editor opens.
void ProfilesPane::add() {
    std::set<std::string> before;
    for (const auto& profile : store_.settings().profiles) before.insert(profile.id.text());
    store_.saveProfile(core::profiles::newProfileName(before.size()));
    for (const auto& profile : store_.settings().profiles) {
        if (before.contains(profile.id.text())) continue;
        selection_ = profile.id.text();
        list_->setSelection(selection_);
        edit(profile.id);
        return;
    }
}

// Keeps at most one editor: asking for the profile already open changes nothing, and asking for
// another closes the present sheet first.
void ProfilesPane::edit(const core::ids::Uuid& id) {
    if (editor_ && editor_->profileID() == id) return;
    if (editor_) editor_->reject();
    // Parented to the window, so the sheet belongs to the settings window as a whole; the
    // destructor has to remove it for that reason.
    auto* sheet = new ProfileEditorSheet(store_, id, services_, window());
    // Deleting on close is what sets editor_ back to null.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    editor_ = sheet;
    sheet->open();
}

// Opens a question and returns at once; the deletion happens in the button's handler. A second
// request is ignored while a question is open, whichever profile it names.
void ProfilesPane::askToDelete(const core::ids::Uuid& id) {
    const auto* profile = core::profiles::findProfile(store_.settings().profiles, id);
    if (!profile || deleting_) return;
    const QString title = QString::fromStdString(
        core::localization::formatText(L("Delete \u201c%@\u201d?"), profile->displayName()));
    auto* box = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("profiles.delete"));
    // The title contains a name someone typed, which must not be read as markup.
    box->setTextFormat(Qt::PlainText);
    sheets::setPlainInformativeText(*box, localized("Its Dock and desk go with it. Your current windows stay as they are."));
    QPushButton* remove = box->addButton(theme::actionText(L("Delete")), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(theme::actionText(L("Cancel")), QMessageBox::RejectRole);
    // Return keeps the profile: only a deliberate press deletes it.
    box->setDefaultButton(cancel);
    // Escape and closing the box count as Cancel too.
    box->setEscapeButton(cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The id is captured by value, because the click comes after this method has returned.
    connect(remove, &QPushButton::clicked, this, [this, id] {
        store_.updateSettings([&](core::settings::PersistedSettings& s) { core::profiles::removeProfile(s, id); });
        // Cleared only if it named the deleted profile; another selected profile stays selected.
        if (selection_ == id.text()) {
            selection_.reset();
            list_->setSelection(std::nullopt);
        }
    });
    deleting_ = box;
    box->open();
}

// The indices fit the stored order because refreshLibrary builds the rows in that order. With A,
// B, C stored, moving {2} to 0 gives C, A, B.
void ProfilesPane::moveProfiles(const std::set<int>& sources, int destination) {
    store_.updateSettings([&](core::settings::PersistedSettings& s) {
        core::controls::moveItems(s.profiles, sources, destination);
    });
}

void ProfilesPane::applyProfile(const core::ids::Uuid& id) {
    // Hands over a copy of the profile, so the argument does not point into settings that applying
    // may change.
    if (const auto* profile = core::profiles::findProfile(store_.settings().profiles, id))
        store_.applyProfile(core::settings::LayoutProfile(*profile), true);
}

void ProfilesPane::exportProfile(const core::ids::Uuid& id) {
    const auto* found = core::profiles::findProfile(store_.settings().profiles, id);
    if (!found) return;
    // Copied before the file panel opens, since the settings could change while it waits. Choosing
    // no file writes nothing.
    const core::settings::LayoutProfile profile = *found;
    const auto file = store_.environment().chooseSaveFile(
        {{"public.json"}, core::store::AppStore::proposedExportName(profile)});
    if (file) store_.exportProfile(profile, *file);
}

}  // namespace korvix_ui::profiles
