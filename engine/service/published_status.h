#pragma once
// One published status document with its revision, shared read-only by every
// reply and long poll that hands it out. Its text (the document with
// "revision", compact) is written once, by whichever connection needs it
// first, so replies neither copy the document nor serialise it again.
//
// The main loop publishes the document's compact text (StatusText), written
// from pieces kept between revisions; the document as a value is read back
// from that text only when someone in the process asks for it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.h"

namespace korvix_engine::service {

// A status document's compact text without "revision", and the offset where
// "revision" goes in the sorted order of its keys.
struct StatusText {
    std::string text;
    std::size_t revision_at = 0;

    static StatusText of(const korvix::json::Object& document);
    // The same with members written by `write_member` where it returns true
    // (it appends the member's value, compact, to the text), with room made
    // for `expected_size` bytes.
    static StatusText of(const korvix::json::Object& document,
                         const std::function<bool(std::string_view key, std::string& text)>& write_member,
                         std::size_t expected_size = 0);
    friend bool operator==(const StatusText&, const StatusText&) = default;
};

class PublishedStatus {
public:
    PublishedStatus(korvix::json::Object document, std::uint64_t revision);
    // The document with its text, written already.
    PublishedStatus(StatusText written, korvix::json::Object document, std::uint64_t revision);
    PublishedStatus(StatusText written, std::uint64_t revision) : written_(std::move(written)), revision_(revision) {}
    PublishedStatus(const PublishedStatus&) = delete;
    PublishedStatus& operator=(const PublishedStatus&) = delete;

    // As built, without "revision".
    const korvix::json::Object& document() const;
    const StatusText& written() const { return written_; }
    std::uint64_t revision() const { return revision_; }
    // The state of a reply: the document with "revision" in its sorted place,
    // byte for byte what writing that copy as a value gives.
    const std::string& text() const;
    // That state as a value, for readers in the same process.
    korvix::json::Value value() const;

private:
    const StatusText written_;
    const std::uint64_t revision_;
    mutable std::once_flag read_;
    mutable std::optional<korvix::json::Object> document_;
    mutable std::once_flag with_revision_;
    mutable std::string text_;
};

}  // namespace korvix_engine::service
