/*
 * Builds the picker's controls once and then keeps them in step with a model made from the store.
 * A click writes to the store through LayoutPickerActions and changes no widget itself; the
 * store's change signal leads to refresh(), which makes a new model and copies it into the
 * widgets. A change from the engine or a new scope takes the same path. Handlers read scope_ and
 * model_ when they run, so they act on what is shown at that moment.
 */
#include "app/ui/layout_picker/workspace_layout_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/localization/localizer.h"
#include "app/core/store/app_store.h"
#include "app/ui/controls/segmented.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/design/brand_link.h"
#include "app/ui/glyphs/glyph_painter.h"
#include "app/ui/theme/action_text.h"
#include "app/ui/theme/system_look.h"
#include "app/ui/layout_picker/layout_mode_card.h"
#include "app/ui/panel/qt_text.h"
#include "app/ui/theme/theme.h"
#include "app/ui/theme/tool_tip_text.h"

namespace korvix_ui::layout_picker {

using korvix_app::layout_picker::LayoutPickerActions;
using korvix_app::layout_picker::LayoutPickerModel;
using korvix_app::layout_picker::LayoutScope;
using korvix_app::localization::L;
using korvix_app::settings::LayoutMode;
using panel::qtext;

namespace {

QPushButton* linkButton(QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setFont(theme::Typeface::footnote().font());
    // Restyles a plain push button as a link, so it keeps the button's clicks and keyboard
    // handling.
    design::brandLink(button);
    return button;
}

}  // namespace

WorkspaceLayoutPicker::WorkspaceLayoutPicker(korvix_app::store::AppStore& store, std::optional<std::int64_t> displayID,
                                             std::optional<std::int64_t> spaceID, bool compact, QWidget* parent)
    : QWidget(parent), store_(store), scope_(LayoutScope::make(displayID, spaceID)), compact_(compact) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    row_ = new QWidget(this);
    auto* cards = new QHBoxLayout(row_);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(8);
    const QSize glyph = compact ? QSize(34, 22) : QSize(40, 26);
    constexpr std::array<LayoutMode, 3> modes = {LayoutMode::strip, LayoutMode::grid, LayoutMode::columns};
    for (std::size_t i = 0; i < modes.size(); ++i) {
        auto* card = new LayoutModeCard(modes[i], glyph, row_);
        cards_[i] = card;
        // Equal stretch gives the three cards the same share of the row, whatever the length of
        // their titles.
        cards->addWidget(card, 1);
        // The mode is copied into the handler because the loop is over by the time a click comes.
        // The slot count is read at the click, so changing the mode carries over the current
        // count.
        connect(card, &QAbstractButton::clicked, this, [this, mode = modes[i]] {
            LayoutPickerActions::choose(store_, scope_, mode, model_.policy.slots);
        });
    }
    column->addWidget(row_);

    std::vector<controls::Segmented<std::int64_t>::Option> options;
    for (std::int64_t slots : LayoutPickerModel::slotChoices) options.push_back({slots, QString::number(slots)});
    // The 0 is only a starting value; the refresh() at the end of the constructor sets the
    // policy's count.
    slots_ = new controls::Segmented<std::int64_t>(
        std::move(options), 0, [this](std::int64_t slots) {
            // The counterpart of a card's click: the mode stays and the slot count changes.
            LayoutPickerActions::choose(store_, scope_, model_.policy.mode, slots);
        },
        true, this);
    slots_->setAccessibleName(qtext(L("Visible windows")));
    column->addWidget(slots_);

    footnote_ = new controls::ThemedLabel({}, theme::Typeface::footnote(), theme::Theme::inkMuted(), this);
    footnote_->setWordWrap(true);
    column->addWidget(footnote_);

    inherit_ = linkButton(this);
    connect(inherit_, &QPushButton::clicked, this, [this] { LayoutPickerActions::inherit(store_, scope_); });
    column->addWidget(inherit_, 0, Qt::AlignLeading);

