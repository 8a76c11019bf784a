// The UI tests' entry: one application object for every test, on whatever Qt
// platform runs (offscreen in CI).

#include <gtest/gtest.h>

#include "app/ui/runtime/application.h"

int main(int argc, char** argv) {
    korvix_ui::runtime::Application application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
