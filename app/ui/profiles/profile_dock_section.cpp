/*
 * Shows the Dock saved in a profile and lets the user change it. setProfile() brings data in: it
 * sets the header, shows either the Dock's controls or a note that there is none, and fills the
 * switch, the app rows and the two pickers. Changes made with the switch, the pickers and the rows
 * go through edit(), which has the store change its own settings; the buttons call the store
 * directly with the profile's id. The app rows are built again only when the list of apps differs
 * from the one shown.
 */
#include "app/ui/profiles/profile_dock_section.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/profiles/profile_sections.h"
#include "app/core/store/app_store.h"
#include "app/ui/controls/bordered_button.h"
#include "app/ui/controls/empty_layout.h"
#include "app/ui/controls/form_section.h"
#include "app/ui/controls/localized.h"
#include "app/ui/controls/pop_up_button.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/controls/toggle.h"
#include "app/ui/profiles/profile_parts.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::profiles {

namespace {

namespace core = korvix_app;
using controls::localized;
using core::profiles::Choice;
using theme::Theme;

std::vector<controls::PopUpButton::Option> options(const std::vector<Choice>& choices) {
    std::vector<controls::PopUpButton::Option> list;
    // The tag is what the picker hands to its callback, so the functions that turn tags into
    // values must know the same tags as these choices.
    for (const Choice& c : choices) list.push_back({QString::fromStdString(c.title), c.tag});
    return list;
}

QWidget* pickerRow(const char* title, controls::PopUpButton* picker) {
    picker->setAccessibleName(localized(title));
    // 160 points, or what the widest option needs in a wider face than the Mac's.
    picker->setMinimumButtonWidth(160);
    auto* label = new controls::ThemedLabel(localized(title), theme::Typeface::rowTitle(), Theme::ink());
    // Made without a parent; the layout the caller adds it to gives it one.
    return new controls::LabeledRow(label, picker);
}

}  // namespace

std::set<core::ids::Uuid>& ProfileDockSection::startExpanded() {
    // Shared by all Dock sections and read once, in the constructor, so it decides only how a
    // section starts.
    static std::set<core::ids::Uuid> ids;
    return ids;
}

