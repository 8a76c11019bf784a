/*
 * Drains a layout from the front, recursing into nested ones.
 */
#include "app/ui/controls/empty_layout.h"

#include <QLayout>
#include <QWidget>

namespace korvix_ui::controls {

void emptyLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            emptyLayout(inner);
        }
        // A nested layout is its own item, so it has to be emptied before this.
        delete item;
    }
}

}  // namespace korvix_ui::controls
