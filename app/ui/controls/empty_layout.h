#pragma once
// Takes every item out of a layout that a view fills again: its widgets are
// hidden at once and let go after this turn (one of them may be handling the
// click that asked for the change).

class QLayout;

namespace korvix_ui::controls {

void emptyLayout(QLayout* layout);

}  // namespace korvix_ui::controls
