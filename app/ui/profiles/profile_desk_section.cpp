/*
 * Shows a profile's saved desk in its editor and lets the user change it. Data comes in through
 * setProfile(), which updates the header, the switch, the box of slot rows and the two app lists.
 * The box is built again only when the desk's shape differs from the one shown; otherwise the
 * existing rows just receive their titles, so a field keeps its cursor while the user types.
 * Changes go out straight to the store, addressed by profile id and, for titles, by the indexes of
 * display, column and slot. A title suggestion arrives asynchronously and is dropped if its row
 * has been destroyed.
 */
#include "app/ui/profiles/profile_desk_section.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/controls/percent.h"
#include "app/core/localization/localizer.h"
#include "app/core/localization/safe_format.h"
#include "app/core/profiles/profile_sections.h"
#include "app/core/runtime/task.h"
#include "app/core/store/app_store.h"
#include "app/ui/controls/accent_link.h"
#include "app/ui/controls/bordered_button.h"
#include "app/ui/controls/empty_layout.h"
#include "app/ui/controls/localized.h"
#include "app/ui/controls/symbol_view.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/controls/toggle.h"
#include "app/ui/design/app_icons.h"
#include "app/ui/glyphs/glyph_kind.h"
#include "app/ui/profiles/profile_parts.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::profiles {

namespace {

namespace core = korvix_app;
using controls::localized;
using core::desks::DeskLayout;
using core::localization::L;
using theme::Theme;

// Asks the store for the title the slot would match now and hands it over,
// unless the row has gone meanwhile.
core::runtime::Task<void> suggestTitle(std::shared_ptr<core::store::AppStore> store, core::ids::Uuid profileID,
                                       std::int64_t display, std::int64_t column, std::int64_t slot,
                                       std::weak_ptr<bool> alive,
                                       std::function<void(std::optional<std::string>)> arrived) {
    // The shared pointer keeps the store alive across the wait, but the row is not kept alive. The
    // callback holds a bare pointer to the row, so it may run only after lock() shows that the row
    // still owns its flag.
    auto title = co_await store->currentDeskSlotTitle(profileID, display, column, slot);
    if (alive.lock()) arrived(std::move(title));
}

// The desk's layout without the slots' titles: typing a title does not make the box again.
core::desks::WorkDesk shapeOf(core::desks::WorkDesk desk) {
    // Works on its own copy, so the caller's desk keeps its titles. Two desks that differ only in
    // a slot title, say "Inbox" and "Drafts", come out with the same shape, and rebuildBox() then
    // keeps the rows.
    for (auto& display : desk.displays)
        for (auto& column : display.columns)
            for (auto& slot : column.slots) slot.title.reset();
    // The app lists and the switch have views of their own outside the box, which setProfile()
    // updates. Giving these fields fixed values keeps a change in them from building the box
    // again.
    desk.launch.clear();
    desk.quit.clear();
    desk.applies = true;
    desk.confirmed = false;
    return desk;
}

std::string glyphOf(DeskLayout layout) {
    switch (layout) {
        case DeskLayout::single: return std::string(glyphs::symbol(glyphs::GlyphKind::floatWindow));
        case DeskLayout::stack: return std::string(glyphs::symbol(glyphs::GlyphKind::stack));
        // Leaves the switch for the return below, which gives the function a value on every path.
        case DeskLayout::tabs: break;
    }
    return std::string(glyphs::symbol(glyphs::GlyphKind::tabs));
}

}  // namespace

// --- Slot row -------------------------------------------------------------------

