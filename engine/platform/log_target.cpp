/*
 * Finds or creates a named logger under one lock, because two threads both missing the lookup
 * would register the name twice, which spdlog rejects.
 */
#include "engine/platform/log_target.h"

#include <mutex>
#include <string>

#include "base/spdlog.h"

namespace korvix_engine::platform {

std::shared_ptr<spdlog::logger> log_target(std::string_view name) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    const std::string key(name);
    if (auto existing = spdlog::get(key)) return existing;
    auto made = spdlog::default_logger()->clone(key);
    spdlog::register_logger(made);
    return made;
}

}  // namespace korvix_engine::platform
