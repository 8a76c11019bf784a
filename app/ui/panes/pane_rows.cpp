/*
 * Each builder looks up its English key through `localized` and returns a new widget without a
 * parent, so the caller has to give it one that will own it.
 */
#include "app/ui/panes/pane_rows.h"

#include "app/ui/controls/info_button.h"
#include "app/ui/controls/localized.h"
#include "app/ui/controls/toggle.h"

namespace korvix_ui::panes {

using controls::localized;

controls::ThemedLabel* rowTitle(std::string_view title) {
    auto* label = new controls::ThemedLabel(localized(title), theme::Typeface::rowTitle(), theme::Theme::ink());
    label->setWordWrap(true);
    return label;
}

controls::InfoLabel* infoTitle(std::string_view title, std::string_view info,
                               std::optional<korvix_app::diagrams::InfoDiagram> diagram) {
    auto* label = new controls::InfoLabel(localized(title), localized(info), diagram);
    label->setFont(theme::Typeface::rowTitle().font());
    return label;
}

controls::Toggle* namedToggle(std::string_view title) {
    // The title goes only into the accessible name; nothing here draws it beside the switch.
    auto* toggle = new controls::Toggle;
    toggle->setAccessibleName(localized(title));
    return toggle;
}

}  // namespace korvix_ui::panes
