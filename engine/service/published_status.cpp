#include "engine/service/published_status.h"

#include "base/json/writer.h"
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
        korvix::json::StringSink sink(text_);
        korvix::json::Writer writer(sink, korvix::json::Layout::Compact);
        bool revision_written = false;
        writer.begin_object();
        for (const auto& [key, value] : document_) {
            if (!revision_written && key >= kRevisionKey) {
                writer.key(kRevisionKey);
                writer.number(revision_);
                revision_written = true;
                // A "revision" of the document's own gives way, as in status_with_revision.
                if (key == kRevisionKey) continue;
            }
            writer.key(key);
            writer.value(value);
        }
        if (!revision_written) {
            writer.key(kRevisionKey);
            writer.number(revision_);
        }
        writer.end_object();
    });
    return text_;
}

korvix::json::Value PublishedStatus::value() const { return status_with_revision(document_, revision_); }

}  // namespace korvix_engine::service
