/*
 * Builds three sections of layout settings over one store: the mode with its preview, the
 * essential strip settings, and the spacing. A control's callback writes its value to the store
 * and then calls its own section's refresh, which reads the configuration back into the controls.
 * A section does not refresh the others, so a change made in one reaches another when that
 * section's refresh is called. Menus work with indexes into the choice tables, and tagOf and
 * optionsOf translate between index, value and title.
 */
#include "app/ui/layout_pane/essentials_sections.h"

#include <QHBoxLayout>
#include <QSlider>
#include <QVBoxLayout>

#include "app/core/layout_pane/layout_choices.h"
#include "app/core/layout_pane/layout_preview.h"
#include "app/core/store/app_store.h"
#include "app/core/store/config_binding.h"
#include "app/core/text/text.h"
#include "app/ui/controls/form_section.h"
#include "app/ui/controls/info_button.h"
#include "app/ui/controls/localized.h"
#include "app/ui/controls/pop_up_button.h"
#include "app/ui/controls/segmented.h"
#include "app/ui/controls/setting_anchor.h"
#include "app/ui/controls/toggle.h"
#include "app/ui/layout_pane/layout_preview_view.h"
#include "app/ui/layout_pane/value_slider_row.h"
#include "app/ui/layout_picker/workspace_layout_picker.h"
#include "app/ui/panes/pane_rows.h"

