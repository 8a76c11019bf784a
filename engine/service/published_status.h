#pragma once
// One published status document with its revision, shared read-only by every
// reply and long poll that hands it out. Its text (the document with
// "revision", compact) is written once, by whichever connection needs it
// first, so replies neither copy the document nor serialise it again, and the
// main loop never serialises it at all.

#include <cstdint>
#include <mutex>
#include <string>

#include "base/json/value.h"

namespace korvix_engine::service {

class PublishedStatus {
public:
    PublishedStatus(korvix::json::Object document, std::uint64_t revision)
        : document_(std::move(document)), revision_(revision) {}
    PublishedStatus(const PublishedStatus&) = delete;
    PublishedStatus& operator=(const PublishedStatus&) = delete;

    // As built, without "revision".
    const korvix::json::Object& document() const { return document_; }
    std::uint64_t revision() const { return revision_; }
    // The state of a reply: the document with "revision" in its sorted place,
    // byte for byte what writing that copy as a value gives.
    const std::string& text() const;
    // That state as a value, for readers in the same process.
    korvix::json::Value value() const;

private:
    const korvix::json::Object document_;
    const std::uint64_t revision_;
    mutable std::once_flag written_;
    mutable std::string text_;
};

}  // namespace korvix_engine::service
