/*
 * Builds two groups of setting rows and keeps them in step with the store's configuration. A
 * control's callback writes one field with setField() and then calls refresh(), which reads the
 * configuration again and sets the controls from it, so they end up showing what the store holds
 * rather than what was clicked. Both constructors end with refresh(), which uses the member
 * pointers without checking them and so needs the controls to exist by then. The pane calls the
 * same refresh() when the settings change elsewhere.
 */
#include "app/ui/layout_pane/focus_motion_sections.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/core/layout_pane/layout_choices.h"
#include "app/core/store/app_store.h"
#include "app/core/store/config_binding.h"
#include "app/ui/controls/accent_link.h"
#include "app/ui/controls/form_section.h"
#include "app/ui/controls/info_button.h"
#include "app/ui/controls/localized.h"
#include "app/ui/controls/setting_anchor.h"
#include "app/ui/controls/toggle.h"
#include "app/ui/design/brand_link.h"
#include "app/ui/layout_pane/color_well.h"
#include "app/ui/layout_pane/value_slider_row.h"
#include "app/ui/panes/pane_rows.h"

namespace korvix_ui::layout_pane {

namespace {

namespace core = korvix_app;
using controls::localized;
using core::layout_pane::BorderColor;
using core::settings::AppConfiguration;

// BorderColor::read() gives the channels as fractions of 1, which is what fromRgbF() takes:
// "#9cd7b5" comes out as 156/255, 215/255 and 181/255.
QColor wellColor(const std::string& stored) {
    const auto c = BorderColor::read(stored);
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue));
}

// Gives the owner a layout without margins, so the section fills it edge to edge. The owner is the
// section's parent and deletes it; callers may keep the returned pointer for as long as the owner
// lives. Call it once per owner, as a widget takes one layout.
controls::FormSection* sectionIn(QWidget* owner, const char* header) {
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    auto* section = new controls::FormSection(localized(header), owner);
    column->addWidget(section);
    return section;
}

}  // namespace

FocusSection::FocusSection(core::store::AppStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    auto* section = sectionIn(this, "Focus");

    border_ = panes::namedToggle("Show focus border");
    // Listens to clicked rather than toggled: setChecked() in refresh() does not emit clicked, so
    // showing a stored value never writes it back.
    connect(border_, &QAbstractButton::clicked, this, [this](bool on) {
        core::store::setField(store_, &AppConfiguration::focusBorder, on);
        refresh();
    });
    section->addRow(controls::settingAnchor(
        new controls::LabeledRow(panes::infoTitle("Show focus border",
                                           "A thin line in the colour you choose around the window you are using.",
                                           core::diagrams::InfoDiagram::focusBorder),
                                 border_),
        "appearance.border"));

    auto* colorControls = new QWidget;
    auto* line = new QHBoxLayout(colorControls);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    // Writes the default as the very text the configuration declares. Once the store holds it,
    // offersDefault() has nothing to offer and refresh() hides this link.
    useDefault_ = new controls::AccentLink(localized("Use default color"), std::nullopt, [this] {
        core::store::setField(store_, &AppConfiguration::borderColor,
                              std::string(AppConfiguration::defaultBorderColor));
        refresh();
    });
    design::brandLink(useDefault_);
    line->addWidget(useDefault_);
    // The chosen colour is stored as text, not as a QColor: the fractions (1, 0.5, 0) become
    // "#FF8000".
    well_ = new ColorWell(wellColor(store_.settings().configuration.borderColor), [this](const QColor& chosen) {
        core::store::setField(store_, &AppConfiguration::borderColor,
                              BorderColor::written({chosen.redF(), chosen.greenF(), chosen.blueF()}));
        refresh();
    });
    well_->setAccessibleName(localized("Border color"));
    line->addWidget(well_);
    // Keeps the whole row, so that refresh() can hide the title together with the link and the
    // well.
    colorRow_ = section->addRow(controls::settingAnchor(
        new controls::LabeledRow(panes::rowTitle("Border color"), colorControls), "appearance.border-color"));

    dim_ = panes::namedToggle("Dim inactive windows");
    connect(dim_, &QAbstractButton::clicked, this, [this](bool on) {
        core::store::setField(store_, &AppConfiguration::dimInactive, on);
        refresh();
    });
    section->addRow(controls::settingAnchor(
        new controls::LabeledRow(
            panes::infoTitle("Dim inactive windows",
                      "Windows you are not using fade back a little, so the one you are working in stands out.",
                      core::diagrams::InfoDiagram::dimInactive),
            dim_),
        "appearance.dim"));
    refresh();
}

// Shows the stored configuration without writing anything, so it may be called at any time after
// construction.
void FocusSection::refresh() {
    const AppConfiguration& c = store_.settings().configuration;
    border_->setChecked(c.focusBorder);
    // Hiding the row leaves borderColor as it is stored, so the same colour is back when the
    // border is turned on again.
    colorRow_->setVisible(c.focusBorder);
    useDefault_->setVisible(BorderColor::offersDefault(c.borderColor));
    well_->setColor(wellColor(c.borderColor));
    dim_->setChecked(c.dimInactive);
}

MotionSection::MotionSection(core::store::AppStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    auto* section = sectionIn(this, "Motion");
    reduce_ = new controls::SettingToggle("Reduce motion", "Place windows immediately without animated transitions.",
                                          std::nullopt, store_.settings().configuration.reducedMotion, [this](bool on) {
                                              core::store::setField(store_, &AppConfiguration::reducedMotion, on);
                                              refresh();
                                          });
    section->addRow(controls::settingAnchor(reduce_, "appearance.reduce-motion"));
    animation_ = new ValueSliderRow(core::layout_pane::SliderSpec::animation(), [this](double milliseconds) {
        core::store::setField(store_, &AppConfiguration::animationMilliseconds, milliseconds);
        refresh();
    });
    section->addRow(controls::settingAnchor(animation_, "layout.animation"));
    // Gives the slider its first value; unlike the toggle above, it was built without one.
    refresh();
}

void MotionSection::refresh() {
    const AppConfiguration& c = store_.settings().configuration;
    reduce_->setOn(c.reducedMotion);
    animation_->setValue(c.animationMilliseconds);
    // The stored duration stays visible on the disabled row: with 180 ms stored, it still reads
    // "180 ms" while motion is reduced.
    animation_->setEnabled(!c.reducedMotion);
}

}  // namespace korvix_ui::layout_pane
