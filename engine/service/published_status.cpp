#include "engine/service/published_status.h"

#include <algorithm>
#include <cstring>

#include "base/json/compact_text.h"
#include "base/json/reader.h"
#include "engine/service/status_monitor.h"

namespace korvix_engine::service {

namespace {

constexpr std::string_view kRevisionKey = "revision";

// The bytes that go in at the text's revision offset: after "," when a member
// comes before, and followed by "," when a member comes after (the text goes
// on with "," and the next member, the closing brace, or, with no member
// before, the next member alone).
std::string revision_member(const StatusText& written, std::uint64_t revision) {
    std::string member;
    if (written.revision_at() > 1) member.push_back(',');
    korvix::json::append_quoted(member, kRevisionKey);
    member.push_back(':');
    korvix::json::append_number(member, revision);
    const char next = written.at(written.revision_at());
    if (next != ',' && next != '}') member.push_back(',');
    return member;
}

}  // namespace

StatusText::StatusText(std::vector<Piece> pieces, std::size_t revision_at)
    : pieces_(std::move(pieces)), revision_at_(revision_at) {
    std::erase_if(pieces_, [](const Piece& piece) { return piece.bytes.empty(); });
    for (const Piece& piece : pieces_) size_ += piece.bytes.size();
}

StatusText StatusText::of(const korvix::json::Object& document) { return write_status_document(document, {}); }

void StatusText::append_to(std::string& out, std::size_t from, std::size_t to) const {
    std::size_t start = 0;
    for (const Piece& piece : pieces_) {
        const std::size_t end = start + piece.bytes.size();
        if (end > from && start < to) {
            const std::size_t first = std::max(from, start) - start;
            const std::size_t last = std::min(to, end) - start;
            out.append(piece.bytes.substr(first, last - first));
        }
        if (end >= to) break;
        start = end;
    }
}

std::string StatusText::joined() const {
    std::string text;
    text.reserve(size_);
    append_to(text, 0, size_);
    return text;
}

char StatusText::at(std::size_t offset) const {
    for (const Piece& piece : pieces_) {
        if (offset < piece.bytes.size()) return piece.bytes[offset];
        offset -= piece.bytes.size();
    }
    return '\0';
}

// Walks both texts byte run by byte run; a piece both hold at the same place is
// passed over whole, its bytes being the same by construction (pieces never
// change once written, and neither text lets go of them meanwhile).
bool operator==(const StatusText& a, const StatusText& b) {
    if (a.size_ != b.size_ || a.revision_at_ != b.revision_at_) return false;
    std::size_t i = 0, j = 0;
    std::string_view left, right;
    while (true) {
        if (left.empty() && i < a.pieces_.size()) left = a.pieces_[i++].bytes;
        if (right.empty() && j < b.pieces_.size()) right = b.pieces_[j++].bytes;
        if (left.empty() || right.empty()) return left.empty() && right.empty();
        if (left.data() == right.data() && left.size() == right.size()) {
            left = right = {};
            continue;
        }
        const std::size_t n = std::min(left.size(), right.size());
        if (std::memcmp(left.data(), right.data(), n) != 0) return false;
        left.remove_prefix(n);
        right.remove_prefix(n);
    }
}

StatusTextWriter::StatusTextWriter(std::size_t expected_size)
    : current_(std::make_shared<std::string>()) {
    current_->reserve(expected_size);
}

void StatusTextWriter::close_current() {
    if (current_->empty()) return;
    closed_size_ += current_->size();
    const std::string_view bytes = *current_;
    pieces_.push_back({std::move(current_), bytes});
    current_ = std::make_shared<std::string>();
}

void StatusTextWriter::share(std::shared_ptr<const std::string> owner, std::string_view bytes) {
    if (bytes.empty()) return;
    close_current();
    closed_size_ += bytes.size();
    pieces_.push_back({std::move(owner), bytes});
}

StatusText StatusTextWriter::finish(std::size_t revision_at) {
    close_current();
    return StatusText(std::move(pieces_), revision_at);
}

StatusText write_status_document(const korvix::json::Object& document,
                                 const std::function<bool(std::string_view key, StatusTextWriter& out)>& write_member,
                                 std::size_t expected_size) {
    StatusTextWriter out(expected_size);
    out.text().push_back('{');
    // Each member is written apart and then appended: the compact writer makes
    // room ahead in proportion to the string it writes to, which after the
    // groups would be the better part of a megabyte for each small member.
    std::string member;
    std::optional<std::size_t> revision_at;
    for (const auto& [key, value] : document) {
        if (!revision_at && key >= kRevisionKey) revision_at = out.written();
        // A "revision" of the document's own gives way, as in status_with_revision.
        if (key == kRevisionKey) continue;
        if (out.written() > 1) out.text().push_back(',');
        member.clear();
        korvix::json::append_quoted(member, key);
        member.push_back(':');
        out.text().append(member);
        if (write_member && write_member(key, out)) continue;
        member.clear();
        korvix::json::append_compact(member, value);
        out.text().append(member);
    }
    if (!revision_at) revision_at = out.written();
    out.text().push_back('}');
    return out.finish(*revision_at);
}

PublishedStatus::PublishedStatus(korvix::json::Object document, std::uint64_t revision)
    : PublishedStatus(StatusText::of(document), revision) {
    std::call_once(read_, [&] { document_ = std::move(document); });
}

PublishedStatus::PublishedStatus(StatusText written, korvix::json::Object document, std::uint64_t revision)
    : PublishedStatus(std::move(written), revision) {
    std::call_once(read_, [&] { document_ = std::move(document); });
}

PublishedStatus::PublishedStatus(StatusText written, std::uint64_t revision)
    : written_(std::move(written)), revision_(revision), revision_member_(revision_member(written_, revision)) {}

const korvix::json::Object& PublishedStatus::document() const {
    std::call_once(read_, [this] {
        auto value = korvix::json::parse_value(written_.joined());
        document_ = value && value->is_object() ? std::move(value->as_object()) : korvix::json::Object{};
    });
    return *document_;
}

std::vector<std::string_view> PublishedStatus::text_pieces() const {
    std::vector<std::string_view> pieces;
    pieces.reserve(written_.pieces().size() + 2);
    const std::size_t at = written_.revision_at();
    std::size_t start = 0;
    bool placed = false;
    for (const StatusText::Piece& piece : written_.pieces()) {
        std::string_view bytes = piece.bytes;
        start += bytes.size();
        if (!placed && start >= at) {
            const std::size_t before = bytes.size() - (start - at);
            if (before > 0) pieces.push_back(bytes.substr(0, before));
            pieces.push_back(revision_member_);
            bytes.remove_prefix(before);
            placed = true;
        }
        if (!bytes.empty()) pieces.push_back(bytes);
    }
    if (!placed) pieces.push_back(revision_member_);
    return pieces;
}

// Written once per publication, for readers that want it in one piece.
const std::string& PublishedStatus::text() const {
    std::call_once(with_revision_, [this] {
        const std::vector<std::string_view> pieces = text_pieces();
        text_.reserve(written_.size() + revision_member_.size());
        for (std::string_view piece : pieces) text_.append(piece);
        text_written_.store(true, std::memory_order_release);
    });
    return text_;
}

const std::string* PublishedStatus::text_if_written() const {
    return text_written_.load(std::memory_order_acquire) ? &text_ : nullptr;
}

korvix::json::Value PublishedStatus::value() const { return status_with_revision(document(), revision_); }

}  // namespace korvix_engine::service
