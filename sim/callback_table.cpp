/*
 * Gives callbacks tokens and resolves them again, with entries_ and index_ as two views of the
 * same set, changed together under mutex_.
 */
#include "sim/callback_table.h"

namespace korvix::sim {

std::uint64_t CallbackTable::add_entry(const Entry& entry) {
    std::lock_guard lock(mutex_);
    Key key{entry.function, entry.first, entry.second};
    auto it = index_.find(key);
    // Registrations are not counted: callers sharing a token all lose it at the first remove().
    if (it != index_.end()) return it->second;
    // Numbers start at 1 and are not reused, so a removed token finds nothing rather than a newer
    // entry.
    std::uint64_t token = next_++;
    entries_[token] = entry;
    index_[key] = token;
    return token;
}

std::optional<std::uint64_t> CallbackTable::find_token(const Entry& entry) const {
    std::lock_guard lock(mutex_);
    auto it = index_.find({entry.function, entry.first, entry.second});
    if (it == index_.end()) return std::nullopt;
    return it->second;
}

std::vector<std::uint64_t> CallbackTable::tokens_with(void* first, void* second) const {
    std::lock_guard lock(mutex_);
    std::vector<std::uint64_t> out;
    for (const auto& [token, entry] : entries_)
        if (entry.first == first && entry.second == second) out.push_back(token);
    return out;
}

std::optional<CallbackTable::Entry> CallbackTable::find(std::uint64_t token) const {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(token);
    if (it == entries_.end()) return std::nullopt;
    return it->second;
}

void CallbackTable::remove(std::uint64_t token) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(token);
    if (it == entries_.end()) return;
    // The index goes first, since its key is read through the iterator that the next erase
    // invalidates.
    index_.erase({it->second.function, it->second.first, it->second.second});
    entries_.erase(it);
}

}  // namespace korvix::sim
