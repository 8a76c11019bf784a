#pragma once
// The latest status document and its revision, shared between the main loop,
// which publishes, and the connection threads, whose long polls wait for the
// revision to move. Its mutex is the only lock the service shares with the main
// loop, and it is held only to compare, store or take the shared publication.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "base/json/value.h"
#include "engine/service/published_status.h"

namespace korvix_engine::service {

// A copy of the document with the key "revision" set.
korvix::json::Value status_with_revision(const korvix::json::Object& document, std::uint64_t revision);

class StatusMonitor {
public:
    // Stores the document when it differs from the stored one (or none is
    // stored yet): the revision rises by one and every waiter wakes. An equal
    // document changes nothing. Returns the publication replies hand out.
    std::shared_ptr<const PublishedStatus> publish(korvix::json::Object document);
    // The same for a document given as its text; documents are equal when
    // their texts are.
    std::shared_ptr<const PublishedStatus> publish(StatusText written);
    // The same for publications nobody is answered with. True when the
    // revision rose.
    bool store(korvix::json::Object document);
    // What was published last; none before the first publication.
    std::shared_ptr<const PublishedStatus> latest() const;

    // Waits until a document is published and its revision differs from
    // `known` (larger or smaller), or the deadline passes; returns what is
    // published then, or none when nothing was published by the deadline.
    std::shared_ptr<const PublishedStatus> wait_for_revision_change(std::uint64_t known,
                                                                    std::chrono::steady_clock::time_point deadline);

    std::uint64_t revision() const;
    bool has_document() const;

    // The main loop's word that a turn would answer "status" with `published`
    // for as long as `still_quiet` holds and until `until`: a connection may
    // then answer without waiting for a turn. `turn_began` tells whether the
    // main loop has begun a turn since. Called on the main loop only, at the
    // end of every turn, as is withdraw.
    void vouch(std::shared_ptr<const PublishedStatus> published, std::chrono::steady_clock::time_point until,
               std::function<bool()> still_quiet, std::function<bool()> turn_began = {});
    void withdraw();
    // The publication vouched for, while it is the latest and the word holds.
    std::shared_ptr<const PublishedStatus> standing() const;
    // The same; but when the word no longer holds and a turn has begun since
    // it was given, what the end of that turn leaves standing
    // (the turn gives its word again or withdraws it), waiting for it until
    // `deadline` at most. A turn ends soon after it begins, and a request
    // handed to the main loop meanwhile would wait for it all the same.
    std::shared_ptr<const PublishedStatus> standing_after_turn(std::chrono::steady_clock::time_point deadline);

private:
    struct Stored {
        std::shared_ptr<const PublishedStatus> published;
        bool changed = false;
    };
    Stored replace(StatusText written, std::optional<korvix::json::Object> document);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    // Replaced whole on every change, never changed in place: whoever holds the
    // old one keeps reading it after the lock is released.
    std::shared_ptr<const PublishedStatus> latest_;
    std::uint64_t revision_ = 0;
    struct Vouch {
        std::shared_ptr<const PublishedStatus> published;
        std::chrono::steady_clock::time_point until;
        std::function<bool()> still_quiet;
        std::function<bool()> turn_began;
    };
    std::shared_ptr<const PublishedStatus> standing_locked() const;
    std::optional<Vouch> vouched_;
    // Counts the ends of turns (vouches and withdrawals) for those waiting on one.
    std::uint64_t turns_ended_ = 0;
    std::condition_variable turn_ended_;
};

}  // namespace korvix_engine::service
