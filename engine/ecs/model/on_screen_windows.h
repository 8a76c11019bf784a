#pragma once
// The window server's list of on-screen windows. It is the costliest question an
// idle engine asks (a record for every window on the desktop, several
// milliseconds at a thousand windows), so the once-a-second checks that need it
// ask it on the task pool when they fall due (every_with_on_screen_list) and run
// in the first frame that finds the reading in, sharing it. A check that runs without asking
// first reads the list on the spot, once a frame.
//
// A reading is a frame or two old when it is used: a window opened meanwhile is
// missing from it and a window closed meanwhile is still in it. The checks take
// that into account (a window missing from the list is asked about directly).

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "ecs/resource.h"
#include "ecs/task_pool.h"
#include "ecs/time.h"
#include "engine/manager/window_manager_api.h"

namespace korvix_engine::model {

class OnScreenWindows {
public:
    using Ids = std::optional<std::vector<platform::macos::WindowId>>;
    using Reader = std::function<Ids()>;

    OnScreenWindows() = default;
    OnScreenWindows(OnScreenWindows&&) noexcept = default;
    OnScreenWindows& operator=(OnScreenWindows&&) noexcept = default;
    // Waits for a reading still under way, which may use the desktop.
    ~OnScreenWindows();

    // Starts a reading on `pool` unless one is under way or came in this frame,
    // and returns the number of the reading that answers. Without a pool the list
    // is read at once. Asking is no change anyone reads, so it works on a shared
    // resource.
    std::uint64_t request(std::uint64_t frame, const ecs::TaskPool* pool, const Reader& read) const;
    // Whether reading `number` (or a later one) is in, as seen in frame `frame`:
    // the first look of a frame takes in a finished reading, so every check of
    // one frame sees the same.
    bool has_arrived(std::uint64_t number, std::uint64_t frame) const;

    // The ids for a check in frame `frame`, in ascending order: the reading that
    // came in this frame, else the list read now. None when the window server
    // gave no list.
    const Ids& in_frame(std::uint64_t frame, manager::WindowManagerApi& window_manager);

private:
    struct Pending {
        std::mutex mutex;
        bool done = false;
        Ids ids;
    };
    void take_in(std::uint64_t frame) const;

    mutable std::shared_ptr<Pending> pending_;
    mutable std::optional<ecs::Task<void>> task_;
    mutable std::uint64_t pending_number_ = 0;
    mutable std::uint64_t arrived_number_ = 0;
    mutable std::optional<std::uint64_t> arrived_in_;
    mutable std::optional<std::uint64_t> looked_in_;
    mutable std::uint64_t next_number_ = 1;
    mutable Ids ids_;
};

// Whether `id` is in a reading (readings are in ascending order); a missing
// list holds nothing.
inline bool lists(const OnScreenWindows::Ids& ids, platform::macos::WindowId id) {
    return ids && std::binary_search(ids->begin(), ids->end(), id);
}

// For a system: the frame's reading, which only lives for this frame, so
// keeping it is no change anyone reads.
inline const OnScreenWindows::Ids& on_screen_window_ids(ecs::ResMut<OnScreenWindows>& shared,
                                                        const ecs::FrameCount& frame,
                                                        manager::WindowManagerApi& window_manager) {
    return shared.bypass_change_detection().in_frame(frame.value, window_manager);
}

}  // namespace korvix_engine::model
