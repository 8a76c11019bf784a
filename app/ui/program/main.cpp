// Korvix, the menu-bar application: everything is in the library.

#include "app/ui/program/program.h"

int main(int argc, char** argv) { return korvix_ui::program::run(argc, argv); }
