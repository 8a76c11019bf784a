#pragma once
// At a thousand windows the engine builds, compares and frees documents of about
// a megabyte, made of many small blocks, several times a second. glibc hands
// the freed top of its heap back to the system as soon as it passes 128 KiB
// and faults the same pages in again on the next build: most of the cost at
// that size. The engine keeps up to 64 MiB of freed heap instead, and serves
// blocks below 4 MiB from the heap rather than mapping each one.
//
// Kept heap is only reused by the threads that share it, and glibc gives each
// new thread an arena of its own up to eight a core: the task pool's workers
// and the threads that answer connections would each keep what they freed (a
// reply, a window's answers) in an arena nobody else takes from, and the
// process would grow with every thread that ever allocated. Two arenas are
// shared by every thread instead, so what one frees another reuses.

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace korvix {

inline constexpr int kHeapArenas = 2;

inline void keep_freed_heap() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, kHeapArenas);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
#endif
}

}  // namespace korvix
