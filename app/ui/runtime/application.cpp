#include "app/ui/runtime/application.h"

#include <QByteArray>

#include "app/ui/theme/theme.h"

namespace korvix_ui::runtime {

detail::PointsPerInch::PointsPerInch() {
    // Qt reads it for every screen, on every platform; the screens' own
    // resolution is only a guess at how far the user sits.
    qputenv("QT_FONT_DPI", QByteArray::number(mac));
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setFont(theme::Typeface::body().font());
}

}  // namespace korvix_ui::runtime
