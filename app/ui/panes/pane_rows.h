#pragma once
// Small builders the settings panes' rows share: a row title, a title with
// its information button, a switch named for assistive technologies, and a
// pop-up of fixed English choices.

#include <QString>
#include <optional>
#include <string_view>

#include "app/core/diagrams/info_diagram.h"
#include "app/ui/controls/themed_label.h"

namespace korvix_ui::controls {
class InfoLabel;
class Toggle;
}  // namespace korvix_ui::controls

namespace korvix_ui::panes {

// English keys, localised here.
controls::ThemedLabel* rowTitle(std::string_view title);
controls::InfoLabel* infoTitle(std::string_view title, std::string_view info,
                               std::optional<korvix_app::diagrams::InfoDiagram> diagram);
controls::Toggle* namedToggle(std::string_view title);

}  // namespace korvix_ui::panes