ProfileDockSection::ProfileDockSection(core::store::AppStore& store, const core::settings::LayoutProfile& profile,
                                       panes::SettingsServices services, QWidget* parent)
    : QWidget(parent), store_(store), services_(std::move(services)), profile_(profile) {
    setObjectName(QStringLiteral("profiles.dock.section"));
    header_ = new SectionHeader("dock.rectangle", localized("Dock"), this);
    header_->setObjectName(QStringLiteral("profiles.dock.header"));
    // Has to run before body_ is used as a parent below, as it is null until then.
    auto* body = disclosureGroup(*this, *header_, body_, startExpanded().contains(profile.id));

    noDock_ = new controls::ThemedLabel(localized("This profile does not change your Dock."), theme::Typeface::detail(),
                                        Theme::inkMuted(), body_);
    body->addWidget(noDock_);
    applies_ = new controls::SettingToggle(
        "Change the Dock with this profile",
        "The apps below take the place of the apps in your Dock. Folders and the Trash stay as they are.", std::nullopt,
        true, [this](bool on) { edit([on](core::dock::ProfileDock& dock) { dock.applies = on; }); }, body_);
    body->addWidget(applies_);
    list_ = new FramedBox(Theme::sunken(), body_);
    list_->setObjectName(QStringLiteral("profiles.dock.apps"));
    listRows_ = new QVBoxLayout(list_);
    listRows_->setContentsMargins(0, 4, 0, 4);
    listRows_->setSpacing(0);
    // Matches the top and bottom margins, 4 + 4 = 8, so a Dock without apps still shows a thin
    // box.
    list_->setMinimumHeight(8);
    body->addWidget(list_);

    options_ = new QWidget(body_);
    auto* optionRows = new QVBoxLayout(options_);
    optionRows->setContentsMargins(0, 0, 0, 0);
    optionRows->setSpacing(8);
    // Starts without options because its choices depend on the size saved in the profile;
    // setProfile() supplies them. The choices for hiding do not, so they are given once here.
    tileSize_ = new controls::PopUpButton({}, 0, [this](int tag) {
        edit([tag](core::dock::ProfileDock& dock) { dock.tileSize = core::profiles::tileSizeOf(tag); });
    });
    autoHide_ = new controls::PopUpButton(options(core::profiles::autoHideChoices()), 0, [this](int tag) {
        edit([tag](core::dock::ProfileDock& dock) { dock.autoHide = core::profiles::autoHideOf(tag); });
    });
    optionRows->addWidget(pickerRow("Dock icon size", tileSize_));
    optionRows->addWidget(pickerRow("Dock hiding", autoHide_));
    body->addWidget(options_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* useCurrent = new controls::BorderedButton(localized("Use My Current Dock"), body_);
    useCurrent->setObjectName(QStringLiteral("profiles.dock.use-current"));
    connect(useCurrent, &QPushButton::clicked, this, [this] { store_.useCurrentDock(profile_.id); });
    auto* add = new controls::BorderedButton(localized("Add application\u2026"), body_);
    add->setObjectName(QStringLiteral("profiles.dock.add"));
    connect(add, &QPushButton::clicked, this, [this] {
        const auto chosen = services_.applications(true);
        // An empty choice leaves the store alone.
        if (!chosen.empty()) store_.addDockApps(profile_.id, chosen);
    });
    auto* remove = new controls::BorderedButton(localized("Remove Dock from profile"), body_);
    remove->setObjectName(QStringLiteral("profiles.dock.remove"));
    connect(remove, &QPushButton::clicked, this, [this] { store_.removeDock(profile_.id); });
    useCurrent_ = useCurrent;
    add_ = add;
    remove_ = remove;
    buttons->addWidget(useCurrent);
    buttons->addWidget(add);
    buttons->addStretch(1);
    buttons->addWidget(remove);
    body->addLayout(buttons);

    // Runs once every widget it touches has been made.
    setProfile(profile);
}

bool ProfileDockSection::expanded() const { return header_->isChecked(); }

void ProfileDockSection::setExpanded(bool open) { header_->setChecked(open); }

void ProfileDockSection::edit(const std::function<void(core::dock::ProfileDock&)>& change) {
    // The change applies to the Dock in the store's settings, found by this id, and profile_ keeps
    // its old value until setProfile() is called. Both the id and the change are captured by
    // reference, so updateSettings() has to run the lambda before it returns.
    const core::ids::Uuid id = profile_.id;
    store_.updateSettings([&](core::settings::PersistedSettings& s) { core::profiles::editProfileDock(s, id, change); });
}

void ProfileDockSection::setProfile(const core::settings::LayoutProfile& profile) {
    profile_ = profile;
    const auto state = core::profiles::dockState(profile);
    header_->setState(QString::fromStdString(core::profiles::dockStateText(state)));
    const auto& dock = profile.dock;
    header_->setApps(dock ? core::profiles::headerApps(dock->apps) : std::vector<std::string>{},
                     state == core::profiles::SectionState::off);
    noDock_->setVisible(!dock);
    applies_->setVisible(dock.has_value());
    list_->setVisible(dock.has_value());
    options_->setVisible(dock.has_value());
    remove_->setVisible(dock.has_value());
    // The rows and shownApps_ stay as they are, hidden with the list. If a Dock with the same apps
    // comes back, rebuildRows() uses them again.
    if (!dock) return;
    applies_->setOn(dock->applies);
    rebuildRows(dock->apps);
    // The options come before the selection, so the tag being selected is already among them.
    tileSize_->setOptions(options(core::profiles::tileSizeChoices(dock->tileSize)));
    tileSize_->setSelection(core::profiles::tileSizeTag(dock->tileSize));
    autoHide_->setSelection(core::profiles::autoHideTag(dock->autoHide));
}

void ProfileDockSection::rebuildRows(const std::vector<std::string>& apps) {
    // rowsBuilt_ marks the first call, when an empty list would otherwise pass for one already
    // shown.
    if (rowsBuilt_ && apps == shownApps_) return;
    rowsBuilt_ = true;
    shownApps_ = apps;
    // rows_ points to the widgets in this layout, so both are emptied before new rows are made.
    controls::emptyLayout(listRows_);
    rows_.clear();
    for (const std::string& app : apps) {
        auto* row = new AppListRow(app, 22, [this, app] {
            // Removes every entry equal to this identifier, not just one, and changes nothing if
            // the app has already gone from the list.
            edit([app](core::dock::ProfileDock& dock) { std::erase(dock.apps, app); });
        });
        row->setFixedHeight(rowHeight);
        row->setContentsMargins(12, 0, 12, 0);
        // The row's own app is copied because the callback outlives this loop, while the dragged
        // one is needed only during the drop. A drop gives moveDockApp() both: the app being moved
        // and the app it was dropped on.
        row->acceptDrops([this, app](const std::string& dragged) {
            edit([&](core::dock::ProfileDock& dock) { core::profiles::moveDockApp(dock.apps, dragged, app); });
        });
        listRows_->addWidget(row);
        rows_.push_back(row);
    }
}

}  // namespace korvix_ui::profiles
