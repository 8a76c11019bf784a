/*
 * Puts the sections in one column and sends each change in the store or the engine to the sections
 * that depend on it. build() creates all of them and also serves as the full rebuild, while
 * storeChanged() and refreshEngine() update the existing ones in place. The section pointers are
 * shared by all these paths and are replaced together by build().
 */
#include "app/ui/general/general_pane.h"

#include <QVBoxLayout>

#include "app/core/general_pane/general_status.h"
#include "app/core/store/app_store.h"
#include "app/ui/controls/setting_anchor.h"
#include "app/ui/general/advanced_section.h"
#include "app/ui/general/floating_section.h"
#include "app/ui/general/ideas_section.h"
#include "app/ui/general/learn_section.h"
#include "app/ui/general/mac_setup_section.h"
#include "app/ui/general/startup_sections.h"
#include "app/ui/general/status_section.h"

namespace korvix_ui::general {

namespace {

namespace core = korvix_app;
using core::store::StoreField;

}  // namespace

GeneralPane::GeneralPane(core::store::AppStore& store, panes::SettingsServices services, QWidget* parent)
    : controls::FormPage(parent), store_(store), services_(std::move(services)) {
    setObjectName(QStringLiteral("settings.pane.general"));
    // Must come before the subscriptions: their handlers use the section pointers without a null
    // check.
    build();
    changed_ = store_.changed.connect([this](StoreField field) { storeChanged(field); });
    live_ = store_.live().changed.connect([this](core::engine_link::EngineModel::Field field) {
        if (field == core::engine_link::EngineModel::Field::state) refreshEngine();
    });
    highlight_ = std::make_unique<panes::HighlightFollower>(
        store_.settingsNavigation(), [this](const std::optional<std::string>& highlighted) { reveal(highlighted); });
}

GeneralPane::~GeneralPane() = default;

// Runs first from the constructor, when advanced_ is null and wasOpen is therefore false. On a
// rebuild the open state is read before the old content is replaced, then given to the new
// section.
void GeneralPane::build() {
    // Every section in one column, so a rebuild swaps them all at once.
    const bool wasOpen = advanced_ && advanced_->isOpen();
    auto* sections = panes::freshContent(content_, this, column()->spacing());
    status_ = new StatusSection(store_, content_);
    controls::settingAnchor(status_, "general.accessibility");
    floating_ = new FloatingSection(store_, content_);
    macSetup_ = new MacSetupSection(store_, content_);
    startup_ = new StartupSection(store_, content_);
    interface_ = new InterfaceSection(store_, content_);
    ideas_ = new IdeasSection(store_, content_);
    learn_ = new LearnSection(store_, services_.updater, content_);
    advanced_ = new AdvancedSection(store_, content_);
    for (QWidget* section : std::initializer_list<QWidget*>{status_, floating_, macSetup_, startup_, interface_, ideas_,
                                                            learn_, advanced_})
        sections->addWidget(section);
    addSection(content_);
    advanced_->setOpen(wasOpen);
    refreshEngine();
    // refreshEngine() leaves out this section, so its first visibility is set here.
    macSetup_->setVisible(macSetup_->refresh());
    controls::setHighlightedSetting(this, store_.settingsNavigation().highlightedSetting());
}

bool GeneralPane::advancedOpen() const { return advanced_->isOpen(); }

void GeneralPane::reveal(const std::optional<std::string>& anchor) {
    if (core::general_pane::revealsAdvanced(anchor)) advanced_->setOpen(true);
}

// Looks at the highlight again on each show, so one that is still set opens Advanced even if the
// user had closed it since.
void GeneralPane::showEvent(QShowEvent* event) {
    controls::FormPage::showEvent(event);
    reveal(store_.settingsNavigation().highlightedSetting());
}

void GeneralPane::refreshEngine() {
    status_->refresh();
    // refresh() runs first, as the argument, so the rows are up to date before the section appears
    // or hides.
    floating_->setVisible(floating_->refresh());
    ideas_->refresh();
    learn_->refresh();
    advanced_->refresh();
}

void GeneralPane::storeChanged(StoreField field) {
    switch (field) {
        case StoreField::everything: rebuild_.ask(); break;
        case StoreField::settings:
            startup_->refresh();
            interface_->refresh();
            ideas_->refresh();
            learn_->refresh();
            advanced_->refresh();
            status_->refresh();
            break;
        case StoreField::trust:
        // Both fields reach Floating because its buttons are disabled while the busy count is
        // above zero.
        case StoreField::busyOperations:
            status_->refresh();
            floating_->setVisible(floating_->refresh());
            advanced_->refresh();
            break;
        case StoreField::loginItem: startup_->refresh(); break;
        // Displays came or went: the count of connected displays is read anew.
        case StoreField::displayRevision: advanced_->refresh(); break;
        // New findings or outcomes can fill or empty the setup section, so its visibility is
        // decided again along with its rows.
        case StoreField::conflicts:
        case StoreField::setupFindings:
        case StoreField::setupOutcomes:
            macSetup_->setVisible(macSetup_->refresh());
            advanced_->refresh();
            break;
        default: break;
    }
}

}  // namespace korvix_ui::general
