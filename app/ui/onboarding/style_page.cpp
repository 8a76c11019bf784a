/*
 * Builds the style page's controls once and keeps them in step with the store's onboarding flow. A
 * choice travels one way: a control's callback calls change(), which writes an edited flow back to
 * the store, and refresh() later reads the flow and sets the controls from it. refresh() also asks
 * for the connected screens and the setup findings, which decide whether the opt-out and the
 * warning show. The constructor ends with refresh(), as the keycaps and the built-in screen's id
 * come from there alone.
 */
#include "app/ui/onboarding/style_page.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/core/catalog/command_catalog.h"
#include "app/core/coding/enum_words.h"
#include "app/core/localization/localizer.h"
#include "app/core/store/app_store.h"
#include "app/core/strip/strip_model.h"
#include "app/ui/controls/line_limited_label.h"
#include "app/ui/controls/localized.h"
#include "app/ui/controls/pop_up_button.h"
#include "app/ui/controls/segmented.h"
#include "app/ui/controls/symbol_view.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/design/strip_stage.h"
#include "app/ui/layout_picker/layout_mode_card.h"
#include "app/ui/theme/keycap.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::onboarding {

namespace {

namespace core = korvix_app;
using controls::localized;
using core::catalog::ShortcutPreset;
using core::settings::LayoutAxis;
using core::settings::LayoutMode;
using theme::Theme;

// The card order, left to right. cards_ is filled and searched by the same index, so its size in
// the header has to change together with this list.
constexpr std::array<LayoutMode, 3> modes = {LayoutMode::strip, LayoutMode::grid, LayoutMode::columns};

// The miniature a card shows: the sample strip, or its first windows laid out
// in the fixed mode (three slots for columns, four for the grid).
core::strip::StripModel previewModel(LayoutMode mode, bool vertical) {
    // The strip is sampled with column 2 focused. Only this mode uses the vertical flag; the fixed
    // modes start from a horizontal sample whatever the orientation is.
    if (mode == LayoutMode::strip) return core::strip::StripModel::sample(vertical, 2);
    auto model = core::strip::StripModel::sample(false, 1);
    model.placeFixed(mode, mode == LayoutMode::grid ? 4 : 3, 12, 12);
    return model;
}

}  // namespace

