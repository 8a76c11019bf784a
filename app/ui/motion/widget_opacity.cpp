/*
 * Fades a widget through its graphics effect and reads the same value back.
 */
#include "app/ui/motion/widget_opacity.h"

#include <QGraphicsOpacityEffect>
#include <QWidget>

namespace korvix_ui::motion {

void setWidgetOpacity(QWidget* widget, double opacity) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (opacity >= 1) {
        // Clearing the effect also deletes it, as the widget owns it. An effect of another kind
        // casts to null here and is left alone.
        if (effect) widget->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

double widgetOpacity(const QWidget* widget) {
    const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(widget->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

}  // namespace korvix_ui::motion
