#include "engine/service/published_status.h"

#include "base/json/writer.h"
#include "engine/service/status_monitor.h"

namespace korvix_engine::service {

// The copy with "revision" is made once per publication, on the first
// connection that writes it; replies after that share the text.
const std::string& PublishedStatus::text() const {
    std::call_once(written_, [this] { text_ = korvix::json::to_compact(value()); });
    return text_;
}

korvix::json::Value PublishedStatus::value() const { return status_with_revision(document_, revision_); }

}  // namespace korvix_engine::service