StylePage::StylePage(core::store::AppStore& store, Screens screens, QWidget* parent)
    : QWidget(parent), store_(store), screens_(std::move(screens)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* cardRow = new QWidget(this);
    cardRow->setAccessibleName(localized("Layout"));
    auto* cards = new QHBoxLayout(cardRow);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(12);
    const auto& flow = store_.onboarding();
    for (std::size_t i = 0; i < modes.size(); ++i) {
        const LayoutMode mode = modes[i];
        auto* card = new layout_picker::LayoutModeCard(mode, QSize(40, 26), cardRow);
        const QString title = localized(core::catalog::CommandCatalog::layoutTitle(mode));
        card->setTitle(title);
        card->setAccessibleName(title);
        const std::string_view name = core::coding::rawValue(mode);
        card->setObjectName(QStringLiteral("onboarding.layout.") + QString::fromUtf8(name.data(), qsizetype(name.size())));
        card->setCornerRadius(12);
        auto* ground = new design::StageGround(8);
        auto* groundLayout = new QVBoxLayout(ground);
        groundLayout->setContentsMargins(0, 0, 0, 0);
        design::StripStage::Options options;
        options.iconSize = 14;
        options.branded = true;
        if (mode == LayoutMode::strip) options.screenShare = 0.72;
        auto* stage = new design::StripStage(previewModel(mode, flow.direction == LayoutAxis::vertical), options,
                                             ground);
        // Kept because refresh() gives this stage a new model when the orientation changes; the
        // two fixed miniatures do not depend on it.
        if (mode == LayoutMode::strip) stripPreview_ = stage;
        groundLayout->addWidget(stage);
        card->setPreview(ground);
        // mode is captured by value, since the handler runs long after the loop variable is gone.
        connect(card, &QAbstractButton::clicked, this, [this, mode] {
            change([mode](core::onboarding::OnboardingFlow& f) { f.layoutMode = mode; });
        });
        cards_[i] = card;
        cards->addWidget(card, 1);
    }
    column->addWidget(cardRow);

    // Orientation, shortcut style and the keys the style gives.
    auto* options = new QWidget(this);
    auto* optionRow = new QHBoxLayout(options);
    optionRow->setContentsMargins(0, 0, 0, 0);
    optionRow->setSpacing(16);
    orientation_ = new controls::Segmented<LayoutAxis>(
        {{LayoutAxis::horizontal, localized("Horizontal")}, {LayoutAxis::vertical, localized("Vertical")}},
        flow.direction, [this](LayoutAxis axis) {
            change([axis](core::onboarding::OnboardingFlow& f) { f.direction = axis; });
        },
        false, options);
    orientation_->setAccessibleName(localized("Orientation"));
    orientation_->setObjectName(QStringLiteral("onboarding.orientation"));
    optionRow->addWidget(orientation_, 0, Qt::AlignVCenter);
    std::vector<controls::PopUpButton::Option> presets;
    for (ShortcutPreset preset :
         {ShortcutPreset::vimAndArrows, ShortcutPreset::vim, ShortcutPreset::arrows, ShortcutPreset::voiceOverSafe})
        presets.push_back({localized(core::catalog::title(preset)), int(preset)});
    preset_ = new controls::PopUpButton(std::move(presets), int(flow.preset), [this](int tag) {
        change([tag](core::onboarding::OnboardingFlow& f) { f.preset = ShortcutPreset(tag); });
    }, options);
    preset_->setAccessibleName(localized("Shortcut style"));
    preset_->setObjectName(QStringLiteral("onboarding.shortcut-style"));
    preset_->setMaximumWidth(240);
    optionRow->addWidget(preset_, 0, Qt::AlignVCenter);
    // Holds the label now; refresh() appends the keycaps behind it, so the row's layout has to
    // exist before refresh() first runs.
    keysRow_ = new QWidget(options);
    auto* keysLine = new QHBoxLayout(keysRow_);
    keysLine->setContentsMargins(0, 0, 0, 0);
    keysLine->setSpacing(8);
    keysLine->addWidget(
        new controls::ThemedLabel(localized("Focus right"), theme::Typeface::footnote(), Theme::inkMuted(), keysRow_),
        0, Qt::AlignVCenter);
    optionRow->addWidget(keysRow_, 0, Qt::AlignVCenter);
    optionRow->addStretch(1);
    column->addWidget(options);

    leaveBuiltIn_ = new QCheckBox(localized("Leave the built-in screen as it is"), this);
    leaveBuiltIn_->setObjectName(QStringLiteral("onboarding.leaveBuiltIn"));
    leaveBuiltIn_->setToolTip(localized("Only your external displays get the strip. You can change this in Displays."));
    // clicked, not toggled: setChecked() in refresh() emits no clicked, so showing the flow's
    // state does not write it back to the flow.
    connect(leaveBuiltIn_, &QCheckBox::clicked, this, [this](bool on) {
        // Stores the id of the built-in screen that the last refresh() found, not a plain yes;
        // unticking stores no id.
        const std::optional<std::uint32_t> id = on ? builtIn_ : std::nullopt;
        change([id](core::onboarding::OnboardingFlow& f) { f.leaveBuiltInAlone = id; });
    });
    // At its own width: a click beside its text would not toggle it.
    column->addWidget(leaveBuiltIn_, 0, Qt::AlignLeft);

    warning_ = new QWidget(this);
    warning_->setObjectName(QStringLiteral("onboarding.setup-warning"));
    auto* warningRow = new QHBoxLayout(warning_);
    warningRow->setContentsMargins(0, 0, 0, 0);
    warningRow->setSpacing(6);
    warningRow->addWidget(
        new controls::SymbolView("exclamationmark.triangle.fill", Theme::caution(), 14, QSize(16, 16), warning_), 0,
        Qt::AlignTop);
    warningText_ = new controls::LineLimitedLabel(QString(), 2, theme::Typeface::callout(), Theme::inkBody(), warning_);
    warningRow->addWidget(warningText_, 1);
    column->addWidget(warning_);
    refresh();
}