DeskSlotRow::DeskSlotRow(core::store::AppStore& store, core::ids::Uuid profileID, std::size_t display,
                         std::size_t column, std::size_t slot, const core::desks::DeskSlot& value, QWidget* parent)
    : QWidget(parent),
      store_(store),
      profileID_(profileID),
      display_(display),
      column_(column),
      slot_(slot),
      model_(core::profiles::DeskSlotTitleField::showing(value.title)) {
    // The indexes count from zero: the third slot of the second column on the first display is
    // "profiles.desk.slot.0.1.2".
    setObjectName(QString::fromStdString("profiles.desk.slot." + std::to_string(display) + "." +
                                         std::to_string(column) + "." + std::to_string(slot)));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(new design::AppIconView(value.bundleID, "macwindow", 18, this), 0, Qt::AlignVCenter);
    auto* name = new controls::ThemedLabel(QString::fromStdString(value.appName), theme::Typeface::body(), Theme::ink(),
                                           this);
    line->addWidget(name, 1, Qt::AlignVCenter);
    line->addSpacing(12);
    matching_ = new controls::Toggle(this);
    matching_->setAccessibleName(localized("Match by title"));
    matching_->setObjectName(QStringLiteral("profiles.desk.match"));
    // Listens to clicked, which setChecked() does not emit. With toggled, the setChecked() in
    // refresh() would call setMatching() again and write to the store without any action by the
    // user.
    connect(matching_, &QAbstractButton::clicked, this, [this](bool on) { setMatching(on); });
    line->addWidget(matching_, 0, Qt::AlignVCenter);
    line->addWidget(new controls::ThemedLabel(localized("Match by title"), theme::Typeface::detail(), Theme::inkMuted(),
                                              this),
                    0, Qt::AlignVCenter);
    stack->addLayout(line);
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("profiles.desk.title"));
    field_->setPlaceholderText(localized("Title contains"));
    field_->setAccessibleName(localized("Title contains"));
    // textEdited fires for the user's typing but not for setText(), so a title filled in by
    // refresh() is not saved back from here.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
        model_.edit(text.toStdString());
        // The model takes the text first and the store receives the model's version, so what is
        // saved is what refresh() later compares the field with.
        store_.setDeskSlotTitle(profileID_, display_, column_, slot_, model_.text());
    });
    auto* fieldLine = new QHBoxLayout;
    // The icon's 18 plus the line's spacing of 8 make 26, which lines the field up with the app's
    // name.
    fieldLine->setContentsMargins(26, 0, 0, 0);
    fieldLine->addWidget(field_);
    stack->addLayout(fieldLine);
    refresh();
}

DeskSlotRow::~DeskSlotRow() { *alive_ = false; }

// Carries the model's state to both widgets. Change the model first and then call this; nothing is
// read back from the widgets except the text to compare.
void DeskSlotRow::refresh() {
    matching_->setChecked(model_.matching());
    field_->setVisible(model_.matching());
    // setText() moves the cursor to the end and drops the undo history, so it is called only when
    // the text really differs.
    if (field_->text().toStdString() != model_.text()) field_->setText(QString::fromStdString(model_.text()));
}

void DeskSlotRow::follow(const std::optional<std::string>& savedTitle) {
    // The model takes in the saved title and says whether the widgets need it; on false they are
    // left untouched, cursor included.
    if (model_.savedTitleIs(savedTitle)) refresh();
}

void DeskSlotRow::setMatching(bool on) {
    // The model changes first, since refresh() shows what it holds. Turning matching off clears
    // the stored title at once. Turning it on stores nothing yet: a title reaches the store only
    // when a suggestion is taken or the user types one.
    const auto ticket = model_.setMatching(on);
    refresh();
    if (!on) {
        // Matching by app alone again.
        store_.setDeskSlotTitle(profileID_, display_, column_, slot_, std::nullopt);
        return;
    }
    // Without a ticket there is no suggestion to ask for; the field is already visible, with
    // whatever text the model holds.
    if (!ticket) return;
    // Copied into the callback so that each answer comes back with its own ticket. If the switch
    // goes on, off and on again, the first answer still carries the first ticket, and the model
    // can tell the two apart.
    const auto asked = *ticket;
    // shared_from_this() needs a store already owned by a shared pointer and throws otherwise.
    core::runtime::spawn(*store_.environment().executor,
                         suggestTitle(store_.shared_from_this(), profileID_, std::int64_t(display_),
                                      std::int64_t(column_), std::int64_t(slot_), alive_,
                                      [this, asked](std::optional<std::string> title) {
                                          // A late or stale answer never brings back a cleared title.
                                          const auto filled = model_.suggestionArrived(asked, title);
                                          // Empty means the model did not take the answer, so
                                          // neither the field nor the store changes.
                                          if (!filled) return;
                                          refresh();
                                          store_.setDeskSlotTitle(profileID_, display_, column_, slot_, *filled);
                                      }));
}

