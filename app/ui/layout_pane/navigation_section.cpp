/*
 * Builds the rows for pointer, scrolling, gesture and window dragging settings from one shared
 * recipe for the toggles and two pop-up menus. Callbacks write one configuration field and then
 * call refresh(), which sets the controls from the store again. The finger hint is the exception
 * to this path: it comes from the store's trackpad availability, so the pane also calls refresh()
 * when that changes, without any setting having changed.
 */
#include "app/ui/layout_pane/navigation_section.h"

#include <QVBoxLayout>

#include "app/core/coding/enum_words.h"
#include "app/core/layout_pane/layout_choices.h"
#include "app/core/store/app_store.h"
#include "app/core/store/config_binding.h"
#include "app/ui/controls/form_section.h"
#include "app/ui/controls/localized.h"
#include "app/ui/controls/pop_up_button.h"
#include "app/ui/controls/setting_anchor.h"
#include "app/ui/controls/setting_row.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/controls/toggle.h"
#include "app/ui/panes/pane_rows.h"

namespace korvix_ui::layout_pane {

namespace {

namespace core = korvix_app;
using controls::localized;
using core::layout_pane::LayoutChoices;
using core::settings::AppConfiguration;
using core::settings::DragModifier;
using theme::Theme;

// The order here is the order of the menu. The stored value comes from the tag, not from the
// position, so reordering the list does not change what a choice means.
constexpr DragModifier dragModifiers[] = {DragModifier::off, DragModifier::controlCommand,
                                          DragModifier::optionCommand, DragModifier::controlOption};

}  // namespace

NavigationSection::NavigationSection(core::store::AppStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* section = new controls::FormSection(localized("Navigation"), this);
    column->addWidget(section);
    const AppConfiguration& c = store_.settings().configuration;

    // Adds one toggle row for a bool field of the configuration, named by a pointer to member, so
    // the same code reads the starting value and writes the new one. Rows appear in the order of
    // the calls.
    const auto toggle = [&](const char* title, const char* detail, std::optional<core::diagrams::InfoDiagram> diagram,
                            bool AppConfiguration::*field, const char* anchor) {
        // The callback outlives this constructor, so it copies the member pointer; capturing it by
        // reference would leave it dangling.
        auto* row = new controls::SettingToggle(title, detail, diagram, c.*field, [this, field](bool on) {
            core::store::setField(store_, field, on);
            refresh();
        });
        section->addRow(controls::settingAnchor(row, anchor));
        return row;
    };
    focusFollowsMouse_ = toggle("Focus follows mouse", "Focus a managed window when the pointer enters it.",
                                core::diagrams::InfoDiagram::focusFollowsMouse, &AppConfiguration::focusFollowsMouse,
                                "layout.focus-follows-mouse");
    mouseFollowsFocus_ = toggle("Mouse follows focus", "Move the pointer to a window when you focus it from the keyboard.",
                                core::diagrams::InfoDiagram::mouseFollowsFocus, &AppConfiguration::mouseFollowsFocus,
                                "layout.mouse-follows-focus");
    modifierScroll_ = toggle("Modifier + scroll",
                             "Hold Control and Option while scrolling to navigate the strip. Regular app scrolling is "
                             "unaffected.",
                             std::nullopt, &AppConfiguration::modifierScroll, "layout.modifier-scroll");
    gestures_ = toggle("Trackpad gestures", "Optional. Disable conflicting macOS swipe gestures in System Settings first.",
                       std::nullopt, &AppConfiguration::trackpadGestures, "layout.gestures");

    // The title and the hint share the label side of the row, one above the other, so hiding the
    // hint leaves a plain one-line title.
    auto* fingersLabel = new QWidget;
    auto* lines = new QVBoxLayout(fingersLabel);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    lines->addWidget(panes::rowTitle("Gesture fingers"));
    // Starts without text; refresh() at the end of the constructor fills or hides it.
    hint_ = new controls::ThemedLabel(QString(), theme::Typeface::detail(), Theme::inkMuted());
    hint_->setWordWrap(true);
    lines->addWidget(hint_);
    std::vector<controls::PopUpButton::Option> fingerOptions;
    // The tag of an option is the finger count itself, so the callback can store it without a
    // lookup: choosing tag 4 stores 4.
    for (const auto& choice : LayoutChoices::gestureFingers())
        fingerOptions.push_back({localized(choice.title), int(choice.value), false});
    // The menu works with int tags while the field is written as a 64-bit integer, hence the
    // conversions on the way in and out.
    fingers_ = new controls::PopUpButton(std::move(fingerOptions), int(c.gestureFingers), [this](int fingers) {
        core::store::setField(store_, &AppConfiguration::gestureFingers, std::int64_t(fingers));
        refresh();
    });
    fingers_->setAccessibleName(localized("Gesture fingers"));
    fingersRow_ = section->addRow(
        controls::settingAnchor(new controls::LabeledRow(fingersLabel, fingers_), "layout.gesture-fingers"));

    // Called here rather than beside the other toggles to place the row below the finger count.
    snap_ = toggle("Snap to windows", "A swipe or scroll comes to rest on a window instead of between two.",
                   core::diagrams::InfoDiagram::snap, &AppConfiguration::snapToWindows, "layout.snap-to-windows");

    std::vector<controls::PopUpButton::Option> dragOptions;
    // The tag is the enumerator's number, which the callback turns back into a DragModifier. That
    // is sound because the menu offers no tags but those made here.
    for (DragModifier modifier : dragModifiers)
        dragOptions.push_back({QString::fromStdString(LayoutChoices::dragModifierTitle(modifier)), int(modifier), false});
    drag_ = new controls::PopUpButton(std::move(dragOptions), int(c.dragModifier), [this](int tag) {
        core::store::setField(store_, &AppConfiguration::dragModifier, DragModifier(tag));
        refresh();
    });
    drag_->setAccessibleName(localized("Drag windows with"));
    section->addRow(controls::settingAnchor(
        new controls::LabeledRow(new controls::SettingRow("Drag windows with",
                                                          "Hold these keys and drag a window to move it. Drag near an "
                                                          "edge, or with the right button, to resize it."),
                                 drag_),
        "layout.drag-modifier"));
    // Comes last because refresh() touches the controls built above, including the finger row and
    // the hint that it may hide.
    refresh();
}

// Reads the configuration and the trackpad availability and writes nothing to the store, so the
// pane can call it for a change of either.
void NavigationSection::refresh() {
    const AppConfiguration& c = store_.settings().configuration;
    focusFollowsMouse_->setOn(c.focusFollowsMouse);
    mouseFollowsFocus_->setOn(c.mouseFollowsFocus);
    modifierScroll_->setOn(c.modifierScroll);
    gestures_->setOn(c.trackpadGestures);
    // The finger count stays stored while its row is hidden, and its menu is still updated below.
    fingersRow_->setVisible(c.trackpadGestures);
    fingers_->setSelection(int(c.gestureFingers));
    const auto hint = LayoutChoices::gestureHint(store_.trackpadAvailability());
    hint_->setText(hint ? QString::fromStdString(*hint) : QString());
    // Hidden rather than left empty, because an empty label would still take a line and its
    // spacing under the title.
    hint_->setVisible(hint.has_value());
    snap_->setOn(c.snapToWindows);
    drag_->setSelection(int(c.dragModifier));
}

}  // namespace korvix_ui::layout_pane
