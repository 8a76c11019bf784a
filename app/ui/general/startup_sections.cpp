/*
 * Builds two settings cards, one for what happens at launch and one for the Dock icon, change
 * notices and language. Both follow the same path: a control's handler writes to the store, and
 * refresh() copies the store's values back into the controls. The constructors call refresh()
 * last, when the controls it touches exist. The login switch also refreshes right after a click,
 * because the outcome is decided outside the app.
 */
#include "app/ui/general/startup_sections.h"

#include <QVBoxLayout>

#include "app/core/localization/app_languages.h"
#include "app/core/store/app_store.h"
#include "app/ui/controls/accent_link.h"
#include "app/ui/controls/form_section.h"
#include "app/ui/controls/info_button.h"
#include "app/ui/controls/localized.h"
#include "app/ui/controls/pop_up_button.h"
#include "app/ui/controls/setting_anchor.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/controls/toggle.h"
#include "app/ui/menu_bar/activation_policy.h"
#include "app/ui/panes/pane_rows.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::general {

namespace {

namespace core = korvix_app;
using controls::localized;
using core::localization::AppLanguages;
using theme::Theme;

// The tags of the language menu: 0 is "System", then the languages in order.
int languageTag(const std::string& code) {
    // The tag is the position in the list plus one, which leaves 0 free: the third language gets
    // tag 3. A code that is not in the list falls through to 0 and so shows as "System".
    const auto all = AppLanguages::all();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].code == code) return int(i) + 1;
    return 0;
}

}  // namespace

StartupSection::StartupSection(core::store::AppStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* section = new controls::FormSection(localized("Startup"), this);
    column->addWidget(section);

    auto* label = new QWidget;
    auto* lines = new QVBoxLayout(label);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    lines->addWidget(new controls::ThemedLabel(localized("Launch at login"), theme::Typeface::rowTitle(), Theme::ink()));
    // Created unconditionally and shown or hidden by refresh(), so the row need not be rebuilt
    // when the approval state changes.
    approval_ = new controls::ThemedLabel(localized("Allow Korvix in System Settings, under Login Items."),
                                          theme::Typeface::detail(), Theme::inkMuted());
    approval_->setWordWrap(true);
    lines->addWidget(approval_);
    launch_ = panes::namedToggle("Launch at login");
    launch_->setObjectName(QStringLiteral("general.launch-login.switch"));
    // Uses clicked, which Qt emits for a user's press but not for setChecked(). The refresh()
    // below can therefore correct the switch without calling this handler again.
    connect(launch_, &QAbstractButton::clicked, this, [this](bool on) {
        store_.setLaunchAtLogin(on);
        // The system's answer, not the wish.
        refresh();
    });
    section->addRow(controls::settingAnchor(new controls::LabeledRow(label, launch_), "general.launch-login"));
    openLoginItems_ = new controls::AccentLink(localized("Open System Settings"), "general.open-login-items",
                                               [this] { store_.openLoginItems(); });
    section->addRow(openLoginItems_);

    manage_ = panes::namedToggle("Start managing windows at launch");
    connect(manage_, &QAbstractButton::clicked, this, [this](bool on) {
        // The value is captured by copy, so the edit does not depend on this handler's argument
        // still existing when it is applied.
        store_.updateSettings([on](core::settings::PersistedSettings& s) { s.manageAtLaunch = on; });
    });
    auto* info = panes::infoTitle("Start managing windows at launch",
                                  "When Korvix opens, at login or by hand, it starts arranging windows straight away. "
                                  "Turned off, it waits until you turn it on.",
                                  std::nullopt);
    section->addRow(controls::settingAnchor(new controls::LabeledRow(info, manage_), "general.manage-at-launch"));
    refresh();
}

void StartupSection::refresh() {
    // Read from the store at each refresh, so a request that was not carried out puts the switch
    // back.
    launch_->setChecked(store_.launchAtLogin());
    // The hint and the link to System Settings depend on the same condition, so they appear and
    // disappear together.
    approval_->setVisible(store_.loginItemNeedsApproval());
    openLoginItems_->setVisible(store_.loginItemNeedsApproval());
    manage_->setChecked(store_.settings().manageAtLaunch);
}

InterfaceSection::InterfaceSection(core::store::AppStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* section = new controls::FormSection(localized("Interface"), this);
    column->addWidget(section);

    dock_ = panes::namedToggle("Show Korvix in the Dock");
    connect(dock_, &QAbstractButton::clicked, this, [this](bool on) {
        // The Dock icon stays while one of Korvix's windows is open.
        if (auto* activation = menu_bar::ActivationPolicyController::shared()) activation->setShowInDock(on);
        // Saved whether or not a shared activation controller exists; the controller only applies
        // the choice to the running app.
        store_.updateSettings([on](core::settings::PersistedSettings& s) { s.showInDock = on; });
    });
    auto* dockLabel = new controls::ThemedLabel(localized("Show Korvix in the Dock"), theme::Typeface::rowTitle(),
                                                Theme::ink());
    section->addRow(controls::settingAnchor(new controls::LabeledRow(dockLabel, dock_), "appearance.dock"));

    // Takes its starting value and its handler at construction, unlike the plain toggles;
    // refresh() still has to update it when the setting changes elsewhere.
    notices_ = new controls::SettingToggle("Show changes on screen", "A brief message, like the volume indicator.",
                                           std::nullopt, store_.settings().showChangeHUD, [this](bool on) {
                                               store_.updateSettings([on](core::settings::PersistedSettings& s) {
                                                   s.showChangeHUD = on;
                                               });
                                           });
    section->addRow(controls::settingAnchor(notices_, "appearance.change-hud"));

    std::vector<controls::PopUpButton::Option> options{{localized("System"), 0, false}};
    const auto all = AppLanguages::all();
    // These tags must follow the same numbering as languageTag(), index plus one, or the menu
    // would select one language and store another. The name's length is passed explicitly, so it
    // need not end in a null character.
    for (std::size_t i = 0; i < all.size(); ++i)
        // A language is named in its own words, whatever the language in use.
        options.push_back({QString::fromUtf8(all[i].nativeName.data(), qsizetype(all[i].nativeName.size())), int(i) + 1, i == 0});
    language_ = new controls::PopUpButton(std::move(options), languageTag(store_.settings().language), [this](int tag) {
        const auto languages = AppLanguages::all();
        // Reverses languageTag(): tag 3 reads languages[2]. Tag 0 or one beyond the list selects
        // the system language, and a negative tag does too, since the cast to size_t turns it into
        // a huge number. The last valid tag equals the list's size, hence the test with > and not
        // >=.
        const std::string code = tag == 0 || std::size_t(tag) > languages.size()
                                     ? std::string(AppLanguages::system)
                                     : std::string(languages[std::size_t(tag) - 1].code);
        store_.setLanguage(code);
    });
    language_->setAccessibleName(localized("Language"));
    auto* languageLabel = new controls::ThemedLabel(localized("Language"), theme::Typeface::rowTitle(), Theme::ink());
    section->addRow(controls::settingAnchor(new controls::LabeledRow(languageLabel, language_), "appearance.language"));
    section->setFooter(localized(
        "Language changes apply immediately. Physical window directions stay the same in every language."));
    refresh();
}

void InterfaceSection::refresh() {
    dock_->setChecked(store_.settings().showInDock);
    notices_->setOn(store_.settings().showChangeHUD);
    // A stored code that the list does not contain is displayed as "System", but the stored
    // setting is not changed here.
    language_->setSelection(languageTag(store_.settings().language));
}

}  // namespace korvix_ui::general