// --- App lists ------------------------------------------------------------------

DeskAppListView::DeskAppListView(core::store::AppStore& store, core::profiles::DeskAppList list, const QString& title,
                                 panes::SettingsServices services, QWidget* parent)
    : QWidget(parent), store_(store), list_(list), services_(std::move(services)) {
    // The same word names the view and its link, such as "profiles.desk.launch" and
    // "profiles.desk.launch.add". Any list other than launch is named quit.
    const std::string name = list == core::profiles::DeskAppList::launch ? "launch" : "quit";
    setObjectName(QString::fromStdString("profiles.desk." + name));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* header = new QHBoxLayout;
    header->addWidget(new controls::ThemedLabel(title, theme::Typeface::rowTitle(), Theme::ink(), this), 1);
    add_ = new controls::AccentLink(localized("Add application\u2026"), "profiles.desk." + name + ".add", [this] {
        // The profile id is read at the click, so setApps() must have run first. The section calls
        // it whenever there is a desk and keeps the lists hidden while there is none.
        const auto chosen = services_.applications(true);
        if (!chosen.empty()) store_.addDeskApps(profileID_, list_, chosen);
    }, this);
    header->addWidget(add_);
    column->addLayout(header);
    none_ = new controls::ThemedLabel(localized("None"), theme::Typeface::detail(), Theme::inkMuted(), this);
    column->addWidget(none_);
    rowsLayout_ = new QVBoxLayout;
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(4);
    column->addLayout(rowsLayout_);
}

void DeskAppListView::setApps(const core::ids::Uuid& profileID, const std::vector<std::string>& apps) {
    // Stored before the early return below: another profile may have the same apps, and the kept
    // rows and the add link read this id when clicked.
    profileID_ = profileID;
    none_->setVisible(apps.empty());
    // shown_ starts without a value, which equals no list, not even an empty one, so the first
    // call always goes on.
    if (shown_ == apps) return;
    shown_ = apps;
    // rows_ holds bare pointers to the widgets in this layout, so the two are emptied together.
    controls::emptyLayout(rowsLayout_);
    rows_.clear();
    for (const std::string& app : apps) {
        // The identifier is copied into the callback because the vector belongs to the caller and
        // may be gone by the time of the click.
        auto* row = new AppListRow(app, 20, [this, app] { store_.removeDeskApp(profileID_, list_, app); }, this);
        rowsLayout_->addWidget(row);
        rows_.push_back(row);
    }
}

// --- Section --------------------------------------------------------------------

std::set<core::ids::Uuid>& ProfileDeskSection::startExpanded() {
    // One set shared by all sections. The constructor reads it once, so a later change affects
    // only sections built afterwards.
    static std::set<core::ids::Uuid> ids;
    return ids;
}

