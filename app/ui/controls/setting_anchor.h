#pragma once
// Search anchors of the settings panes. `settingAnchor(row, "layout.gap")`
// names the row with the id of its settings-index entry (its accessibility
// identifier and the target a search scrolls to), and paints the highlight
// behind it (the brand colour at 14 %, corner radius 8, reaching 8 points
// past the row on the left and right) while the highlighted setting of the
// pane holding it is exactly that id.
//
// The pane's root carries the highlighted setting (`setHighlightedSetting`);
// every anchor below it follows at once, with no animation of its own.

#include <QWidget>
#include <optional>
#include <string>
#include <string_view>

namespace korvix_ui::controls {

// Returns `content`, now an anchor.
QWidget* settingAnchor(QWidget* content, const std::string& id);

// The highlighted setting for every anchor under `root` (none: nothing is).
void setHighlightedSetting(QWidget* root, const std::optional<std::string>& id);
// The highlighted setting of the nearest root at or above `widget`.
std::optional<std::string> highlightedSetting(const QWidget* widget);

// The anchor with that id under `root`, else none.
QWidget* findAnchor(const QWidget* root, std::string_view id);
// Whether the anchor's highlight is drawn now.
bool anchorHighlighted(const QWidget* anchor);

}  // namespace korvix_ui::controls
