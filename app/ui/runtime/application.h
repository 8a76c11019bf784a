#pragma once
// The application object of every program that shows Korvix's views (the
// program, its UI tests and benchmarks). Text is measured as on a Mac: a
// point of text is a point of a window (72 to the inch), where Qt elsewhere
// takes 96 and draws every size a third larger than the window it sits in
// was made for. Widgets that name no font get the system font of a Mac, 13
// points. Make it before any other Qt object, in place of a QApplication.

#include <QApplication>

namespace korvix_ui::runtime {

namespace detail {
// Made before the QApplication base: the resolution text is measured at must
// be in place when Qt reads its screens.
struct PointsPerInch {
    static constexpr int mac = 72;
    PointsPerInch();
};
}  // namespace detail

class Application final : private detail::PointsPerInch, public QApplication {
public:
    Application(int& argc, char** argv);
};

}  // namespace korvix_ui::runtime
