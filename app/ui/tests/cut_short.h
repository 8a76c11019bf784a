#pragma once
// Controls drawn narrower than their content, as a person sees them: a
// pop-up's choice ending in an ellipsis ("Alwa…"), a label clipped at its
// edge, a button or keycap squeezed below the size it needs. A control with
// an ideal size shows its content whole in every window, look and direction.

#include <string>
#include <vector>

class QWidget;

namespace korvix_ui::testing {

// Every control shown under `root` (itself included), as laid out now, that
// draws less than its content: one line each, naming the control (class,
// object name or accessible name), what it shows and what it should.
std::vector<std::string> controlsCutShort(const QWidget& root);

}  // namespace korvix_ui::testing
