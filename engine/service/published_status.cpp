#include "engine/service/published_status.h"

#include "base/json/writer.h"
#include "engine/service/status_monitor.h"

namespace korvix_engine::service {

namespace {

constexpr std::string_view kRevisionKey = "revision";

}  // namespace

const std::string& PublishedStatus::text() const {
    std::call_once(written_, [this] {
        korvix::json::StringSink sink(text_);
        korvix::json::Writer writer(sink, korvix::json::Layout::Compact);
        bool revision_written = false;
        auto write_revision = [&] {
            writer.key(kRevisionKey);
            writer.number(revision_);
            revision_written = true;
        };
        writer.begin_object();
        for (const auto& [key, value] : document_) {
            if (!revision_written && key >= kRevisionKey) {
                write_revision();
                // The stored "revision" gives way to the published one, as in status_with_revision.
                if (key == kRevisionKey) continue;
            }
            writer.key(key);
            writer.value(value);
        }
        if (!revision_written) write_revision();
        writer.end_object();
    });
    return text_;
}

korvix::json::Value PublishedStatus::value() const { return status_with_revision(document_, revision_); }

}  // namespace korvix_engine::service
