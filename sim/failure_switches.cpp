#include "sim/failure_switches.h"

namespace korvix::sim {

void FailureSwitches::set(std::string call, FailureSwitch failure) {
    std::lock_guard lock(mutex_);
    switches_[std::move(call)] = failure;
    any_.store(true, std::memory_order_relaxed);
}

void FailureSwitches::clear() {
    std::lock_guard lock(mutex_);
    switches_.clear();
    any_.store(false, std::memory_order_relaxed);
}

std::optional<std::int32_t> FailureSwitches::take(std::string_view call, std::string_view qualifier) {
    // A switch set before the call was made is seen: setting it happened under the
    // desktop's lock, which the call took after.
    if (!any_.load(std::memory_order_relaxed)) return std::nullopt;
    std::lock_guard lock(mutex_);
    auto consume = [&](auto it) -> std::optional<std::int32_t> {
        if (it == switches_.end()) return std::nullopt;
        std::int32_t code = it->second.code;
        if (it->second.remaining > 0 && --it->second.remaining == 0) switches_.erase(it);
        any_.store(!switches_.empty(), std::memory_order_relaxed);
        return code;
    };
    if (!qualifier.empty()) {
        std::string key(call);
        key += ':';
        key += qualifier;
        if (auto code = consume(switches_.find(key))) return code;
    }
    return consume(switches_.find(call));
}

}  // namespace korvix::sim
