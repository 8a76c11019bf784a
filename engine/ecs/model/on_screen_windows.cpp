#include "engine/ecs/model/on_screen_windows.h"

namespace korvix_engine::model {

const OnScreenWindows::Ids& OnScreenWindows::in_frame(std::uint64_t frame, manager::WindowManagerApi& window_manager) {
    if (read_in_frame_ != frame) {
        ids_ = window_manager.on_screen_window_ids();
        read_in_frame_ = frame;
    }
    return ids_;
}

}  // namespace korvix_engine::model