    focus_ = linkButton(this);
    focus_->setFont(theme::Typeface::body().font());
    // The icon is drawn in a resolved colour, so it does not follow a switch of appearance by
    // itself and is made again on each change of the system's look. With focus_ as the
    // connection's context, Qt drops the connection when the button goes.
    const auto focusIcon = [this] {
        focus_->setIcon(glyphs::glyphIcon(glyphs::GlyphKind::horizontal,
                                          theme::Theme::link().resolve(theme::Appearance::current())));
    };
    focusIcon();
    connect(&theme::SystemLookCenter::instance(), &theme::SystemLookCenter::changed, focus_, focusIcon);
    connect(focus_, &QPushButton::clicked, this, [this] { LayoutPickerActions::toggleFocus(store_); });
    column->addWidget(focus_, 0, Qt::AlignLeading);

    // Connected after all the controls exist, because refresh() touches every one of them.
    storeChanged_ = store_.changed.connect([this](auto) { refresh(); });
    engineChanged_ = store_.live().changed.connect([this](auto) { refresh(); });
    refresh();
}

WorkspaceLayoutPicker::~WorkspaceLayoutPicker() {
    // The store can outlive the picker. Both signals are cut here, while the members and child
    // widgets still exist, so no late change calls refresh() on a picker that is half gone.
    storeChanged_.disconnect();
    engineChanged_.disconnect();
}

// Defined here because turning a Segmented pointer into a QWidget pointer needs the complete type,
// which the header only declares.
QWidget* WorkspaceLayoutPicker::slots() const { return slots_; }

void WorkspaceLayoutPicker::setScope(std::optional<std::int64_t> displayID, std::optional<std::int64_t> spaceID) {
    const auto scope = LayoutScope::make(displayID, spaceID);
    if (scope == scope_) return;
    scope_ = scope;
    refresh();
}

void WorkspaceLayoutPicker::refresh() {
    auto model = LayoutPickerModel::make(store_, scope_, compact_);
    // An empty object name means nothing has been drawn yet. The first call must go through even
    // if the new model equals the default one; later calls with an equal model stop here and spare
    // the widgets.
    if (model == model_ && !row_->objectName().isEmpty()) return;
    model_ = std::move(model);
    row_->setObjectName(qtext(model_.rowIdentifier));
    row_->setAccessibleName(qtext(model_.rowLabel));
    for (std::size_t i = 0; i < cards_.size(); ++i) {
        // Matched by position, so the model must list its cards in the order of the constructor's
        // modes: strip, grid, columns.
        const auto& card = model_.cards[i];
        cards_[i]->setTitle(qtext(card.title));
        cards_[i]->setSelected(card.selected);
        cards_[i]->setEnabled(card.enabled);
        cards_[i]->setObjectName(qtext(card.identifier));
        cards_[i]->setAccessibleName(qtext(card.accessibilityLabel));
        cards_[i]->setToolTip(theme::toolTipText(card.title));
    }
    slots_->setVisible(model_.showsSlots);
    slots_->setSelection(model_.policy.slots);
    // Visibility and use are separate: the slots can be shown for a stored fixed mode and still be
    // disabled when the engine does not support it.
    slots_->setEnabled(model_.fixedLayoutsSupported);
    footnote_->setVisible(model_.slotsFootnote.has_value());
    // Without a footnote the label keeps its old text, which does no harm as it is hidden. The
    // inherit and Focus buttons work the same way.
    if (model_.slotsFootnote) footnote_->setText(qtext(*model_.slotsFootnote));
    inherit_->setVisible(model_.inheritTitle.has_value());
    if (model_.inheritTitle) inherit_->setText(theme::actionText(*model_.inheritTitle));
    focus_->setVisible(model_.focus.has_value());
    if (model_.focus) {
        focus_->setText(theme::actionText(model_.focus->title));
        focus_->setEnabled(model_.focus->enabled);
    }
}

}  // namespace korvix_ui::layout_picker
