#include "engine/service/published_status.h"

#include "base/json/compact_text.h"
#include "engine/service/status_monitor.h"

namespace korvix_engine::service {

namespace {

constexpr std::string_view kRevisionKey = "revision";

}  // namespace

// Written once per publication, on the first connection that needs it; replies
// after that share the text. The revision goes in at its sorted place as the
// members are written, so the document is never copied to hold it.
const std::string& PublishedStatus::text() const {
    std::call_once(written_, [this] {
        bool revision_written = false;
        auto comma = [&] {
            if (text_.size() > 1) text_.push_back(',');
        };
        auto write_revision = [&] {
            comma();
            korvix::json::append_quoted(text_, kRevisionKey);
            text_.push_back(':');
            korvix::json::append_number(text_, revision_);
            revision_written = true;
        };
        text_.push_back('{');
        for (const auto& [key, value] : document_) {
            if (!revision_written && key >= kRevisionKey) {
                write_revision();
                // A "revision" of the document's own gives way, as in status_with_revision.
                if (key == kRevisionKey) continue;
            }
            comma();
            korvix::json::append_quoted(text_, key);
            text_.push_back(':');
            korvix::json::append_compact(text_, value);
        }
        if (!revision_written) write_revision();
        text_.push_back('}');
    });
    return text_;
}

korvix::json::Value PublishedStatus::value() const { return status_with_revision(document_, revision_); }

}  // namespace korvix_engine::service
