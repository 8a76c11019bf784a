/*
 * Builds the permission page once, as a card with two check rows, a miniature settings list and a
 * repair offer, and afterwards changes only what those parts show. The constructor ends in
 * refresh(), which reads the store's trust and the shared wait again and sets rows, switch and
 * repair parts from them. The page keeps no copy of that state, so whoever changes it has to call
 * refresh() for the page to follow. Both references have to stay valid as long as the page does.
 */
#include "app/ui/onboarding/accessibility_page.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/core/identity/app_identity.h"
#include "app/core/store/app_store.h"
#include "app/ui/controls/accent_link.h"
#include "app/ui/controls/bordered_button.h"
#include "app/ui/controls/localized.h"
#include "app/ui/controls/symbol_view.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/controls/toggle.h"
#include "app/ui/design/brand_scene.h"
#include "app/ui/onboarding/check_row_view.h"
#include "app/ui/onboarding/plate.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::onboarding {

namespace {
namespace core = korvix_app;
using controls::localized;
using theme::Theme;
}  // namespace

AccessibilityPage::AccessibilityPage(core::store::AppStore& store, core::onboarding::PermissionWait& wait,
                                     QWidget* parent)
    : QWidget(parent), store_(store), wait_(wait) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // The check card.
    auto* card = new Plate({Theme::raised(), 1, Theme::sage(), 0.3, 12, false}, this);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(16, 0, 16, 0);
    cardColumn->setSpacing(0);
    // These rows only give the views something to be built from; the refresh() at the end of the
    // constructor puts the real state in before the page is used.
    const auto rows = core::onboarding::accessibilityRows(false, false);
    rows_[0] = new CheckRowView(rows[0], card);
    rows_[0]->setObjectName(QStringLiteral("onboarding.check.1"));
    cardColumn->addWidget(rows_[0]);
    auto* divider = new QWidget(card);
    auto* dividerLine = new QHBoxLayout(divider);
    // The line starts where the titles start: a check row's mark column of 24 plus its spacing of
    // 12 makes 36. It has to move with either number.
    dividerLine->setContentsMargins(36, 0, 0, 0);
    dividerLine->addWidget(new Plate({Theme::line(), 1, std::nullopt, 1, 0, false}, divider));
    divider->setFixedHeight(1);
    cardColumn->addWidget(divider);
    rows_[1] = new CheckRowView(rows[1], card);
    rows_[1]->setObjectName(QStringLiteral("onboarding.check.2"));
    cardColumn->addWidget(rows_[1]);
    column->addWidget(card);

    // The miniature of the System Settings list.
    picture_ = new Plate({Theme::sage(), 0.1, std::nullopt, 1, 12, false}, this);
    picture_->setObjectName(QStringLiteral("onboarding.settings-picture"));
    // The list row's shadow falls into the padding below it, as a shadow takes
    // no room of its own: the picture is 10 + 36 + 10 points high.
    auto* pictureRow = new QHBoxLayout(picture_);
    pictureRow->setContentsMargins(16, 10, 16, 10 - Plate::shadowRoom);
    pictureRow->setSpacing(12);
    auto* crumbs = new controls::ThemedLabel(
        localized("Privacy & Security") + QStringLiteral(" \u203A ") + localized("Accessibility"),
        theme::Typeface::footnote(), Theme::inkMuted(), picture_);
    // Centred on the row, not on the row and its shadow.
    crumbs->setContentsMargins(0, 0, 0, Plate::shadowRoom);
    pictureRow->addWidget(crumbs, 0, Qt::AlignVCenter);
    pictureRow->addStretch(1);
    pictureRow->addSpacing(8);
    auto* listRow = new Plate({Theme::elevated(), 1, Theme::line(), 1, 8, true}, picture_);
    // The fixed height includes the room for the shadow, which the smaller bottom margin of the
    // picture takes back, so the sum stays 56 whatever that room is.
    listRow->setFixedSize(220, 36 + Plate::shadowRoom);
    auto* listLine = new QHBoxLayout(listRow);
    // The bottom margin keeps mark, name and switch centred in the visible 36 points rather than
    // in the whole plate with its shadow.
    listLine->setContentsMargins(12, 0, 12, Plate::shadowRoom);
    listLine->setSpacing(8);
    listLine->addWidget(new design::LiftMark(20, listRow), 0, Qt::AlignVCenter);
    // The name is handed over with its length, so the conversion does not depend on a terminating
    // zero.
    const QString product = QString::fromUtf8(core::identity::ProductInfo::name.data(),
                                              qsizetype(core::identity::ProductInfo::name.size()));
    listLine->addWidget(
        new controls::ThemedLabel(product, {theme::TextStyle::callout, QFont::Medium}, Theme::ink(), listRow), 0,
        Qt::AlignVCenter);
    listLine->addStretch(1);
    listLine->addSpacing(16);
    switch_ = new controls::Toggle(listRow);
    // Checkable so that refresh() can set its state from code, while the next two lines keep mouse
    // and keyboard focus away: the switch pictures the permission and does not change it.
    switch_->setCheckable(true);
    switch_->setAttribute(Qt::WA_TransparentForMouseEvents);
    switch_->setFocusPolicy(Qt::NoFocus);
    switch_->setAccessibleName(QString());
    listLine->addWidget(switch_, 0, Qt::AlignVCenter);
    pictureRow->addWidget(listRow, 0, Qt::AlignVCenter);
    // The miniature is described as a whole by the two list names and the product; its On or Off
    // is added by refresh().
    picture_->setAccessibleName(localized("Privacy & Security") + QStringLiteral(", ") + localized("Accessibility") +
                                QStringLiteral(", ") + product);
    column->addWidget(picture_);

    // The repair offer.
    repair_ = new Plate({Theme::jadeSoft(), 0.6, std::nullopt, 1, 12, false}, this);
    repair_->setObjectName(QStringLiteral("onboarding.repair-section"));
    auto* repairRow = new QHBoxLayout(repair_);
    repairRow->setContentsMargins(12, 12, 12, 12);
    repairRow->setSpacing(12);
    repairRow->addWidget(new controls::SymbolView("wrench.and.screwdriver", Theme::brand(), 20, QSize(22, 22), repair_),
                         0, Qt::AlignVCenter);
    auto* repairText = new controls::ThemedLabel(
        localized("If Korvix is already on in the list but this page does not move on, macOS may be holding an old "
                  "entry. Reset it, then switch Korvix on again."),
        theme::Typeface::callout(), Theme::inkBody(), repair_);
    repairText->setWordWrap(true);
    repairRow->addWidget(repairText, 1, Qt::AlignVCenter);
    reset_ = new controls::BorderedButton(localized("Reset Permission"), repair_);
    reset_->setObjectName(QStringLiteral("onboarding.reset"));
    reset_->setAccessibleName(localized("Reset Permission"));
    // Only the store is asked here. The page itself stays as it is until its next refresh().
    connect(reset_, &QAbstractButton::clicked, this, [this] { store_.repairAccessibility(); });
    repairRow->addWidget(reset_, 0, Qt::AlignVCenter);
    column->addWidget(repair_);

    repairLink_ = new controls::AccentLink(localized("Not showing up?"), "onboarding.repair", [this] {
        // The wish is stored in the wait and not in the page, so a page built later on the same
        // wait finds it again.
        wait_.showRepair = true;
        refresh();
    }, this);
    column->addWidget(repairLink_, 0, Qt::AlignLeading);
    // Has to come last, as it uses the rows, the switch, the picture and both repair parts without
    // checking for null.
    refresh();
}

// Sets visibility alone and leaves the wait untouched, so the next refresh() returns the page to
// its real state. Call it for measuring, then refresh.
void AccessibilityPage::showEveryPart() {
    // The repair section is taller than the link it replaces.
    repair_->setVisible(true);
    repairLink_->setVisible(false);
}

void AccessibilityPage::refresh() {
    // Read once, so that the rows, the switch and the repair parts agree on the same answer within
    // one pass.
    const bool granted = store_.trust().hostTrusted;
    const auto rows = core::onboarding::accessibilityRows(granted, wait_.openedSettings);
    rows_[0]->setRow(rows[0]);
    rows_[1]->setRow(rows[1]);
    switch_->setChecked(granted);
    const QString value = localized(granted ? "On" : "Off");
    // The same text goes into a property and the accessible description; set both together so they
    // do not drift apart.
    picture_->setProperty("korvix.value", value);
    picture_->setAccessibleDescription(value);
    const bool offers = wait_.offersRepair(granted);
    repair_->setVisible(offers);
    // The link gives way to the section it opens. Without trust exactly one of the two is visible;
    // with trust the link is hidden, and the section depends on the wait's answer alone.
    repairLink_->setVisible(!offers && !granted);
}

}  // namespace korvix_ui::onboarding
