#include "engine/service/published_status.h"

#include "base/json/compact_text.h"
#include "base/json/reader.h"
#include "engine/service/status_monitor.h"

namespace korvix_engine::service {

namespace {

constexpr std::string_view kRevisionKey = "revision";

}  // namespace

StatusText StatusText::of(const korvix::json::Object& document) { return of(document, {}); }

StatusText StatusText::of(const korvix::json::Object& document,
                          const std::function<bool(std::string_view key, std::string& text)>& write_member,
                          std::size_t expected_size) {
    StatusText written;
    std::string& text = written.text;
    text.reserve(expected_size);
    text.push_back('{');
    // Each member is written apart and then appended: the compact writer makes
    // room ahead in proportion to the string it writes to, which after the
    // groups would be the better part of a megabyte for each small member.
    std::string member;
    bool placed = false;
    for (const auto& [key, value] : document) {
        if (!placed && key >= kRevisionKey) {
            written.revision_at = text.size();
            placed = true;
        }
        // A "revision" of the document's own gives way, as in status_with_revision.
        if (key == kRevisionKey) continue;
        if (text.size() > 1) text.push_back(',');
        member.clear();
        korvix::json::append_quoted(member, key);
        member.push_back(':');
        text.append(member);
        if (write_member && write_member(key, text)) continue;
        member.clear();
        korvix::json::append_compact(member, value);
        text.append(member);
    }
    if (!placed) written.revision_at = text.size();
    text.push_back('}');
    return written;
}

PublishedStatus::PublishedStatus(korvix::json::Object document, std::uint64_t revision)
    : written_(StatusText::of(document)), revision_(revision) {
    std::call_once(read_, [&] { document_ = std::move(document); });
}

PublishedStatus::PublishedStatus(StatusText written, korvix::json::Object document, std::uint64_t revision)
    : written_(std::move(written)), revision_(revision) {
    std::call_once(read_, [&] { document_ = std::move(document); });
}

const korvix::json::Object& PublishedStatus::document() const {
    std::call_once(read_, [this] {
        auto value = korvix::json::parse_value(written_.text);
        document_ = value && value->is_object() ? std::move(value->as_object()) : korvix::json::Object{};
    });
    return *document_;
}

// Written once per publication, on the first connection that needs it; replies
// after that share the text.
const std::string& PublishedStatus::text() const {
    std::call_once(with_revision_, [this] {
        const std::string& bare = written_.text;
        const std::size_t at = written_.revision_at;
        text_.reserve(bare.size() + 32);
        text_.append(bare, 0, at);
        if (at > 1) text_.push_back(',');
        korvix::json::append_quoted(text_, kRevisionKey);
        text_.push_back(':');
        korvix::json::append_number(text_, revision_);
        // What follows is "," and the next member, the closing brace, or (with no
        // member before "revision") the next member alone.
        if (bare[at] != ',' && bare[at] != '}') text_.push_back(',');
        text_.append(bare, at);
    });
    return text_;
}

korvix::json::Value PublishedStatus::value() const { return status_with_revision(document(), revision_); }

}  // namespace korvix_engine::service
