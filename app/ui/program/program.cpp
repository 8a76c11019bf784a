#include "app/ui/program/program.h"

#include <QApplication>

#include "app/ui/theme/theme.h"

namespace korvix_ui::program {

int run(int argc, char** argv) {
    QApplication application(argc, argv);
    theme::FontRegistry::registerBundledFonts();
    return 0;
}

}  // namespace korvix_ui::program
