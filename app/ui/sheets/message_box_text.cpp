#include "app/ui/sheets/message_box_text.h"

#include <QLabel>
#include <QMessageBox>

namespace korvix_ui::sheets {

void setPlainInformativeText(QMessageBox& box, const QString& text) {
    box.setInformativeText(text);
    // The box makes the label on the first informative text and keeps it; it
    // is found by what it shows rather than by Qt's private name for it.
    for (QLabel* label : box.findChildren<QLabel*>())
        if (label->text() == text) label->setTextFormat(Qt::PlainText);
}

}  // namespace korvix_ui::sheets
