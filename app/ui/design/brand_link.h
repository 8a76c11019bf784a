#pragma once
// Turns a button into a plain text link in the link colour: no bezel, a
// pointing hand, and the link role for automation (the dynamic property
// "korvix.role" = "link"). The colour follows light and dark appearances.
//
//   auto* more = new QPushButton(tr("Learn more"), parent);
//   brandLink(more);

class QAbstractButton;

namespace korvix_ui::design {

void brandLink(QAbstractButton* button);

}  // namespace korvix_ui::design
