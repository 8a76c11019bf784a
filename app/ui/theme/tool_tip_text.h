#pragma once
// Tooltips show outside text (window titles, names) as written: Qt reads a
// tooltip that looks like markup as rich text, so the text is escaped and
// marked as rich text itself, each line break kept. No text gives no tooltip.

#include <QString>
#include <string_view>

namespace korvix_ui::theme {

QString toolTipText(std::string_view text);

}  // namespace korvix_ui::theme
