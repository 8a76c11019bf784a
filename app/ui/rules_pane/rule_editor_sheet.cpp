/*
 * Joins one rule's form to the settings in the store for as long as the sheet exists. The
 * constructor builds the fixed layout once, subscribes to the store and then calls refresh(),
 * which later runs again on each settings change. What the form's own refresh() returns decides
 * whether the scroll area is shown, and form() reads that same state back, so no separate flag
 * records whether the rule exists.
 */
#include "app/ui/rules_pane/rule_editor_sheet.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/core/store/app_store.h"
#include "app/ui/controls/brand_primary_button.h"
#include "app/ui/controls/form_section.h"
#include "app/ui/controls/localized.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::rules_pane {

namespace {

namespace core = korvix_app;
using controls::localized;

// The sheet's ground in the canvas colour, following light and dark.
class Canvas final : public QWidget {
public:
    explicit Canvas(QWidget* parent) : QWidget(parent) {}

protected:
    // The colour is resolved at each paint and not kept, so a repaint is enough to pick up a
    // changed appearance.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), theme::Theme::canvas().resolve(theme::Appearance::current()));
    }
};

// The divider above the bottom bar.
class Hairline final : public QWidget {
public:
    Hairline() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), theme::Theme::line().resolve(theme::Appearance::current()));
    }
};

}  // namespace

RuleEditorSheet::RuleEditorSheet(core::store::AppStore& store, core::ids::Uuid ruleID, RuleSection::ScreenList screens,
                                 QWidget* parent)
    : QDialog(parent), store_(store), ruleID_(ruleID), screens_(std::move(screens)) {
    setObjectName(QStringLiteral("rules.editor"));
    setWindowTitle(localized("Edit\u2026"));
    setAccessibleName(localized("Edit\u2026"));
    setFixedSize(sheetWidth, sheetHeight);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* canvas = new Canvas(this);
    outer->addWidget(canvas);
    auto* column = new QVBoxLayout(canvas);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    scroll_ = new QScrollArea(canvas);
    // The holder takes the viewport's width, so the form only scrolls vertically. With margins of
    // 20 on both sides the card gets 520 - 40 = 480, less whatever a vertical scroll bar takes;
    // content with a wider minimum would be cut off, as the horizontal bar is off.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A viewport that fills its own background would cover the Canvas behind it.
    scroll_->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll_, 1);
    auto* holder = new QWidget;
    auto* holderColumn = new QVBoxLayout(holder);
    holderColumn->setContentsMargins(20, 20, 20, 20);
    // Pass the member here: the `screens` argument was already moved from in the initialiser list.
    form_ = new RuleSection(store_, ruleID_, screens_);
    auto* card = new controls::FormSection;
    card->addRow(form_);
    holderColumn->addWidget(card);
    // Takes the spare height, so a short form stays at the top and is not stretched.
    holderColumn->addStretch(1);
    scroll_->setWidget(holder);
    // The sheet's ground shows through (setWidget made it opaque, which also
    // hid the form from the desktop's list of elements).
    holder->setAutoFillBackground(false);

    column->addWidget(new Hairline);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 16, 16, 16);
    bar->addStretch(1);
    done_ = new controls::BrandPrimaryButton(localized("Done"), std::string("rules.editor.done"), true, false,
                                             [this] { accept(); });
    bar->addWidget(done_);
    column->addLayout(bar);

    // The slot uses form_ and scroll_, so it is connected only after both are set.
    changed_ = store_.changed.connect([this](core::store::StoreField field) {
        if (field == core::store::StoreField::settings) refresh();
    });
    // Sets the scroll area's own visibility before the sheet is first shown; form() depends on it.
    refresh();
}

// isHidden() tells whether the area itself was hidden, so the form is returned even before the
// sheet is on screen, when isVisible() would still be false.
RuleSection* RuleEditorSheet::form() const { return scroll_->isHidden() ? nullptr : form_; }

// The form is refreshed while hidden too; that is how a later true result brings it back.
void RuleEditorSheet::refresh() { scroll_->setVisible(form_->refresh()); }

}  // namespace korvix_ui::rules_pane
