/*
 * Builds the controls for one profile inside its editor and keeps them in step with profile_, a
 * copy of that profile. The controls write to the store, and setProfile carries the stored result
 * back into the copy, the toggle, the Dock and desk parts and the hot key field. The recording
 * flag and its message live apart from the profile in state_, so a new copy of the profile leaves
 * a refusal on screen. refreshField rebuilds the chord field's whole configuration from both and
 * ends with the note below it.
 */
#include "app/ui/profiles/profile_section.h"

#include <QVBoxLayout>

#include "app/core/catalog/hotkey_plan.h"
#include "app/core/localization/localizer.h"
#include "app/core/store/app_store.h"
#include "app/ui/controls/empty_layout.h"
#include "app/ui/controls/form_section.h"
#include "app/ui/controls/icon_note.h"
#include "app/ui/controls/localized.h"
#include "app/ui/controls/setting_anchor.h"
#include "app/ui/controls/setting_row.h"
#include "app/ui/controls/toggle.h"
#include "app/ui/profiles/profile_desk_section.h"
#include "app/ui/profiles/profile_dock_section.h"
#include "app/ui/shortcuts/chord_field.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::profiles {

namespace {

namespace core = korvix_app;
using core::localization::L;
using theme::Theme;

// A plain function around L, handed to applyHotkeyOutcome as its translator.
std::string localize(std::string_view key) { return L(key); }

}  // namespace

// The services are moved into services_ here, so the body has to pass on services_ and not the
// emptied parameter.
ProfileSection::ProfileSection(core::store::AppStore& store, const core::settings::LayoutProfile& profile,
                               panes::SettingsServices services, QWidget* parent)
    : QWidget(parent), store_(store), services_(std::move(services)), profile_(profile) {
    setObjectName(QStringLiteral("profiles.section"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* section = new controls::FormSection(QString(), this);
    column->addWidget(section);

    auto* hotkey = new QWidget;
    auto* stack = new QVBoxLayout(hotkey);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    // Starts with an empty configuration; refreshField gives it the real one.
    field_ = new shortcuts::ChordField({}, services_);
    field_->setObjectName(QStringLiteral("profiles.hotkey.field"));
    field_->recordButton()->setObjectName(QStringLiteral("profiles.hotkey.record"));
    stack->addWidget(new controls::LabeledRow(
        new controls::SettingRow("Profile hotkey", "Apply this profile from anywhere."), field_));
    notes_ = new QVBoxLayout;
    notes_->setContentsMargins(0, 0, 0, 0);
    stack->addLayout(notes_);
    section->addRow(controls::settingAnchor(hotkey, "profiles.hotkey"));

    // Built as off; setProfile works out the real state. The callback reads profile_.id when it is
    // clicked, so it follows a later setProfile.
    auto_ = new controls::SettingToggle(
        "Switch automatically with displays", "Apply this profile whenever exactly this display setup is connected.",
        std::nullopt, false, [this](bool on) { store_.setProfileAutoApply(profile_.id, on); });
    section->addRow(controls::settingAnchor(auto_, "profiles.auto"));

    dock_ = new ProfileDockSection(store_, profile_, services_);
    section->addRow(controls::settingAnchor(dock_, "profiles.dock"));
    desk_ = new ProfileDeskSection(store_, profile_, services_);
    section->addRow(controls::settingAnchor(desk_, "profiles.desk"));
    // Has to come last: it uses auto_, dock_, desk_, field_ and notes_, which are null until
    // created above.
    setProfile(profile);
}

void ProfileSection::setProfile(const core::settings::LayoutProfile& profile) {
    // Stored first, because refreshField reads profile_ and not the argument.
    profile_ = profile;
    // On only while bound to exactly the displays connected now.
    auto_->setOn(profile.arrangement && *profile.arrangement == store_.currentArrangement());
    dock_->setProfile(profile);
    desk_->setProfile(profile);
    refreshField();
}

void ProfileSection::refreshField() {
    shortcuts::ChordField::Config config;
    config.chord = profile_.hotkey;
    config.title = L("Profile hotkey");
    config.isRecording = state_.recording;
    config.emptyTitle = L("Record");
    config.onStart = [this] {
        // Dropping the old refusal lets a registration failure show again while recording.
        state_.message.reset();
        state_.recording = true;
        refreshField();
    };
    config.onResult = [this](const core::catalog::ChordRecording& outcome) {
        // Copied, so the write keeps its target even if setProfile replaces profile_ meanwhile.
        const core::ids::Uuid id = profile_.id;
        state_ = core::shortcut_editor::applyHotkeyOutcome(
            outcome, state_, [this, id](const std::string& text) { return store_.setProfileHotkey(id, text); },
            localize);
        refreshField();
    };
    config.onClear = [this] {
        // A message shown stays as it was.
        (void)store_.setProfileHotkey(profile_.id, std::nullopt);
    };
    field_->setConfig(config);
    refreshHotkeyNote();
}

void ProfileSection::refreshHotkeyNote() {
    // Emptied before anything is added, so at most one note shows.
    controls::emptyLayout(notes_);
    note_.clear();
    // The field's own refusal first; else a registration that failed.
    if (state_.message) {
        note_ = QString::fromStdString(*state_.message);
        notes_->addWidget(new controls::IconNote("xmark.octagon.fill", Theme::red(), note_));
        return;
    }
    if (store_.hotkeyFailures().contains(core::catalog::HotkeyPlan::profileID(profile_.id))) {
        note_ = controls::localized("Another app is already using this shortcut.");
        notes_->addWidget(new controls::IconNote("exclamationmark.triangle.fill", Theme::caution(), note_));
    }
}

}  // namespace korvix_ui::profiles
