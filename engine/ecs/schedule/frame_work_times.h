#pragma once
// How long the main loop is busy in each frame, from the end of its run-loop
// wait to the start of the next one, counted in a few buckets. A frame that
// holds the loop delays every socket request and event that arrives meanwhile,
// so the longest frames, not the mean, are what a user feels while a strip
// scrolls. Kept only while its debug log target is on.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/platform/macos/clock_port.h"

namespace korvix_engine::schedule {

namespace macos = platform::macos;

// Frames of up to 1, 2, 4, 8 and 16 ms, and longer ones.
inline constexpr std::array<std::int64_t, 5> kFrameWorkBucketEdgesMs = {1, 2, 4, 8, 16};

// The bucket of one frame's busy time: the first edge it does not exceed, or
// the last bucket past every edge.
std::size_t frame_work_bucket(macos::Duration work);

// The CPU time the calling thread has used so far. A frame's busy time also
// holds waits for the desktop and spells the machine gave the thread no CPU;
// its CPU time is what the loop itself computed.
std::chrono::nanoseconds thread_cpu_time();

class FrameWorkTimes {
public:
    void add(macos::Duration work);
    std::uint64_t frames() const { return frames_; }
    // "<n> frames busy: <=1 ms a, <=2 ms b, ..., >16 ms f; longest x ms, mean y ms".
    std::string summary() const;

private:
    std::array<std::uint64_t, kFrameWorkBucketEdgesMs.size() + 1> counts_{};
    std::uint64_t frames_ = 0;
    macos::Duration total_{};
    macos::Duration longest_{};
};

}  // namespace korvix_engine::schedule
