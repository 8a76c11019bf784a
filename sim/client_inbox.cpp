/*
 * Threads add records with push and events with post, and a waiter in wait_until wakes to take
 * them. One mutex guards both queues, the count and the closed flag, while the listener has a
 * mutex of its own. After close, push and post do nothing, but events posted earlier can still be
 * taken.
 */
#include "sim/client_inbox.h"

namespace korvix::sim {

void ClientInbox::push(CallbackRecord record) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        records_.push_back(std::move(record));
    }
    // mutex_ is released by now, so a woken waiter can take it at once and the listener may call
    // has_work without a deadlock.
    changed_.notify_all();
    notify_listener();
}

void ClientInbox::set_listener(std::function<void()> listener) {
    std::lock_guard lock(listener_mutex_);
    listener_ = std::move(listener);
}

void ClientInbox::notify_listener() {
    std::lock_guard lock(listener_mutex_);
    // Runs under listener_mutex_, so the listener must not call set_listener or push, which would
    // lock it again.
    if (listener_) listener_();
}

void ClientInbox::post(const macos::AppEvent& event, bool at_start) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        // With A and B waiting, an event C posted at the start is taken first.
        if (at_start)
            events_.push_front(event);
        else
            events_.push_back(event);
        ++posted_;
    }
    changed_.notify_all();
}

std::vector<CallbackRecord> ClientInbox::take_records() {
    std::lock_guard lock(mutex_);
    std::vector<CallbackRecord> records(std::make_move_iterator(records_.begin()),
                                        std::make_move_iterator(records_.end()));
    records_.clear();
    return records;
}

std::optional<CallbackRecord> ClientInbox::take_record() {
    std::lock_guard lock(mutex_);
    if (records_.empty()) return std::nullopt;
    std::optional<CallbackRecord> record(std::move(records_.front()));
    records_.pop_front();
    return record;
}

std::optional<macos::AppEvent> ClientInbox::take_event() {
    std::lock_guard lock(mutex_);
    if (events_.empty()) return std::nullopt;
    macos::AppEvent event = events_.front();
    events_.pop_front();
    return event;
}

std::size_t ClientInbox::queued_records() {
    std::lock_guard lock(mutex_);
    return records_.size();
}

void ClientInbox::drop_queued_for(const Removal& removal) {
    std::lock_guard lock(mutex_);
    std::erase_if(records_, [&](const CallbackRecord& record) { return queued_for(record, removal); });
}

bool ClientInbox::wait_until(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    changed_.wait_until(lock, deadline,
                        [&] { return closed_ || !records_.empty() || !events_.empty(); });
    // Closing ends the wait too, but with nothing queued the answer is still false.
    return !records_.empty() || !events_.empty();
}

bool ClientInbox::has_work() {
    std::lock_guard lock(mutex_);
    return !records_.empty() || !events_.empty();
}

void ClientInbox::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        records_.clear();
    }
    changed_.notify_all();
}

bool ClientInbox::closed() {
    std::lock_guard lock(mutex_);
    return closed_;
}

std::uint64_t ClientInbox::posted_count() {
    std::lock_guard lock(mutex_);
    return posted_;
}

}  // namespace korvix::sim
