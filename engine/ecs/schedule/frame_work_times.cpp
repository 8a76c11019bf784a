/*
 * Sorts each frame's busy time into a histogram and keeps the count, sum and maximum beside it,
 * from which the summary line is built. Nothing is reset here: a caller starts a new period by
 * assigning a fresh object.
 */
#include "engine/ecs/schedule/frame_work_times.h"

#include <algorithm>
#include <chrono>

#include <time.h>

#include "base/spdlog.h"

namespace korvix_engine::schedule {

namespace {

double in_ms(macos::Duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

std::size_t frame_work_bucket(macos::Duration work) {
    // Edges are inclusive and tried in rising order: 1.5 ms passes the 1 ms edge and lands in
    // bucket 1, 16 ms exactly in bucket 4, and 16.2 ms falls through to 5, the extra last slot of
    // counts_.
    for (std::size_t i = 0; i < kFrameWorkBucketEdgesMs.size(); ++i)
        if (work <= std::chrono::milliseconds(kFrameWorkBucketEdgesMs[i])) return i;
    return kFrameWorkBucketEdgesMs.size();
}

std::chrono::nanoseconds thread_cpu_time() {
    timespec now{};
    // A failed clock read yields zero instead of an error.
    if (::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) return {};
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

void FrameWorkTimes::add(macos::Duration work) {
    ++counts_[frame_work_bucket(work)];
    ++frames_;
    total_ += work;
    longest_ = std::max(longest_, work);
}

std::string FrameWorkTimes::summary() const {
    std::string text = fmt::format("{} frames busy:", frames_);
    for (std::size_t i = 0; i < kFrameWorkBucketEdgesMs.size(); ++i)
        text += fmt::format(" <={} ms {},", kFrameWorkBucketEdgesMs[i], counts_[i]);
    // With no frames counted the mean is given as 0.00, which avoids a division by zero.
    text += fmt::format(" >{} ms {}; longest {:.2f} ms, mean {:.2f} ms", kFrameWorkBucketEdgesMs.back(),
                        counts_.back(), in_ms(longest_), frames_ > 0 ? in_ms(total_) / double(frames_) : 0.0);
    return text;
}

}  // namespace korvix_engine::schedule
