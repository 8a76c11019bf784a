#include "engine/service/status_monitor.h"

#include <utility>

namespace korvix_engine::service {

korvix::json::Value status_with_revision(const korvix::json::Object& document, std::uint64_t revision) {
    korvix::json::Object copy = document;
    copy.set("revision", revision);
    return copy;
}

bool StatusMonitor::store_locked(korvix::json::Object& document) {
    if (document_ && *document_ == document) return false;
    ++revision_;
    document_ = std::move(document);
    return true;
}

korvix::json::Value StatusMonitor::publish(korvix::json::Object document) {
    bool changed = false;
    korvix::json::Value reply;
    {
        std::lock_guard lock(mutex_);
        changed = store_locked(document);
        reply = status_with_revision(*document_, revision_);
    }
    if (changed) changed_.notify_all();
    return reply;
}

bool StatusMonitor::store(korvix::json::Object document) {
    bool changed = false;
    {
        std::lock_guard lock(mutex_);
        changed = store_locked(document);
    }
    if (changed) changed_.notify_all();
    return changed;
}

std::optional<korvix::json::Value> StatusMonitor::wait_for_revision_change(
    std::uint64_t known, std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    changed_.wait_until(lock, deadline, [&] { return document_ && revision_ != known; });
    if (!document_) return std::nullopt;
    return status_with_revision(*document_, revision_);
}

std::uint64_t StatusMonitor::revision() const {
    std::lock_guard lock(mutex_);
    return revision_;
}

bool StatusMonitor::has_document() const {
    std::lock_guard lock(mutex_);
    return document_.has_value();
}

}  // namespace korvix_engine::service
