// The engine's threads (connections, the task pool's workers) share a couple
// of heap arenas, so that what one of them frees another reuses: with an arena
// each, every thread that ever answered kept its freed replies to itself and
// the process grew with every request.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <latch>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "base/heap_tuning.h"

namespace {

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
// In a process of its own: arenas once made stay, whatever ran before. A
// thread's arena is a heap of its own, aligned to 64 MiB; blocks of the same
// arena (or of the main one) fall in the same 64 MiB region.
TEST(HeapTuningDeathTest, ThreadsThatAllocateAtOnceShareAFewArenas) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            korvix::keep_freed_heap();
            constexpr int kThreads = 16;
            std::latch allocated(kThreads + 1);
            std::latch done(1);
            std::mutex guard;
            std::set<std::uintptr_t> regions;
            std::vector<std::thread> threads;
            for (int i = 0; i < kThreads; ++i)
                threads.emplace_back([&] {
                    void* block = std::malloc(64 * 1024);
                    {
                        std::lock_guard lock(guard);
                        regions.insert(reinterpret_cast<std::uintptr_t>(block) >> 26);
                    }
                    allocated.arrive_and_wait();
                    done.wait();
                    std::free(block);
                });
            allocated.arrive_and_wait();
            done.count_down();
            for (std::thread& thread : threads) thread.join();
            std::fprintf(stderr, "regions: %zu\n", regions.size());
            std::exit(regions.size() <= std::size_t(korvix::kHeapArenas) + 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "regions: ");
}
#endif

}  // namespace
