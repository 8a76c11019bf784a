#pragma once
// The program `Korvix`: its entry, from the command line to the end of the process.

namespace korvix_ui::program {

// The whole life of the program; its exit status.
int run(int argc, char** argv);

}  // namespace korvix_ui::program
