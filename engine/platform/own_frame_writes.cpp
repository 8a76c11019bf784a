/*
 * Remembers which windows the engine itself moved or resized lately, so that the resulting
 * notifications can be told from the user's actions. The note methods stamp a window with the
 * current time and may count expected echoes; is_echo looks only at the time, while take_move_echo
 * and take_resize_echo also use up one counted echo. Everything lives in written_ under mutex_,
 * and entries lapse after echo_window.
 */
#include "engine/platform/own_frame_writes.h"

namespace korvix_engine::platform {

// Requires mutex_ to be held. Pruning happens at most once per echo_window, so a lapsed entry can
// still be found here; its counters restart at zero.
OwnFrameWrites::Written& OwnFrameWrites::stamp(macos::WindowId window, macos::Instant now) {
    // Forget old writes now and then, so the map holds only the windows that moved lately.
    if (now - last_prune_ >= echo_window) {
        last_prune_ = now;
        std::erase_if(written_, [&](const auto& entry) { return now - entry.second.at > echo_window; });
    }
    Written& written = written_[window];
    if (now - written.at > echo_window) written.unanswered_moves = written.unanswered_resizes = 0;  // lapsed, not yet pruned
    written.at = now;
    return written;
}

void OwnFrameWrites::note_resizes(std::span<const macos::WindowId> windows) {
    if (windows.empty()) return;
    const macos::Instant now = clock_->now();
    std::lock_guard lock(mutex_);
    // Renews only the time, so is_echo will match but take_resize_echo gains nothing;
    // note_resize_echoes is what counts.
    for (macos::WindowId window : windows) stamp(window, now);
}

void OwnFrameWrites::note_moves(std::span<const macos::WindowId> windows) {
    if (windows.empty()) return;
    const macos::Instant now = clock_->now();
    std::lock_guard lock(mutex_);
    for (macos::WindowId window : windows) ++stamp(window, now).unanswered_moves;
}

void OwnFrameWrites::forget_moves(std::span<const macos::WindowId> windows) {
    if (windows.empty()) return;
    std::lock_guard lock(mutex_);
    for (macos::WindowId window : windows)
        if (const auto found = written_.find(window); found != written_.end() && found->second.unanswered_moves > 0)
            --found->second.unanswered_moves;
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
    return found != written_.end() && now - found->second.at <= echo_window;
}

void OwnFrameWrites::note_resize_echoes(std::span<const macos::WindowId> windows) {
    if (windows.empty()) return;
    const macos::Instant now = clock_->now();
    std::lock_guard lock(mutex_);
    for (macos::WindowId window : windows) ++stamp(window, now).unanswered_resizes;
}

// The member pointer selects which counter to use. After two noted moves, two calls within
// echo_window return true and a third returns false, while is_echo would still say true. Taking an
// echo does not renew the time.
bool OwnFrameWrites::take_echo(macos::WindowId window, std::uint32_t Written::*unanswered) {
    const macos::Instant now = clock_->now();
    std::lock_guard lock(mutex_);
    const auto found = written_.find(window);
    if (found == written_.end() || now - found->second.at > echo_window || found->second.*unanswered == 0)
        return false;
    --(found->second.*unanswered);
    return true;
}

bool OwnFrameWrites::take_move_echo(macos::WindowId window) { return take_echo(window, &Written::unanswered_moves); }

bool OwnFrameWrites::take_resize_echo(macos::WindowId window) {
    return take_echo(window, &Written::unanswered_resizes);
}

// Includes lapsed entries that no stamp has pruned yet.
std::size_t OwnFrameWrites::remembered() const {
    std::lock_guard lock(mutex_);
    return written_.size();
}

}  // namespace korvix_engine::platform
