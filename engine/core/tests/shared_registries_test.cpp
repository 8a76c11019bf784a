/*
 * Tests state that several threads or windows share, plus some plain tables and sums beside it.
 * The registry and the passthrough cell both hand out shared pointers, so a record or list that
 * has been dropped or replaced stays valid for whoever still holds it. The threaded tests count
 * events in atomics and compare the totals after joining. The remaining tests check the order of
 * the notification lists and the far edge of windows, including sums beyond 32 bits.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>
#include <vector>

#include "engine/core/ax_notifications.h"
#include "engine/core/enhanced_ui_registry.h"
#include "engine/core/passthrough_keys.h"
#include "engine/core/window_far_edge.h"

namespace korvix_engine::core {
namespace {

using config::ModifierMask;

// The expectations pin positions as well as contents: first, third and last for the application
// list, size and both ends for the window list.
TEST(AxNotifications, ListsInRegistrationOrder) {
    EXPECT_EQ(AX_APPLICATION_NOTIFICATIONS.front(), "AXCreated");
    EXPECT_EQ(AX_APPLICATION_NOTIFICATIONS[2], "AXFocusedUIElementChanged");
    EXPECT_EQ(AX_APPLICATION_NOTIFICATIONS.back(), "AXMenuClosed");
    EXPECT_EQ(AX_WINDOW_NOTIFICATIONS.size(), 4u);
    EXPECT_EQ(AX_WINDOW_NOTIFICATIONS.front(), "AXUIElementDestroyed");
    EXPECT_EQ(AX_WINDOW_NOTIFICATIONS.back(), "AXTitleChanged");
}

TEST(EnhancedUiRegistry, OneRecordPerProcessThatOutlivesItsEntry) {
    EnhancedUiRegistry registry;
    const auto first = registry.state_for(42);
    EXPECT_EQ(registry.state_for(42), first);
    EXPECT_NE(registry.state_for(43), first);
    EXPECT_EQ(first->guard_count, 0u);
    EXPECT_FALSE(first->known_off);
    EXPECT_FALSE(first->switched_off);

    first->known_off = true;
    registry.forget(42);
    registry.forget(42);    // already gone: nothing happens
    registry.forget(4242);  // never there
    // A window object that holds the record keeps using it...
    EXPECT_TRUE(first->known_off);
    // The registry has let go of its reference, so the test holds the only one. This has to be
    // checked before the next state_for, which makes a separate record.
    EXPECT_EQ(first.use_count(), 1);
    // ...while a new process with the same id starts afresh.
    const auto fresh = registry.state_for(42);
    EXPECT_NE(fresh, first);
    EXPECT_FALSE(fresh->known_off);
}

TEST(EnhancedUiRegistry, ProcessWideTableSurvivesConcurrentUse) {
    constexpr ProcessId pid = 987654;
    std::vector<std::thread> threads;
    // Counted outside the records because forgetting the process drops its record, and guard_count
    // starts again from zero in the next one.
    std::atomic<int> guards_taken{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                if (t == 0 && i % 10 == 0) {
                    forget_enhanced_ui_state(pid);
                    continue;
                }
                const auto state = enhanced_ui_state_for(pid);
                // The lock guards the plain guard_count increment. It is declared after the shared
                // pointer, so it is released first; were this thread the last holder, the mutex
                // would otherwise be destroyed while locked.
                std::lock_guard lock(state->mutex);
                ++state->guard_count;
                ++guards_taken;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    // Thread 0 forgets on every tenth of its 500 rounds, which is 50 rounds without a guard: 2000
    // - 50 = 1950.
    EXPECT_EQ(guards_taken.load(), 4 * 500 - 50);
    // The table belongs to the whole process, so the entry is removed to keep it from reaching
    // other tests.
    forget_enhanced_ui_state(pid);
}

TEST(PassthroughKeys, ReadersKeepTheirSnapshotAcrossAStore) {
    PassthroughKeysCell cell;
    // A new cell holds an empty list and not a null pointer, so readers can dereference a load
    // without a check.
    EXPECT_TRUE(cell.load()->empty());

    // Key 4 is bound with either cmd key and key 12 with no modifier at all. The checks below read
    // the held snapshot after the cell has been emptied.
    cell.store({{4, ModifierMask::CMD}, {12, ModifierMask{}}});
    auto snapshot = cell.load();
    cell.store({});
    EXPECT_EQ(snapshot->size(), 2u);
    EXPECT_TRUE(cell.load()->empty());
    EXPECT_EQ(cell.load(), cell.load());  // a load copies nothing

    EXPECT_TRUE(is_passthrough(*snapshot, 4, ModifierMask::LCMD));
    // Matching follows the rules for modifier masks, so an extra fn is enough to refuse the key.
    EXPECT_FALSE(is_passthrough(*snapshot, 4, ModifierMask::LCMD | ModifierMask::FN));
    EXPECT_TRUE(is_passthrough(*snapshot, 12, ModifierMask{}));
    EXPECT_FALSE(is_passthrough(*snapshot, 12, ModifierMask::LSHIFT));
    EXPECT_FALSE(is_passthrough(*cell.load(), 4, ModifierMask::LCMD));

    EXPECT_EQ(&passthrough_keys(), &passthrough_keys());

    // A replaced list lives exactly as long as its last reader holds it.
    std::weak_ptr<const PassthroughKeys> replaced = snapshot;
    cell.store({{1, ModifierMask{}}});
    EXPECT_FALSE(replaced.expired());
    // The cell let go of this list at an earlier store, so the snapshot is its last owner and the
    // reset frees it.
    snapshot.reset();
    EXPECT_TRUE(replaced.expired());
}

TEST(PassthroughKeys, ReadersAndAWriterOnDifferentThreads) {
    PassthroughKeysCell cell;
    std::atomic<bool> done{false};
    std::vector<std::thread> readers;
    std::atomic<long> torn{0};
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            while (!done.load()) {
                const auto keys = cell.load();
                // Every stored list holds n copies of key n: a mixed list would be torn.
                for (const auto& key : *keys) torn += key.code != keys->size();
            }
        });
    }
    // Two writers: stores are serialised, readers never wait for them.
    std::thread other_writer([&] {
        // With n = 3 the list is three copies of key 3, so its size equals every code in it. The
        // list for n = 0 is empty and gives readers nothing to compare.
        for (config::KeyCode n = 0; n < 100; ++n) {
            cell.store(PassthroughKeys(n, PassthroughKey{n, ModifierMask::ALT}));
        }
    });
    for (config::KeyCode n = 100; n < 200; ++n) {
        cell.store(PassthroughKeys(n, PassthroughKey{n, ModifierMask::ALT}));
    }
    other_writer.join();
    // Stored after the other writer has finished. Without it the last list could be that writer's
    // 99 keys or this thread's 199, and the size check below would depend on timing.
    cell.store(PassthroughKeys(199, PassthroughKey{199, ModifierMask::ALT}));
    done = true;
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(cell.load()->size(), 199u);
}

TEST(WindowFarEdge, AlongEitherAxisAndOverSets) {
    const WindowGeometry window{100, 40, 300, 200};
    EXPECT_EQ(window_far_edge(LayoutAxis::Horizontal, window), 400);
    EXPECT_EQ(window_far_edge(LayoutAxis::Vertical, window), 240);

    using Maybe = std::optional<WindowGeometry>;
    EXPECT_EQ(max_window_far_edge(LayoutAxis::Horizontal, std::vector<Maybe>{}), std::nullopt);
    EXPECT_EQ(max_window_far_edge(LayoutAxis::Horizontal, std::vector<Maybe>{std::nullopt, std::nullopt}),
              std::nullopt);
    // The edges are -50 + 10 = -40 and -20 + 10 = -10. The greatest is -10; a search that started
    // from zero would wrongly give 0. The reversed list shows that the order does not matter.
    const std::vector<Maybe> negative = {WindowGeometry{-50, 0, 10, 10}, std::nullopt,
                                         WindowGeometry{-20, 0, 10, 10}};
    EXPECT_EQ(max_window_far_edge(LayoutAxis::Horizontal, negative), -10);
    const std::vector<Maybe> reversed(negative.rbegin(), negative.rend());
    EXPECT_EQ(max_window_far_edge(LayoutAxis::Horizontal, reversed), -10);
    EXPECT_EQ(max_window_far_edge(LayoutAxis::Vertical, std::vector<Maybe>{std::nullopt, window}), 240);

    // A window scrolled far out must not wrap to a large negative edge.
    constexpr auto max32 = std::numeric_limits<std::int32_t>::max();
    constexpr auto min32 = std::numeric_limits<std::int32_t>::min();
    // The sum is 95 above the 32-bit maximum and is held at the maximum; the next one is 100 below
    // the minimum and is held there.
    EXPECT_EQ(window_far_edge(LayoutAxis::Horizontal, WindowGeometry{max32 - 5, 0, 100, 0}), max32);
    EXPECT_EQ(window_far_edge(LayoutAxis::Vertical, WindowGeometry{0, min32, 0, -100}), min32);
}

}  // namespace
}  // namespace korvix_engine::core
