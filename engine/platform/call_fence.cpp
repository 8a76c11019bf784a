/*
 * Holds one settle function and a running number under the mutex, with an atomic flag beside them
 * so that a call with no writes out skips the lock.
 */
#include "engine/platform/call_fence.h"

#include <utility>

namespace korvix_engine::platform {

namespace {
thread_local bool in_passage = false;
}

CallFence::Passage::Passage() : outer_(in_passage) { in_passage = true; }

CallFence::Passage::~Passage() { in_passage = outer_; }

std::uint64_t CallFence::arm(std::function<void()> settle) {
    std::lock_guard lock(mutex_);
    settle_ = std::move(settle);
    armed_.store(true, std::memory_order_release);
    return ++writes_;
}

void CallFence::disarm(std::uint64_t writes) {
    std::lock_guard lock(mutex_);
    // A disarm for number 1 that comes after arm returned 2 must leave the newer settle in place.
    if (writes != writes_) return;
    settle_ = nullptr;
    armed_.store(false, std::memory_order_release);
}

void CallFence::before_call() {
    if (in_passage || !armed_.load(std::memory_order_acquire)) return;
    std::function<void()> settle;
    std::uint64_t writes = 0;
    {
        // Copied out so that settle runs with the mutex free: a disarm made meanwhile needs the
        // same lock.
        std::lock_guard lock(mutex_);
        settle = settle_;
        writes = writes_;
    }
    if (!settle) return;
    {
        // The calls a settling thread makes are the writes themselves.
        Passage passage;
        settle();
    }
    disarm(writes);
}

}  // namespace korvix_engine::platform
