/*
 * Assembles the practice dialog: a title, one practice card and a Done button, stacked in a
 * fixed-size column. The store is read only during construction, for the reduced motion setting
 * and the starting layout, and no reference to it is kept.
 */
#include "app/ui/tutorial/practice_sheet.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/core/localization/localizer.h"
#include "app/ui/controls/localized.h"
#include "app/core/store/app_store.h"
#include "app/ui/controls/brand_primary_button.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/motion/motion.h"
#include "app/ui/theme/theme.h"
#include "app/ui/tutorial/practice_card.h"

namespace korvix_ui::tutorial {

using controls::localized;

namespace {
namespace core = korvix_app;
}  // namespace

PracticeSheet::PracticeSheet(const core::store::AppStore& store, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("settings.practice"));
    setWindowTitle(localized("Practice first"));
    setAccessibleName(localized("Practice first"));
    setWindowModality(Qt::WindowModal);
    // Set before the card is made, since the strip view inside it asks motionReduced() from its
    // first layout on.
    motion::setMotionRoot(this, store.settings().configuration.reducedMotion);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    // 580 points wide (the card's width and the margins); the height follows the card.
    column->setSizeConstraint(QLayout::SetFixedSize);
    auto* title = new controls::ThemedLabel(localized("Practice first"), theme::Typeface::display(22, 600),
                                            theme::Theme::ink(), this);
    title->setObjectName(QStringLiteral("sheet.title"));
    column->addWidget(title);
    // The card starts in the layout the display in use is in; later changes do not reach it.
    card_ = new PracticeCard(store.tutorialLayoutMode(), this);
    // The two side margins of 24 leave 580 - 48 = 532, which is also the strip view's preferred
    // width. A change to the margins has to be repeated here.
    card_->setFixedWidth(sheetWidth - 48);
    column->addWidget(card_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Done ends the dialog through accept().
    done_ = new controls::BrandPrimaryButton(localized("Done"), "practice.done", true, false, [this] { accept(); },
                                             this);
    buttons->addWidget(done_);
    column->addLayout(buttons);
}

}  // namespace korvix_ui::tutorial
