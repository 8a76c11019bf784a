// korvix-engine: the process entry. Everything it does lives in the library so
// that it is tested in-process; see engine_entry.h.

#include <iostream>
#include <string>
#include <vector>

#include "base/heap_tuning.h"
#include "engine/main/engine_entry.h"

int main(int argc, char** argv) {
    korvix::keep_freed_heap();
    std::vector<std::string> args(argv, argv + argc);
    return korvix_engine::main::engine_main(args, std::cout, std::cerr);
}