ProfileDeskSection::ProfileDeskSection(core::store::AppStore& store, const core::settings::LayoutProfile& profile,
                                       panes::SettingsServices services, QWidget* parent)
    : QWidget(parent), store_(store), profile_(profile) {
    setObjectName(QStringLiteral("profiles.desk.section"));
    header_ = new SectionHeader("rectangle.3.group", localized("Windows and apps"), this);
    header_->setObjectName(QStringLiteral("profiles.desk.header"));
    // body_ is still null here and serves as a parent right below, so this call has to come before
    // the parts are made.
    auto* body = disclosureGroup(*this, *header_, body_, startExpanded().contains(profile.id));

    // Holds all that makes sense only with a desk, so setProfile() can show or hide it in one
    // step. The two buttons stay outside it, which keeps the capture button in view without a
    // desk.
    deskParts_ = new QWidget(body_);
    auto* parts = new QVBoxLayout(deskParts_);
    parts->setContentsMargins(0, 0, 0, 0);
    parts->setSpacing(12);
    applies_ = new controls::SettingToggle("Arrange windows and apps with this profile", "", std::nullopt, true,
                                           [this](bool on) {
                                               const core::ids::Uuid id = profile_.id;
                                               // The change is made in the store's settings, found
                                               // by id, and not in profile_, which is only this
                                               // section's copy. The lambda captures by reference,
                                               // so it relies on being run before updateSettings()
                                               // returns.
                                               store_.updateSettings([&](core::settings::PersistedSettings& s) {
                                                   core::profiles::setDeskApplies(s, id, on);
                                               });
                                           },
                                           deskParts_);
    parts->addWidget(applies_);
    box_ = new FramedBox(Theme::raised(), deskParts_);
    box_->setObjectName(QStringLiteral("profiles.desk.box"));
    boxRows_ = new QVBoxLayout(box_);
    boxRows_->setContentsMargins(0, 0, 0, 0);
    boxRows_->setSpacing(0);
    parts->addWidget(box_);
    auto* note = new controls::ThemedLabel(localized("Titles are saved only if you turn on Match by title."),
                                           theme::Typeface::footnote(), Theme::inkMuted(), deskParts_);
    note->setWordWrap(true);
    parts->addWidget(note);
    launch_ = new DeskAppListView(store_, core::profiles::DeskAppList::launch, localized("Open if not running"), services,
                                  deskParts_);
    quit_ = new DeskAppListView(store_, core::profiles::DeskAppList::quit, localized("Quit when applying"), services,
                                deskParts_);
    parts->addWidget(launch_);
    parts->addWidget(quit_);
    body->addWidget(deskParts_);

    auto* buttons = new QHBoxLayout;
    auto* capture = new controls::BorderedButton(localized("Capture This Desk"), body_);
    capture->setObjectName(QStringLiteral("profiles.desk.capture"));
    // Reads the id at the click, so the button acts on the profile last given to setProfile().
    connect(capture, &QPushButton::clicked, this, [this] { store_.beginDeskCapture(profile_.id); });
    auto* remove = new controls::BorderedButton(localized("Remove desk from profile"), body_);
    remove->setObjectName(QStringLiteral("profiles.desk.remove"));
    connect(remove, &QPushButton::clicked, this, [this] { store_.removeDesk(profile_.id); });
    capture_ = capture;
    remove_ = remove;
    buttons->addWidget(capture);
    buttons->addStretch(1);
    buttons->addWidget(remove);
    body->addLayout(buttons);

    // Comes last because it uses the header, the switch, the box, both lists and the remove
    // button, which must all exist by then.
    setProfile(profile);
}

// The header's checked state is where this class keeps whether the group is open; there is no
// second flag to keep in step.
bool ProfileDeskSection::expanded() const { return header_->isChecked(); }

void ProfileDeskSection::setExpanded(bool open) { header_->setChecked(open); }

QStringList ProfileDeskSection::displayHeaders() const { return displayHeaders_; }

QStringList ProfileDeskSection::ratios() const { return ratios_; }

void ProfileDeskSection::setProfile(const core::settings::LayoutProfile& profile) {
    profile_ = profile;
    const auto state = core::profiles::deskState(profile);
    header_->setState(QString::fromStdString(core::profiles::deskStateText(state)));
    const auto& desk = profile.desk;
    // Without a desk the header gets an empty list, which clears the apps of the desk shown
    // before.
    header_->setApps(desk ? core::profiles::headerApps(desk->appIdentifiers()) : std::vector<std::string>{},
                     state == core::profiles::SectionState::off);
    deskParts_->setVisible(desk.has_value());
    remove_->setVisible(desk.has_value());
    if (!desk) {
        // Forgets the shape, so the next desk gets new rows even if it looks the same. Until then
        // the old rows stay in slots_, hidden along with deskParts_.
        shownDesk_.reset();
        return;
    }
    applies_->setOn(desk->applies);
    rebuildBox(*desk);
    launch_->setApps(profile.id, desk->launch);
    quit_->setApps(profile.id, desk->quit);
}

