/*
 * Builds one settings card with three rows: a tutorial, a menu of guides and feedback, and a
 * manual update check. The constructor makes the lasting parts plus an empty holder for the
 * tutorial row, then calls refresh(), which fills the holder and sets whether the update button is
 * enabled. Later calls to refresh() rebuild the holder's content only when the layout mode swaps
 * the practice form in or out. Clicks go straight to the store or the updater, except Start, which
 * runs as a spawned coroutine because it may have to wait for management to come on.
 */
#include "app/ui/general/learn_section.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/general_pane/general_status.h"
#include "app/core/identity/guide_links.h"
#include "app/core/localization/localizer.h"
#include "app/core/runtime/task.h"
#include "app/core/store/app_store.h"
#include "app/ui/controls/empty_layout.h"
#include "app/ui/controls/bordered_button.h"
#include "app/ui/controls/form_section.h"
#include "app/ui/controls/localized.h"
#include "app/ui/controls/setting_anchor.h"
#include "app/ui/controls/setting_row.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/theme/action_text.h"
#include "app/ui/theme/theme.h"
#include "app/ui/updates/update_service.h"

namespace korvix_ui::general {

namespace {

namespace core = korvix_app;
using controls::localized;
using core::localization::L;
using theme::Theme;

// Starts management when it is off, then the tutorial, or the practice sheet
// when starting it brought up a fixed layout; nothing when it did not start.
core::runtime::Task<void> startTutorial(std::shared_ptr<core::store::AppStore> store) {
    // The by-value shared_ptr is kept in the coroutine frame, so the store stays alive while
    // enable() is awaited, even if the section is gone by then.
    if (!store->live().running()) co_await store->enable(false);
    // Coming back from enable() does not prove that management is on, so the state is read again
    // rather than assumed.
    if (!store->live().running()) co_return;
    // The mode is read after the wait, since switching management on can change which layout is in
    // use.
    if (store->tutorialLayoutMode() == core::settings::LayoutMode::strip)
        store->startTutorial();
    else
        store->setShowPractice(true);
}

}  // namespace

LearnSection::LearnSection(core::store::AppStore& store, updates::UpdateService* updater, QWidget* parent)
    : QWidget(parent), store_(store), updater_(updater) {
    setObjectName(QStringLiteral("general.learn"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* section = new controls::FormSection(localized("Learn"), this);
    column->addWidget(section);

    // The holder stays in the section for good and only its content is replaced, so the row keeps
    // its place and its anchor through each rebuild.
    tutorialHolder_ = new QWidget;
    auto* holder = new QVBoxLayout(tutorialHolder_);
    holder->setContentsMargins(0, 0, 0, 0);
    section->addRow(controls::settingAnchor(tutorialHolder_, "general.tutorial"));

    browse_ = new controls::BorderedButton(localized("Browse"));
    browse_->setObjectName(QStringLiteral("general.browse"));
    auto* menu = new QMenu(browse_);
    for (const auto& guide : core::identity::GuideLinks::guides()) {
        // An owning copy of the slug, captured by value, because the menu action fires long after
        // this loop has ended.
        const std::string slug(guide.slug);
        QAction* item = menu->addAction(theme::actionText(L(guide.title)), this, [this, slug] { store_.openWebsite(slug); });
        item->setObjectName(QString::fromStdString("general.guide." + slug));
    }
    menu->addSeparator();
    menu->addAction(theme::actionText(L("What\u2019s new")), this, [this] { store_.setShowWhatsNew(true); });
    menu->addAction(theme::actionText(L("Send Feedback\u2026")), this, [this] {
        // The hook is tested at the click, not when the menu is built, so it may be set after this
        // section exists.
        if (store_.presentFeedback) store_.presentFeedback();
    });
    browse_->setMenu(menu);
    auto* guidesLabel = new controls::ThemedLabel(localized("Help and guides"), theme::Typeface::rowTitle(), Theme::ink());
    section->addRow(new controls::LabeledRow(guidesLabel, browse_));

    auto* check = new controls::BorderedButton(localized("Check for Updates\u2026"));
    check->setObjectName(QStringLiteral("general.check-updates"));
    connect(check, &QPushButton::clicked, this, [this] {
        // The updater is optional and not owned. Without one the button stays disabled, and this
        // test covers the click path as well.
        if (updater_) updater_->checkForUpdates();
    });
    updates_ = check;
    if (updater_) connect(updater_, &updates::UpdateService::canCheckChanged, this, [this] { refresh(); });
    auto* updatesLabel = new controls::ThemedLabel(localized("Software updates"), theme::Typeface::rowTitle(), Theme::ink());
    section->addRow(controls::settingAnchor(new controls::LabeledRow(updatesLabel, check), "diagnostics.updates"));
    refresh();
}

// Defined here because the header only forward-declares BorderedButton, and menu() needs the full
// type.
QMenu* LearnSection::browseMenu() const { return browse_->menu(); }

void LearnSection::refresh() {
    const auto row = core::general_pane::tutorialRow(store_.tutorialLayoutMode());
    // practiceShown_ starts as false, so a first row with practice == false would look unchanged
    // and never be built; built_ forces that first build. From then on, a refresh with the same
    // form leaves the existing button in place.
    if (!built_ || row.practice != practiceShown_) {
        built_ = true;
        practiceShown_ = row.practice;
        rebuildTutorialRow();
    }
    updates_->setEnabled(updater_ && updater_->canCheck());
}

void LearnSection::rebuildTutorialRow() {
    // Made again when the layout in use swaps Start for Practice.
    auto* layout = tutorialHolder_->layout();
    // The old row has to go first, or Start and Practice would stand side by side. Pointers taken
    // earlier from tutorialRow() and tutorialButton() do not name the new row, so fetch them again
    // after a refresh.
    controls::emptyLayout(layout);
    const auto row = core::general_pane::tutorialRow(store_.tutorialLayoutMode());
    tutorialRow_ = new controls::SettingRow("Five moves tutorial", row.detail);
    auto* button = new controls::BorderedButton(QString::fromStdString(row.button));
    if (row.practice) {
        button->setObjectName(QStringLiteral("general.tutorial.practice"));
        connect(button, &QPushButton::clicked, this, [this] { store_.setShowPractice(true); });
    } else {
        button->setObjectName(QStringLiteral("general.tutorial.start"));
        connect(button, &QPushButton::clicked, this, [this] {
            // Hands the coroutine its own share of the store instead of this widget's reference.
            // shared_from_this() requires that the store is already owned by a shared_ptr.
            core::runtime::spawn(*store_.environment().executor, startTutorial(store_.shared_from_this()));
        });
    }
    tutorial_ = button;
    layout->addWidget(new controls::LabeledRow(tutorialRow_, button));
}

}  // namespace korvix_ui::general
