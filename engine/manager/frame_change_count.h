#pragma once
// A count of changes to windows' cached frames, shared by the windows that
// report to it: whoever keeps something made from those frames notes the count
// and tells an unchanged set of frames by the count alone, without reading a
// frame. Windows may change their frames on task-pool threads.

#include <atomic>
#include <cstdint>

namespace korvix_engine::manager {

class FrameChangeCount {
public:
    // After the frame is stored, so a reader that sees the new count sees the frame.
    void note() { count_.fetch_add(1, std::memory_order_release); }
    std::uint64_t value() const { return count_.load(std::memory_order_acquire); }

private:
    std::atomic<std::uint64_t> count_{0};
};

}  // namespace korvix_engine::manager
