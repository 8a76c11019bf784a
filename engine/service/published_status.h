#pragma once
// One published status document with its revision, shared read-only by every
// reply and long poll that hands it out. Its text (the document with
// "revision", compact) is written once, by whichever connection needs it
// first, so replies neither copy the document nor serialise it again.
//
// The main loop publishes the document's compact text (StatusText), written
// from pieces kept between revisions; the document as a value is read back
// from that text only when someone in the process asks for it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.h"

namespace korvix_engine::service {

// A status document's compact text without "revision", and the offset where
// "revision" goes in the sorted order of its keys. The text is held in pieces
// shared with whoever wrote them: a new revision that keeps most entries of the
// last one shares their text instead of copying it, and is compared with the
// last one without reading the pieces both hold.
class StatusText {
public:
    struct Piece {
        std::shared_ptr<const std::string> owner;
        std::string_view bytes;  // within *owner
    };

    StatusText() = default;
    StatusText(std::vector<Piece> pieces, std::size_t revision_at);

    // The text in one piece, as StatusText::of writes it.
    static StatusText of(const korvix::json::Object& document);

    const std::vector<Piece>& pieces() const { return pieces_; }
    std::size_t size() const { return size_; }
    std::size_t revision_at() const { return revision_at_; }
    // The bytes in [from, to) appended to `out`.
    void append_to(std::string& out, std::size_t from, std::size_t to) const;
    std::string joined() const;
    char at(std::size_t offset) const;

    // Equal when the texts are, however they are cut in pieces.
    friend bool operator==(const StatusText& a, const StatusText& b);

private:
    std::vector<Piece> pieces_;
    std::size_t size_ = 0;
    std::size_t revision_at_ = 0;
};

// Writes a status document's members in key order, each by the caller or, by
// default, from the document's own value.
class StatusTextWriter {
public:
    explicit StatusTextWriter(std::size_t expected_size = 0);
    // The piece being written; appends go on its end.
    std::string& text() { return *current_; }
    // Goes on as the next bytes of the text, without a copy.
    void share(std::shared_ptr<const std::string> owner, std::string_view bytes);
    StatusText finish(std::size_t revision_at);
    std::size_t written() const { return closed_size_ + current_->size(); }

private:
    void close_current();
    std::vector<StatusText::Piece> pieces_;
    std::shared_ptr<std::string> current_;
    std::size_t closed_size_ = 0;
};

// The document's text with its members written by `write_member` where it
// returns true (it writes the member's value, compact, to the writer), with
// room made for `expected_size` bytes.
StatusText write_status_document(const korvix::json::Object& document,
                                 const std::function<bool(std::string_view key, StatusTextWriter& out)>& write_member,
                                 std::size_t expected_size = 0);

class PublishedStatus {
public:
    PublishedStatus(korvix::json::Object document, std::uint64_t revision);
    // The document with its text, written already.
    PublishedStatus(StatusText written, korvix::json::Object document, std::uint64_t revision);
    PublishedStatus(StatusText written, std::uint64_t revision);
    PublishedStatus(const PublishedStatus&) = delete;
    PublishedStatus& operator=(const PublishedStatus&) = delete;

    // As built, without "revision".
    const korvix::json::Object& document() const;
    const StatusText& written() const { return written_; }
    std::uint64_t revision() const { return revision_; }
    // The state of a reply: the document with "revision" in its sorted place,
    // byte for byte what writing that copy as a value gives.
    const std::string& text() const;
    // The text once someone has asked for it whole; none before.
    const std::string* text_if_written() const;
    // The same text as the pieces it is written in, borrowed from this
    // publication. Replies go out from them rather than from the text written
    // whole (half a megabyte at a thousand windows, a second copy of what the
    // pieces hold, in memory that is fresh for every revision): the pieces are
    // a few dozen runs of entries, shared with the revisions around it.
    std::vector<std::string_view> text_pieces() const;
    // That state as a value, for readers in the same process.
    korvix::json::Value value() const;

private:
    const StatusText written_;
    const std::uint64_t revision_;
    // What goes in at the text's revision offset: the member and its commas.
    const std::string revision_member_;
    mutable std::once_flag read_;
    mutable std::optional<korvix::json::Object> document_;
    mutable std::once_flag with_revision_;
    mutable std::string text_;
    mutable std::atomic<bool> text_written_{false};
};

}  // namespace korvix_engine::service
