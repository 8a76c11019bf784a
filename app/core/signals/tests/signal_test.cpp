/*
 * Checks how long a connection keeps its observer attached: to the end of its scope, through an
 * emission that removes it, and past the life of the signal.
 */
#include "app/core/signals/signal.h"

#include <gtest/gtest.h>

#include <optional>

namespace korvix_app::signals {
namespace {

TEST(Signal, ObserversHearInOrderUntilTheirConnectionEnds) {
    Signal<int> signal;
    std::vector<std::string> heard;
    Connection a = signal.connect([&](int v) { heard.push_back("a" + std::to_string(v)); });
    std::optional<Connection> b(signal.connect([&](int v) { heard.push_back("b" + std::to_string(v)); }));
    signal.emit(1);
    b.reset();
    signal.emit(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"a1", "b1", "a2"}));
    EXPECT_EQ(signal.observerCount(), 1u);
}

TEST(Signal, AnObserverRemovedDuringAnEmissionIsNotCalledAfterwards) {
    Signal<> signal;
    int laterCalls = 0;
    Connection later;
    Connection first = signal.connect([&] { later.disconnect(); });
    // Connected second, so the first observer ends it before its turn; the emission's copied list
    // still holds the entry but skips it.
    later = signal.connect([&] { ++laterCalls; });
    signal.emit();
    EXPECT_EQ(laterCalls, 0);
}

TEST(Signal, AConnectionMayOutliveItsSignal) {
    Connection c;
    {
        Signal<> signal;
        c = signal.connect([] {});
    }
    // The signal's list is gone, so only the entry's own flag is cleared.
    c.disconnect();
}

}  // namespace
}  // namespace korvix_app::signals
