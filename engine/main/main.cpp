// korvix-engine: the process entry. Everything it does lives in the library so
// that it is tested in-process; see engine_entry.h.

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "base/heap_tuning.h"
#include "engine/main/engine_entry.h"

int main(int argc, char** argv) {
    korvix::keep_freed_heap();
    // The application reads our output through a pipe; when it dies first, a
    // write must fail rather than end us before the windows are put back.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> args(argv, argv + argc);
    return korvix_engine::main::engine_main(args, std::cout, std::cerr);
}
