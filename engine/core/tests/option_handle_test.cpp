/*
 * Tests that threads reading options through a handle see complete snapshots while another thread
 * replaces them, and that two handles built separately do not affect each other.
 */
#include "engine/core/option_handle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace korvix_engine::config {
namespace {

InnerConfig with_width(std::uint16_t width) {
    InnerConfig inner;
    inner.options.sliver_width = width;
    inner.options.menubar_height = width;  // always equal within one snapshot
    return inner;
}

TEST(OptionHandle, ReadersAlwaysSeeWholeSnapshotsWhileReloadsSwapThem) {
    const Config config(with_width(1));
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::atomic<int> reads{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&, copy = config] {
            while (!done.load()) {
                // Both fields are read from one held snapshot. Fetching a snapshot for each field
                // could straddle a replace and count a tear that never happened.
                const std::shared_ptr<const InnerConfig> snapshot = copy.snapshot();
                if (snapshot->options.sliver_width != snapshot->options.menubar_height) ++torn;
                ++reads;
            }
        });
    }
    // The last width stored is 1999, which the final check expects.
    for (std::uint16_t width = 2; width < 2000; ++width) config.replace(with_width(width));
    while (reads.load() < 1000) std::this_thread::yield();
    // Set only after 1000 reads, so the test cannot pass without readers having run, and before
    // the joins, which would otherwise wait forever.
    done = true;
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(config.sliver_width(), 1999);
}

TEST(OptionHandle, SeparateHandlesHaveSeparateCells) {
    const Config first(with_width(3));
    const Config second(with_width(3));
    second.replace(with_width(8));
    EXPECT_EQ(first.sliver_width(), 3);
    EXPECT_EQ(second.sliver_width(), 8);
}

}  // namespace
}  // namespace korvix_engine::config