// Finds the card by its mode's place in modes; a mode without a card gives null.
layout_picker::LayoutModeCard* StylePage::card(LayoutMode mode) const {
    for (std::size_t i = 0; i < modes.size(); ++i)
        if (modes[i] == mode) return cards_[i];
    return nullptr;
}

// Edits a copy and hands the whole flow back, so the other choices stay as they were and the store
// gets a single update. The controls are not touched here; they follow at the next refresh().
void StylePage::change(const std::function<void(core::onboarding::OnboardingFlow&)>& edit) {
    core::onboarding::OnboardingFlow flow = store_.onboarding();
    edit(flow);
    store_.setOnboarding(std::move(flow));
}

// Overrides what refresh() decided about visibility, and the next refresh() undoes it. The
// warning's text is filled too, because an empty label would measure shorter than one of two
// lines.
void StylePage::showEveryPart() {
    orientation_->setVisible(true);
    leaveBuiltIn_->setVisible(true);
    warning_->setVisible(true);
    warningText_->fillEveryLine();
}

void StylePage::refresh() {
    const auto& flow = store_.onboarding();
    for (std::size_t i = 0; i < modes.size(); ++i) {
        cards_[i]->setSelected(modes[i] == flow.layoutMode);
    }
    const bool vertical = flow.direction == LayoutAxis::vertical;
    // Set only when it differs, so a refresh for some other reason leaves the stage as it is.
    if (stripPreview_->model() != previewModel(LayoutMode::strip, vertical))
        stripPreview_->setModel(previewModel(LayoutMode::strip, vertical));
    orientation_->setVisible(flow.layoutMode == LayoutMode::strip);
    // Set even while the control is hidden, so it shows the right axis when the strip is chosen
    // again.
    orientation_->setSelection(flow.direction);
    preset_->setSelection(int(flow.preset));

    // The focus-right keys follow the style at once.
    auto keys = core::onboarding::focusRightKeycaps(flow.preset);
    // The row is replaced, not updated, and only when the keys differ. On the first call keys_ is
    // null and the delete does nothing; later the deleted widget leaves the layout by itself. A
    // pointer taken from focusRightKeys() before a change of style is dangling afterwards.
    if (!keys_ || keys != keys_->keycaps()) {
        delete keys_;
        keys_ = new theme::KeycapRow(std::move(keys), keysRow_);
        keys_->setObjectName(QStringLiteral("onboarding.focus-right-keys"));
        keysRow_->layout()->addWidget(keys_);
    }

    // Read anew each time: screens come and go.
    std::vector<core::onboarding::ConnectedScreen> screens;
    // Without a screens callback the list stays empty.
    if (screens_) screens = screens_();
    // Kept in the member, as the checkbox's handler needs the id when it is clicked.
    builtIn_ = core::onboarding::builtInBesideExternal(screens);
    leaveBuiltIn_->setVisible(builtIn_.has_value());
    leaveBuiltIn_->setChecked(flow.leaveBuiltInAlone.has_value());

    std::vector<std::string> titles;
    for (const auto& finding : store_.setupRows()) titles.push_back(core::localization::L(finding.title));
    const auto warning = core::onboarding::setupWarning(titles);
    warning_->setVisible(warning.has_value());
    // With nothing to warn about, the text and the accessible name are emptied along with hiding
    // the row, so no old finding lingers.
    const QString text = warning ? QString::fromStdString(*warning) : QString();
    warningText_->setText(text);
    warning_->setAccessibleName(text);
}

}  // namespace korvix_ui::onboarding
