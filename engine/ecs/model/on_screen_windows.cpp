/*
 * Runs at most one numbered reading of the window list at a time on a pool task, which leaves its
 * result in a shared Pending block. A later look moves the result into ids_ and notes its number
 * and frame, which the other methods compare with what their caller asks for.
 */
#include "engine/ecs/model/on_screen_windows.h"

#include <algorithm>
#include <utility>

namespace korvix_engine::model {

namespace {

// Sorted, so a check looks an id up without a set of its own.
OnScreenWindows::Ids in_order(OnScreenWindows::Ids ids) {
    if (ids) std::sort(ids->begin(), ids->end());
    return ids;
}

}  // namespace

OnScreenWindows::~OnScreenWindows() {
    // A moved-from object still has an engaged task_ but a null pending_, so both are tested
    // before waiting.
    if (task_ && pending_) task_->wait();
}

std::uint64_t OnScreenWindows::request(std::uint64_t frame, const ecs::TaskPool* pool, const Reader& read) const {
    take_in(frame);
    if (pending_) return pending_number_;
    // A list that in_frame read on the spot gets no number; 0 means no numbered reading has come
    // in yet, so one is started.
    if (arrived_in_ == frame && arrived_number_ != 0) return arrived_number_;
    const std::uint64_t number = next_number_++;
    if (pool == nullptr) {
        ids_ = in_order(read());
        arrived_number_ = number;
        arrived_in_ = frame;
        return number;
    }
    auto pending = std::make_shared<Pending>();
    pending_ = pending;
    pending_number_ = number;
    task_.emplace(pool->spawn([pending, read] {
        // The slow read runs before the lock is taken, so a frame that looks meanwhile is not held
        // up by it.
        Ids ids = in_order(read());
        std::lock_guard lock(pending->mutex);
        pending->ids = std::move(ids);
        pending->done = true;
    }));
    return number;
}

void OnScreenWindows::take_in(std::uint64_t frame) const {
    if (looked_in_ == frame || !pending_) return;
    looked_in_ = frame;
    std::lock_guard lock(pending_->mutex);
    if (!pending_->done) return;
    ids_ = std::move(pending_->ids);
    arrived_number_ = pending_number_;
    arrived_in_ = frame;
    pending_.reset();
    task_.reset();
}

bool OnScreenWindows::has_arrived(std::uint64_t number, std::uint64_t frame) const {
    take_in(frame);
    return arrived_number_ >= number;
}

const OnScreenWindows::Ids& OnScreenWindows::in_frame(std::uint64_t frame, manager::WindowManagerApi& window_manager) {
    take_in(frame);
    if (arrived_in_ != frame) {
        ids_ = in_order(window_manager.on_screen_window_ids());
        arrived_in_ = frame;
    }
    return ids_;
}

}  // namespace korvix_engine::model
