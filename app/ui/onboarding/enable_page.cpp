/*
 * Builds the page that previews the chosen layout and reminds the user of the undo keys and the
 * menu bar. The constructor lays out the fixed frame: a ground for the preview, a row of hints and
 * a message line. refresh() fills it from the store and can be repeated at will, as it replaces
 * the preview or the keycaps only when the current ones no longer fit. The store is held by
 * reference and has to outlive the page.
 */
#include "app/ui/onboarding/enable_page.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/core/onboarding/onboarding_pages.h"
#include "app/core/store/app_store.h"
#include "app/core/strip/strip_model.h"
#include "app/ui/controls/line_limited_label.h"
#include "app/ui/controls/localized.h"
#include "app/ui/controls/symbol_view.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/design/strip_stage.h"
#include "app/ui/desktop/voice_over.h"
#include "app/ui/onboarding/strip_demo.h"
#include "app/ui/theme/keycap.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::onboarding {

namespace {
namespace core = korvix_app;
using controls::localized;
using core::settings::LayoutAxis;
using core::settings::LayoutMode;
using theme::Theme;
}  // namespace

EnablePage::EnablePage(core::store::AppStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(12);

    // The miniature: decorative, so not read out.
    demoGround_ = new design::StageGround(12, this);
    desktop::hideFromVoiceOver(demoGround_);
    // The ground takes the spare height of the page through its stretch, but stays between 72 and
    // 150.
    demoGround_->setMinimumHeight(72);
    demoGround_->setMaximumHeight(150);
    demoGround_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // showDemo() reaches this layout through the ground to add the preview, so it has to exist
    // before the first refresh().
    auto* demoLayout = new QVBoxLayout(demoGround_);
    demoLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(demoGround_, 1);

    hintRow_ = new QWidget(this);
    auto* hints = new QHBoxLayout(hintRow_);
    hints->setContentsMargins(0, 0, 0, 0);
    hints->setSpacing(24);
    // Starts with its text alone; refresh() puts the keycaps in front once it knows the keys.
    undoHint_ = new QWidget(hintRow_);
    undoHint_->setObjectName(QStringLiteral("onboarding.undo-hint"));
    auto* undoLine = new QHBoxLayout(undoHint_);
    undoLine->setContentsMargins(0, 0, 0, 0);
    undoLine->setSpacing(8);
    undoLine->addWidget(
        new controls::ThemedLabel(localized("Undo layout change"), theme::Typeface::callout(), Theme::inkBody(),
                                  undoHint_),
        0, Qt::AlignVCenter);
    hints->addWidget(undoHint_, 0, Qt::AlignVCenter);
    auto* menuHint = new QWidget(hintRow_);
    auto* menuLine = new QHBoxLayout(menuHint);
    menuLine->setContentsMargins(0, 0, 0, 0);
    menuLine->setSpacing(6);
    menuLine->addWidget(new controls::SymbolView("menubar.rectangle", Theme::brand(), 16, QSize(18, 18), menuHint), 0,
                        Qt::AlignVCenter);
    auto* menuText = new controls::ThemedLabel(localized("Pause and Settings are in the menu bar."),
                                               theme::Typeface::callout(), Theme::inkBody(), menuHint);
    menuText->setWordWrap(true);
    menuLine->addWidget(menuText, 1, Qt::AlignVCenter);
    // The hint carries its sentence as its own name, taken from the label so that the two cannot
    // differ.
    menuHint->setAccessibleName(menuText->text());
    hints->addWidget(menuHint, 1, Qt::AlignVCenter);
    column->addWidget(hintRow_);

    detail_ = new controls::LineLimitedLabel(QString(), 2, theme::Typeface::callout(), Theme::red(), this);
    detail_->setObjectName(QStringLiteral("onboarding.enable-detail"));
    column->addWidget(detail_);
    // Has to follow the building of all parts, as it uses the ground, the undo hint and the
    // message line unchecked.
    refresh();
}

// Keeps a single preview on the ground, either the moving strip demo or a still stage for a fixed
// mode. A preview that still fits stays; otherwise both are removed before the new one is made.
void EnablePage::showDemo() {
    const auto& flow = store_.onboarding();
    const bool vertical = flow.direction == LayoutAxis::vertical;
    // The strip demo turns in place, keeping where its walk stands.
    if (demo_ && flow.layoutMode == LayoutMode::strip) {
        demo_->setVertical(vertical);
        demo_->refreshPlayback();
        return;
    }
    // Going from one fixed mode to the other fails this test and builds a new stage, as the stage
    // is made from a model placed for one mode. A repeated refresh in the same mode stops here.
    if (fixed_ && shownMode_ == flow.layoutMode) return;
    shownMode_ = flow.layoutMode;
    // Deleting a child widget also takes it out of its parent and layout. Both pointers are
    // cleared at once, because the tests above read them as "this preview exists".
    delete demo_;
    demo_ = nullptr;
    delete fixed_;
    fixed_ = nullptr;
    if (flow.layoutMode == LayoutMode::strip) {
        demo_ = new StripDemo({vertical, 20, false, true, true}, demoGround_);
        demoGround_->layout()->addWidget(demo_);
        return;
    }
    // Both fixed modes show four slots here.
    auto model = core::strip::StripModel::sample(false, 1);
    model.placeFixed(flow.layoutMode, 4, 12, 12);
    design::StripStage::Options options;
    options.iconSize = 20;
    options.branded = true;
    fixed_ = new design::StripStage(std::move(model), options, demoGround_);
    demoGround_->layout()->addWidget(fixed_);
}

// Shows the parts that may be hidden, with the message line filled to its full height, so the page
// can be measured at its largest. The next refresh() sets visibility and message from the store
// again.
void EnablePage::showEveryPart() {
    undoHint_->setVisible(true);
    detail_->setVisible(true);
    detail_->fillEveryLine();
}

void EnablePage::refresh() {
    showDemo();
    // The undo hint teaches the user's own undo keys; none when they do not read as a chord.
    const auto keys = core::onboarding::undoKeycaps(store_.settings().undoHotkey);
    // The hot key may change while the page shows: the keys follow it.
    if (!keys.empty() && (!undoKeys_ || keys != undoKeys_->keycaps())) {
        delete undoKeys_;
        undoKeys_ = new theme::KeycapRow(keys, undoHint_);
        // The cast relies on the constructor having given the hint a horizontal layout. Index 0
        // puts the keys before the text, also when they replace an earlier row.
        static_cast<QHBoxLayout*>(undoHint_->layout())->insertWidget(0, undoKeys_, 0, Qt::AlignVCenter);
        // Has to be renewed with the keycaps, as it contains their spoken name.
        undoHint_->setAccessibleName(undoKeys_->accessibleName() + QStringLiteral(", ") +
                                     localized("Undo layout change"));
    }
    undoHint_->setVisible(!keys.empty());

    const auto& banner = store_.banner();
    // The message line takes up room only while the store has a banner; without one the text is
    // emptied too, so no old message is left behind.
    detail_->setVisible(banner.has_value());
    detail_->setText(banner ? QString::fromStdString(banner->message) : QString());
}

}  // namespace korvix_ui::onboarding
