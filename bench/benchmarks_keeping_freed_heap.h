#pragma once
// The body of a benchmark program's main for benchmarks of the engine's own
// work. The engine keeps its freed heap (engine/main); measured without that,
// large status documents mostly time the kernel faulting pages back in.

#include <benchmark/benchmark.h>

#include "base/heap_tuning.h"

namespace korvix::bench {

inline int run_benchmarks_keeping_freed_heap(int argc, char** argv) {
    korvix::keep_freed_heap();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace korvix::bench