namespace korvix_ui::layout_pane {

namespace {

namespace core = korvix_app;
using controls::localized;
using core::layout_pane::LayoutChoices;
using core::layout_pane::SliderSpec;
using core::settings::AppConfiguration;
using core::settings::GapPreset;
using core::settings::LayoutAxis;
using core::settings::LayoutMode;

// The layout is handed to its owner by the constructor, so callers need not keep or delete it.
QVBoxLayout* bareColumn(QWidget* owner) {
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

// The index of the choice equal to the value. Equality is exact, so a stored value that lies
// between two choices gives -1.
template <std::size_t N, class Value>
int tagOf(const std::array<core::layout_pane::Choice<Value>, N>& choices, const Value& value) {
    for (std::size_t i = 0; i < N; ++i)
        if (choices[i].value == value) return int(i);
    return -1;  // matches no choice: none is shown as chosen
}

// Tags are positions in the same array that tagOf searches, so a tag picked in the menu can index
// straight back into it. Reordering a table is harmless while both read the same one.
template <std::size_t N, class Value>
std::vector<controls::PopUpButton::Option> optionsOf(const std::array<core::layout_pane::Choice<Value>, N>& choices) {
    std::vector<controls::PopUpButton::Option> options;
    for (std::size_t i = 0; i < N; ++i) options.push_back({localized(choices[i].title), int(i), false});
    return options;
}

// The enum's numeric value indexes its word table, so the two must stay in the same order. The
// word is capitalised before it is looked up for translation.
QString axisTitle(LayoutAxis axis) {
    return localized(core::text::capitalizedFirst(core::coding::EnumWords<LayoutAxis>::words[std::size_t(axis)]));
}

}  // namespace

LayoutModeSection::LayoutModeSection(core::store::AppStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    auto* section = new controls::FormSection(QString(), this);
    bareColumn(this)->addWidget(section);
    auto* previewRow = new QWidget;
    auto* inset = new QVBoxLayout(previewRow);
    // The card's own padding and these make 12 at the sides and top, 4 below.
    inset->setContentsMargins(0, 12 - controls::FormSection::rowPaddingV, 0, 4 - controls::FormSection::rowPaddingV + 4);
    preview_ = new LayoutPreviewView(core::layout_pane::LayoutPreview::of(store_.settings().configuration), previewRow);
    inset->addWidget(preview_);
    section->addRow(previewRow);
    // With neither a display nor a Space given, the picker works on the general layout, unlike the
    // pickers made for a single screen.
    picker_ = new layout_picker::WorkspaceLayoutPicker(store_, std::nullopt, std::nullopt, false);
    section->addRow(controls::settingAnchor(picker_, "layout.mode"));
    refresh();
}

// The preview alone is redrawn from the configuration; the picker is given nothing here.
void LayoutModeSection::refresh() {
    preview_->setPreview(core::layout_pane::LayoutPreview::of(store_.settings().configuration));
}

EssentialsSection::EssentialsSection(core::store::AppStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    section_ = new controls::FormSection(QString(), this);
    bareColumn(this)->addWidget(section_);

    // The row hands over the new gap, which is stored at once; refresh then sets the row to the
    // value the store holds.
    gap_ = new ValueSliderRow(SliderSpec::gap(), [this](double gap) {
        core::store::setField(store_, &AppConfiguration::gap, gap);
        refresh();
    });
    gap_->slider()->setObjectName(QStringLiteral("layout.gap.slider"));
    section_->addRow(controls::settingAnchor(gap_, "layout.gap"));

    orientation_ = new controls::Segmented<LayoutAxis>(
        {{LayoutAxis::horizontal, axisTitle(LayoutAxis::horizontal)},
         {LayoutAxis::vertical, axisTitle(LayoutAxis::vertical)}},
        store_.settings().configuration.axis,
        [this](LayoutAxis axis) {
            core::store::setField(store_, &AppConfiguration::axis, axis);
            refresh();
        },
        false);
    orientation_->setAccessibleName(localized("Orientation"));
    // What addRow returns is kept rather than the control, so that refresh can hide the whole row,
    // title included.
    orientationRow_ = section_->addRow(
        controls::settingAnchor(new controls::LabeledRow(panes::rowTitle("Orientation"), orientation_), "layout.orientation"));

    const auto& widths = LayoutChoices::newWindowWidths();
    // No entry is chosen at first; the refresh that ends the constructor selects the stored width.
    width_ = new controls::PopUpButton(optionsOf(widths), -1, [this](int tag) {
        const auto& choices = LayoutChoices::newWindowWidths();
        // Tags outside the table are ignored, which covers the -1 that stands for no match. The
        // refresh after it still runs and restores the menu to the stored value.
        if (tag >= 0 && std::size_t(tag) < choices.size())
            core::store::setField(store_, &AppConfiguration::newWindowWidth, choices[std::size_t(tag)].value);
        refresh();
    });
    width_->setAccessibleName(localized("New window width"));
    widthRow_ = section_->addRow(controls::settingAnchor(
        new controls::LabeledRow(panes::infoTitle("New window width",
                                           "A window that opens as wide as the screen is brought down to this width. "
                                           "Other windows keep the size their app gives them.",
                                           core::diagrams::InfoDiagram::newWindowWidth),
                                 width_),
        "layout.new-window-width"));

    center_ = new controls::PopUpButton(optionsOf(LayoutChoices::centerModes()), -1, [this](int tag) {
        const auto& choices = LayoutChoices::centerModes();
        if (tag >= 0 && std::size_t(tag) < choices.size())
            core::store::setField(store_, &AppConfiguration::centerMode, choices[std::size_t(tag)].value);
        refresh();
    });
    center_->setAccessibleName(localized("Center the focused window"));
    centerRow_ = section_->addRow(controls::settingAnchor(
        new controls::LabeledRow(panes::infoTitle("Center the focused window",
                                           "Keeps the window you are using in the middle of the screen: always, never, "
                                           "or only when the strip is wider than the screen.",
                                           core::diagrams::InfoDiagram::centre),
                                 center_),
        "layout.center-mode"));

    dock_ = panes::namedToggle("Move the Dock to the left");
    // Reacting to clicked keeps refresh, which calls setChecked on this toggle, from writing the
    // setting again.
    connect(dock_, &QAbstractButton::clicked, this, [this](bool on) {
        // This setting lives beside the configuration rather than in it, so it has its own setter
        // in place of setField.
        store_.setMoveDockInVerticalMode(on);
        refresh();
    });
    dockRow_ = section_->addRow(controls::settingAnchor(
        new controls::LabeledRow(panes::rowTitle("Move the Dock to the left"), dock_), "layout.move-dock"));
    section_->setFooter(localized("When the strip runs up and down, Korvix moves the Dock to the left edge and restarts "
                                  "it once. It goes back when you switch direction, turn Korvix off or quit. Pausing "
                                  "leaves it where it is."));
    refresh();
}

// Also decides which rows are shown. The gap row stays in every mode, while orientation, new
// window width, centring and the Dock belong to the strip.
void EssentialsSection::refresh() {
    const AppConfiguration& c = store_.settings().configuration;
    gap_->setValue(c.gap);
    orientation_->setSelection(c.axis);
    // A width that is not among the choices gives -1, so the menu shows none as chosen instead of
    // a wrong one.
    width_->setSelection(tagOf(LayoutChoices::newWindowWidths(), c.newWindowWidth));
    center_->setSelection(tagOf(LayoutChoices::centerModes(), c.centerMode));
    dock_->setChecked(store_.settings().moveDockInVerticalMode);
    const bool strip = c.layoutMode == LayoutMode::strip;
    for (QWidget* row : {orientationRow_, widthRow_, centerRow_, dockRow_}) row->setVisible(strip);
    // The footer speaks of the Dock alone, so it goes when the Dock row does.
    section_->footer()->setVisible(strip);
}

SpacingSection::SpacingSection(core::store::AppStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    auto* section = new controls::FormSection(localized("Spacing"), this);
    bareColumn(this)->addWidget(section);
    presetsRow_ = new QWidget;
    auto* line = new QHBoxLayout(presetsRow_);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    line->addWidget(panes::rowTitle("Window spacing"), 1, Qt::AlignVCenter);
    section->addRow(controls::settingAnchor(presetsRow_, "layout.spacing-preset"));
    // The presets are made after presetsRow_ has its layout, because makePresets adds the control
    // to that layout.
    makePresets(!core::settings::matchingGapPreset(store_.settings().configuration));

    padding_ = new ValueSliderRow(SliderSpec::edgePadding(), [this](double padding) {
        core::store::setField(store_, &AppConfiguration::edgePadding, padding);
        refresh();
    });
    section->addRow(controls::settingAnchor(padding_, "layout.edge-padding"));
    refresh();
}

// Builds the control afresh, with a fourth option when the values match no preset. Callers pass
// whether that option is needed, and custom_ remembers it so that refresh can tell when the set of
// options has to change.
void SpacingSection::makePresets(bool custom) {
    if (presets_) {
        // It may be the control whose choice brought this change about.
        presets_->hide();
        presets_->deleteLater();
    }
    custom_ = custom;
    std::vector<Presets::Option> options;
    for (GapPreset preset : {GapPreset::none, GapPreset::comfortable, GapPreset::roomy})
        options.push_back({preset, localized(core::settings::title(preset))});
    // The empty value of this option is also what matchingGapPreset gives when nothing matches, so
    // selecting the match picks "Custom" with no special case.
    if (custom) options.push_back({std::nullopt, localized("Custom")});
    presets_ = new Presets(
        std::move(options), core::settings::matchingGapPreset(store_.settings().configuration),
        [this](std::optional<GapPreset> preset) {
            // "Custom" is where the values are already: nothing to write.
            if (preset)
                core::store::editConfiguration(store_,
                                               [&](AppConfiguration& c) { core::settings::apply(*preset, c); });
            // Choosing a preset while "Custom" is shown makes refresh replace the very control
            // whose callback is running, which is why the old one is deleted later and not at
            // once.
            refresh();
        },
        false, presetsRow_);
    presets_->setAccessibleName(localized("Window spacing"));
    presetsRow_->layout()->addWidget(presets_);
    // A replacement control needs its alignment set again, since the alignment belongs to the
    // widget's place in the layout.
    static_cast<QHBoxLayout*>(presetsRow_->layout())->setAlignment(presets_, Qt::AlignVCenter | Qt::AlignTrailing);
}

void SpacingSection::refresh() {
    const AppConfiguration& c = store_.settings().configuration;
    const auto matching = core::settings::matchingGapPreset(c);
    // Rebuilds just when "Custom" has to appear or go. Moving from a preset to unmatched values
    // turns custom_ from false to true and rebuilds once; further unmatched values leave the
    // control alone.
    if (bool(!matching) != custom_) makePresets(!matching);
    // Comes after the possible rebuild so that the selection lands on the control now in place.
    presets_->setSelection(matching);
    padding_->setValue(c.edgePadding);
}

}  // namespace korvix_ui::layout_pane
