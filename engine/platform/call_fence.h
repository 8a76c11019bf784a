#pragma once
// Writes to other applications' windows that are still on their way (sent on
// worker threads while the main loop goes on) and the calls that must not
// overtake them. An application answers one call at a time in the order they
// come; a call made while the engine's own writes are out could reach the
// application before them, and a read could see the window where it was. So
// every call that messages an application first settles the writes: it runs
// those no thread has started and waits for the rest. Nothing waits while no
// writes are out, so a frame that makes no such call never waits for them.
//
// The writes themselves pass (they run inside a Passage), as do calls on a
// thread that is settling them.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

namespace korvix_engine::platform {

class CallFence {
public:
    // From now on calls settle first with `settle`, which runs and waits for
    // the writes just sent (from any thread, any number of times). Returns the
    // writes' number, for disarm.
    std::uint64_t arm(std::function<void()> settle);
    // The writes numbered `writes` ended: calls go straight through again
    // (unless later writes were armed since).
    void disarm(std::uint64_t writes);
    bool armed() const { return armed_.load(std::memory_order_acquire); }

    // Before a call that reaches an application: settles the writes out, if any.
    void before_call();

    // Marks this thread as running the writes: its own calls go through.
    class Passage {
    public:
        Passage();
        ~Passage();
        Passage(const Passage&) = delete;
        Passage& operator=(const Passage&) = delete;

    private:
        bool outer_;
    };

private:
    std::atomic<bool> armed_{false};
    std::mutex mutex_;
    std::function<void()> settle_;
    std::uint64_t writes_ = 0;
};

}  // namespace korvix_engine::platform
