#pragma once
// The brand colour as the accent of a window's standard controls (selection,
// focus, highlighted items), following the appearance as it changes.

class QWidget;

namespace korvix_ui::controls {

void tintWithBrand(QWidget* window);

}  // namespace korvix_ui::controls
