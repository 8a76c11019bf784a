/*
 * Holds the last published status behind one mutex and wakes two kinds of waiter: those waiting
 * for the revision to move, and those waiting for a running turn to end. Publishing goes through
 * one compare-and-store step, so an equal document keeps the same shared object. A vouch names
 * such an object by pointer, and a later change of document therefore voids it without the vouch
 * being touched.
 */
#include "engine/service/status_monitor.h"

#include <utility>

namespace korvix_engine::service {

korvix::json::Value status_with_revision(const korvix::json::Object& document, std::uint64_t revision) {
    korvix::json::Object copy = document;
    copy.set("revision", revision);
    return copy;
}

// Compact text with sorted keys has one form per value, so comparing texts
// compares the documents.
StatusMonitor::Stored StatusMonitor::replace(StatusText written, std::optional<korvix::json::Object> document) {
    Stored stored;
    {
        std::lock_guard lock(mutex_);
        // Publishing A, A, B gives revisions 1, 1, 2: the second A keeps the first one's object,
        // so a vouch for it stays good.
        if (!latest_ || latest_->written() != written) {
            ++revision_;
            latest_ = document ? std::make_shared<const PublishedStatus>(std::move(written), std::move(*document), revision_)
                               : std::make_shared<const PublishedStatus>(std::move(written), revision_);
            stored.changed = true;
        }
        stored.published = latest_;
    }
    if (stored.changed) changed_.notify_all();
    return stored;
}

std::shared_ptr<const PublishedStatus> StatusMonitor::publish(korvix::json::Object document) {
    StatusText written = StatusText::of(document);
    return replace(std::move(written), std::move(document)).published;
}

std::shared_ptr<const PublishedStatus> StatusMonitor::publish(StatusText written) {
    return replace(std::move(written), std::nullopt).published;
}

bool StatusMonitor::store(korvix::json::Object document) {
    StatusText written = StatusText::of(document);
    return replace(std::move(written), std::move(document)).changed;
}

std::shared_ptr<const PublishedStatus> StatusMonitor::latest() const {
    std::lock_guard lock(mutex_);
    return latest_;
}

std::shared_ptr<const PublishedStatus> StatusMonitor::wait_for_revision_change(
    std::uint64_t known, std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    // Before the first publication revision_ is 0, which differs from a known of 7; the test of
    // latest_ keeps such a caller waiting instead of returning nothing at once.
    changed_.wait_until(lock, deadline, [&] { return latest_ && revision_ != known; });
    return latest_;
}

void StatusMonitor::vouch(std::shared_ptr<const PublishedStatus> published,
                          std::chrono::steady_clock::time_point until, std::function<bool()> still_quiet,
                          std::function<bool()> turn_began) {
    std::optional<Vouch> dropped;  // its captures are let go outside the lock
    {
        std::lock_guard lock(mutex_);
        dropped.swap(vouched_);
        vouched_ = Vouch{std::move(published), until, std::move(still_quiet), std::move(turn_began)};
        ++turns_ended_;
    }
    turn_ended_.notify_all();
}

void StatusMonitor::withdraw() {
    std::optional<Vouch> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(vouched_);
        ++turns_ended_;
    }
    turn_ended_.notify_all();
}

std::shared_ptr<const PublishedStatus> StatusMonitor::standing_locked() const {
    // The callback runs under the mutex, so it must not call back into the monitor: its thread
    // would lock a mutex it already holds.
    if (!vouched_ || vouched_->published != latest_ || std::chrono::steady_clock::now() >= vouched_->until ||
        !vouched_->still_quiet())
        return nullptr;
    return latest_;
}

std::shared_ptr<const PublishedStatus> StatusMonitor::standing() const {
    std::lock_guard lock(mutex_);
    return standing_locked();
}

std::shared_ptr<const PublishedStatus> StatusMonitor::standing_after_turn(
    std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    // Each pass looks afresh, since another turn may have begun by the time this thread has the
    // lock again; the one deadline bounds all passes.
    for (;;) {
        if (auto standing = standing_locked()) return standing;
        if (!vouched_ || !vouched_->turn_began || !vouched_->turn_began()) return nullptr;
        // Read under the lock that the wait lets go of, so a turn ending after this line changes
        // the count and cannot be missed.
        const std::uint64_t running = turns_ended_;
        if (!turn_ended_.wait_until(lock, deadline, [&] { return turns_ended_ != running; })) return nullptr;
    }
}

std::uint64_t StatusMonitor::revision() const {
    std::lock_guard lock(mutex_);
    return revision_;
}

bool StatusMonitor::has_document() const {
    std::lock_guard lock(mutex_);
    return latest_ != nullptr;
}

}  // namespace korvix_engine::service