void ProfileDeskSection::rebuildBox(const core::desks::WorkDesk& desk) {
    const core::desks::WorkDesk shape = shapeOf(desk);
    // shownDesk_ has no value before the first build or after a desk was removed, and then it
    // equals no shape.
    if (shownDesk_ == shape) {
        // The same slots: each row shows its title again if it changed
        // elsewhere (the desk captured again), not while it is typed.
        std::size_t row = 0;
        // Walks display, column and slot in the order used for building, so a running count finds
        // the right row: with columns of two and one slots, rows 0 and 1 belong to the first and
        // row 2 to the second.
        for (const auto& display : desk.displays)
            for (const auto& column : display.columns)
                for (const auto& slot : column.slots)
                    if (row < slots_.size()) slots_[row++]->follow(slot.title);
        return;
    }
    shownDesk_ = shape;
    // The widgets go together with the pointers to them and the lists of shown texts; the loop
    // below fills them all again.
    controls::emptyLayout(boxRows_);
    slots_.clear();
    ratios_.clear();
    displayHeaders_.clear();
    // A single display needs no heading, and displayHeaders() is then empty. With two, indexes 0
    // and 1 become 1 and 2 in the titles.
    const bool named = desk.displays.size() >= 2;
    for (std::size_t d = 0; d < desk.displays.size(); ++d) {
        if (named) {
            const QString title = QString::fromStdString(
                core::localization::formatCount(L("Display %d"), std::int64_t(d) + 1));
            auto* header = new controls::ThemedLabel(title, {theme::TextStyle::callout, QFont::Medium}, Theme::inkMuted(),
                                                     box_);
            header->setContentsMargins(12, d == 0 ? 8 : 12, 12, 4);
            boxRows_->addWidget(header);
            displayHeaders_ << title;
        }
        const auto& columns = desk.displays[d].columns;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const auto& value = columns[c];
            auto* row = new QWidget(box_);
            row->setObjectName(QString::fromStdString("profiles.desk.column." + std::to_string(d) + "." +
                                                      std::to_string(c)));
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(12, 8, 12, 8);
            line->setSpacing(12);
            auto* glyph = new controls::SymbolView(glyphOf(value.layout), Theme::inkMuted(), 16, QSize(22, 22), row);
            // The layout is shown only as a picture, so stack and tabs get a spoken name; a single
            // window gets none.
            if (value.layout == DeskLayout::stack) glyph->setAccessibleName(localized("Stack"));
            if (value.layout == DeskLayout::tabs) glyph->setAccessibleName(localized("Tabs"));
            line->addWidget(glyph, 0, Qt::AlignTop);
            auto* slotColumn = new QVBoxLayout;
            slotColumn->setSpacing(4);
            for (std::size_t s = 0; s < value.slots.size(); ++s) {
                // The three indexes are the address the row uses in its store calls. They fit only
                // while the desk keeps this shape, which is why a changed shape makes new rows.
                auto* slot = new DeskSlotRow(store_, profile_.id, d, c, s, desk.displays[d].columns[c].slots[s], row);
                slotColumn->addWidget(slot);
                slots_.push_back(slot);
            }
            line->addLayout(slotColumn, 1);
            QString ratio;
            if (value.sizeRatio) {
                ratio = QString::fromStdString(core::controls::Percent::text(*value.sizeRatio));
                auto* percent = new controls::ThemedLabel(ratio, {theme::TextStyle::callout, QFont::Normal, true},
                                                          Theme::inkMuted(), row);
                line->addWidget(percent, 0, Qt::AlignTop);
            }
            // Added for each column, even without a ratio, so positions match the columns across
            // all displays: if only the second of three has one, the list is "", "67%", "".
            ratios_ << ratio;
            boxRows_->addWidget(row);
            boxRows_->addWidget(new Hairline(box_));
        }
    }
}

}  // namespace korvix_ui::profiles
