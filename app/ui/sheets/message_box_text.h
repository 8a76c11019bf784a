#pragma once
// A message box's informative text as plain text. The box's text format
// covers its main text only: Qt reads the informative text as rich text
// whenever it looks like markup, so a name or a message from outside that
// holds "<b>" or "&lt;" would be drawn as markup.

#include <QString>

class QMessageBox;

namespace korvix_ui::sheets {

void setPlainInformativeText(QMessageBox& box, const QString& text);

}  // namespace korvix_ui::sheets
