/*
 * Keeps preferences in a map behind one mutex, which each call holds while it touches the map.
 * Reading returns a copy, so the text stays valid after another thread replaces or removes it.
 */
#include "app/core/defaults/user_defaults.h"

namespace korvix_app::defaults {

std::optional<std::string> MemoryUserDefaults::string(std::string_view key) const {
    std::lock_guard lock(mutex_);
    auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

void MemoryUserDefaults::setString(std::string_view key, std::string value) {
    std::lock_guard lock(mutex_);
    values_.insert_or_assign(std::string(key), std::move(value));
}

void MemoryUserDefaults::remove(std::string_view key) {
    std::lock_guard lock(mutex_);
    // Removing an absent key does nothing.
    if (auto found = values_.find(key); found != values_.end()) values_.erase(found);
}

}  // namespace korvix_app::defaults
