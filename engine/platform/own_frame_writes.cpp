#include "engine/platform/own_frame_writes.h"

namespace korvix_engine::platform {

void OwnFrameWrites::note(std::span<const macos::WindowId> windows) {
    if (windows.empty()) return;
    const macos::Instant now = clock_->now();
    std::lock_guard lock(mutex_);
    for (macos::WindowId window : windows) written_[window] = now;
    // Forget old writes now and then, so the map holds only the windows that moved lately.
    if (now - last_prune_ < echo_window) return;
    last_prune_ = now;
    std::erase_if(written_, [&](const auto& entry) { return now - entry.second > echo_window; });
}

bool OwnFrameWrites::is_echo(const Event& event) const {
    WindowId id = 0;
    if (const auto* moved = event.get_if<events::WindowMoved>())
        id = moved->window_id;
    else if (const auto* resized = event.get_if<events::WindowResized>())
        id = resized->window_id;
    else
        return false;
    const auto window = static_cast<macos::WindowId>(id);
    const macos::Instant now = clock_->now();
    std::lock_guard lock(mutex_);
    const auto found = written_.find(window);
    return found != written_.end() && now - found->second <= echo_window;
}

std::size_t OwnFrameWrites::remembered() const {
    std::lock_guard lock(mutex_);
    return written_.size();
}

}  // namespace korvix_engine::platform
