#pragma once
// The window server's list of on-screen windows, read at most once a frame. It
// is the costliest question an idle engine asks (a record for every window on
// the desktop), and the once-a-second checks that need it fall due in the same
// frame, so they share one reading instead of asking in turn.

#include <cstdint>
#include <optional>
#include <vector>

#include "ecs/resource.h"
#include "ecs/time.h"
#include "engine/manager/window_manager_api.h"

namespace korvix_engine::model {

class OnScreenWindows {
public:
    using Ids = std::optional<std::vector<platform::macos::WindowId>>;

    // The ids as read in frame `frame`: asked of the window server on the first
    // call of each frame. None when the window server gave no list.
    const Ids& in_frame(std::uint64_t frame, manager::WindowManagerApi& window_manager);

private:
    std::optional<std::uint64_t> read_in_frame_;
    Ids ids_;
};

// For a system: the frame's reading, which only lives for this frame, so
// keeping it is no change anyone reads.
inline const OnScreenWindows::Ids& on_screen_window_ids(ecs::ResMut<OnScreenWindows>& shared,
                                                        const ecs::FrameCount& frame,
                                                        manager::WindowManagerApi& window_manager) {
    return shared.bypass_change_detection().in_frame(frame.value, window_manager);
}

}  // namespace korvix_engine::model
