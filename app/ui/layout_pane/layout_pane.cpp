/*
 * Assembles the pane from eight sections and routes the store's signals to them. A settings change
 * refreshes the sections in place, a narrower change reaches just the section it concerns, and a
 * change of everything queues build(), which replaces the content. Settings search jumps arrive
 * through the highlight follower, or from showEvent() when the pane appears, and end in reveal().
 */
#include "app/ui/layout_pane/layout_pane.h"

#include <QShowEvent>
#include <QVBoxLayout>

#include "app/core/store/app_store.h"
#include "app/ui/controls/setting_anchor.h"
#include "app/ui/layout_pane/display_rows.h"
#include "app/ui/layout_pane/essentials_sections.h"
#include "app/ui/layout_pane/focus_motion_sections.h"
#include "app/ui/layout_pane/navigation_section.h"
#include "app/ui/layout_pane/workspace_names_section.h"

namespace korvix_ui::layout_pane {

namespace {

namespace core = korvix_app;
using core::store::StoreField;

}  // namespace

LayoutPane::LayoutPane(core::store::AppStore& store, panes::SettingsServices services, QWidget* parent)
    : controls::FormPage(parent), store_(store), services_(std::move(services)) {
    setObjectName(QStringLiteral("settings.pane.layout"));
    build();
    // Connected after build(), because the handlers use the section pointers that build() sets.
    changed_ = store_.changed.connect([this](StoreField field) { storeChanged(field); });
    live_ = store_.live().changed.connect([this](core::engine_link::EngineModel::Field field) {
        // The engine model reports several fields; the display rows are refreshed for its state
        // alone.
        if (field == core::engine_link::EngineModel::Field::state) displays_->refresh();
    });
    highlight_ = std::make_unique<panes::HighlightFollower>(
        store_.settingsNavigation(), [this](const std::optional<std::string>& highlighted) { reveal(highlighted); });
}

LayoutPane::~LayoutPane() = default;

void LayoutPane::build() {
    // Read before the content is replaced, while names_ still points at the section on screen. On
    // the first build names_ is null and the group starts closed.
    const bool namesOpen = names_ && names_->isOpen();
    auto* sections = panes::freshContent(content_, this, column()->spacing());
    layoutMode_ = new LayoutModeSection(store_, content_);
    essentials_ = new EssentialsSection(store_, content_);
    spacing_ = new SpacingSection(store_, content_);
    focus_ = new FocusSection(store_, content_);
    motion_ = new MotionSection(store_, content_);
    navigation_ = new NavigationSection(store_, content_);
    names_ = new WorkspaceNamesSection(store_, content_);
    displays_ = new DisplaysSection(store_, services_.screens, content_);
    for (QWidget* section : std::initializer_list<QWidget*>{layoutMode_, essentials_, spacing_, focus_, motion_,
                                                            navigation_, names_, displays_})
        sections->addWidget(section);
    addSection(content_);
    names_->setOpen(namesOpen);
    // The rows are new, so the current highlight has to be applied to them again.
    controls::setHighlightedSetting(this, store_.settingsNavigation().highlightedSetting());
}

// An empty anchor compares unequal to the text, so clearing the highlight leaves the names group
// as it is.
void LayoutPane::reveal(const std::optional<std::string>& anchor) {
    if (anchor == "layout.workspace-names") names_->setOpen(true);
    displays_->reveal(anchor);
}

void LayoutPane::showEvent(QShowEvent* event) {
    controls::FormPage::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window
    // returns; the work below is for the pane being shown by the program.
    if (event->spontaneous()) return;
    // The gesture row explains which finger counts this Mac leaves free.
    store_.refreshSetupFindings();
    // The jump may have been set before the pane was shown.
    reveal(store_.settingsNavigation().highlightedSetting());
}

void LayoutPane::refresh() {
    layoutMode_->refresh();
    essentials_->refresh();
    spacing_->refresh();
    focus_->refresh();
    motion_->refresh();
    navigation_->refresh();
    displays_->refresh();
}

// Fields without a case here leave the pane untouched.
void LayoutPane::storeChanged(StoreField field) {
    switch (field) {
        case StoreField::everything: rebuild_.ask(); break;
        case StoreField::settings: refresh(); break;
        case StoreField::trackpadAvailability: navigation_->refresh(); break;
        case StoreField::displayRevision: displays_->rebuild(); break;
        default: break;
    }
}

}  // namespace korvix_ui::layout_pane
