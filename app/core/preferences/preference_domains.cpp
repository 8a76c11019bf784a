/*
 * Reads loosely typed preference values as whole numbers or booleans, and keeps preference domains
 * in memory. The two converters are free functions that give none rather than a wrong number. The
 * in-memory class guards its values, its log of synchronised domains and its failure switch with
 * one mutex, so its methods can be called from several threads.
 */
#include "app/core/preferences/preference_domains.h"

#include <cmath>
#include <limits>

namespace korvix_app::preferences {

using Kind = PreferenceValue::Kind;

std::optional<std::int64_t> integerValue(const PreferenceValue& value) {
    switch (value.kind()) {
        case Kind::Bool: return value.as_bool() ? 1 : 0;
        case Kind::Signed: return value.as_signed();
        // Above the signed maximum the cast would not keep the value, so 2^63 gives none while
        // 2^63 - 1 still converts.
        case Kind::Unsigned:
            if (value.as_unsigned() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return std::nullopt;
            return static_cast<std::int64_t>(value.as_unsigned());
        // NaN fails the first test because it differs from itself. Infinity and 1e300 count as
        // whole there, so the range test has to stop them before the cast.
        case Kind::Float: {
            const double d = value.as_float();
            // Whole numbers within range only (2^63 itself is out of it).
            if (std::trunc(d) != d || !(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
                return std::nullopt;
            return static_cast<std::int64_t>(d);
        }
        default: return std::nullopt;
    }
}

std::optional<bool> booleanValue(const PreferenceValue& value) {
    if (value.is_bool()) return value.as_bool();
    if (value.is_number()) return value.as_double() != 0;
    return std::nullopt;
}

bool MemoryPreferenceDomains::synchronize(std::string_view domain) {
    std::lock_guard lock(mutex_);
    // The domain is logged before the outcome is decided, so failing and repeated calls appear in
    // the list too.
    synchronized_.emplace_back(domain);
    return !synchronizeFails_;
}

bool MemoryPreferenceDomains::setValue(std::string_view key, std::optional<PreferenceValue> value,
                                       std::string_view domain) {
    // No lock is taken here: set and remove each lock the mutex, which is not recursive, so
    // holding it already would deadlock.
    if (value) {
        set(domain, key, std::move(*value));
    } else {
        remove(domain, key);
    }
    return true;
}

void MemoryPreferenceDomains::setSynchronizeFails(bool fails) {
    std::lock_guard lock(mutex_);
    synchronizeFails_ = fails;
}

std::optional<PreferenceValue> MemoryPreferenceDomains::copyValue(std::string_view key,
                                                                  std::string_view domain) const {
    std::lock_guard lock(mutex_);
    auto d = domains_.find(domain);
    // An unknown domain and an unknown key give the same answer, and looking one up does not
    // create it.
    if (d == domains_.end()) return std::nullopt;
    auto v = d->second.find(key);
    if (v == d->second.end()) return std::nullopt;
    return v->second;
}

void MemoryPreferenceDomains::set(std::string_view domain, std::string_view key, PreferenceValue value) {
    std::lock_guard lock(mutex_);
    auto& values = domains_[std::string(domain)];
    values.insert_or_assign(std::string(key), std::move(value));
}

void MemoryPreferenceDomains::remove(std::string_view domain, std::string_view key) {
    std::lock_guard lock(mutex_);
    if (auto d = domains_.find(domain); d != domains_.end()) {
        if (auto v = d->second.find(key); v != d->second.end()) d->second.erase(v);
    }
}

std::vector<std::string> MemoryPreferenceDomains::synchronized() const {
    std::lock_guard lock(mutex_);
    return synchronized_;
}

}  // namespace korvix_app::preferences
