#pragma once
// A widget drawn partly transparent, with everything inside it: an opacity
// effect while below 1, none once opaque again (an effect costs a picture of
// the widget at every repaint).

class QWidget;

namespace korvix_ui::motion {

void setWidgetOpacity(QWidget* widget, double opacity);
// 1 when no opacity effect is set.
double widgetOpacity(const QWidget* widget);

}  // namespace korvix_ui::motion
