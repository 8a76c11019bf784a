/*
 * Implements the sorted vector behind Object and the number rules of Value. Lookups, insertions
 * and removals share one binary search, which works only while members_ stays sorted by key with
 * no repeats, so each change keeps that order. Pointers and references handed out by set and find
 * point into the vector and may dangle after a later set or erase.
 */
#include "base/json/value.h"

#include <algorithm>
#include <cmath>

namespace korvix::json {

namespace {

auto lower_bound_key(auto& members, std::string_view key) {
    return std::lower_bound(members.begin(), members.end(), key,
                            [](const auto& member, std::string_view k) { return member.first < k; });
}

}  // namespace

Object Object::from_members(std::vector<Member> members) {
    // Stable sort keeps document order among equal keys; the last of each run wins.
    std::stable_sort(members.begin(), members.end(),
                     [](const Member& a, const Member& b) { return a.first < b.first; });
    Object object;
    object.members_.reserve(members.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        // Skips a member whose right neighbour has the same key: a=2, a=4, b=1, b=3 leaves a=4 and
        // b=3.
        if (i + 1 < members.size() && members[i + 1].first == members[i].first) continue;
        object.members_.push_back(std::move(members[i]));
    }
    return object;
}

Value& Object::set(std::string key, Value value) {
    // Objects are mostly built in key order: a key past the last goes straight to the end.
    if (members_.empty() || members_.back().first < key) return members_.emplace_back(std::move(key), std::move(value)).second;
    auto it = lower_bound_key(members_, key);
    if (it != members_.end() && it->first == key) {
        it->second = std::move(value);
        return it->second;
    }
    // The iterator stands at the first member with a larger key, so inserting there keeps the
    // order.
    return members_.emplace(it, std::move(key), std::move(value))->second;
}

const Value* Object::find(std::string_view key) const {
    auto it = lower_bound_key(members_, key);
    return it != members_.end() && it->first == key ? &it->second : nullptr;
}

Value* Object::find(std::string_view key) {
    auto it = lower_bound_key(members_, key);
    return it != members_.end() && it->first == key ? &it->second : nullptr;
}

bool Object::erase(std::string_view key) {
    auto it = lower_bound_key(members_, key);
    if (it == members_.end() || it->first != key) return false;
    members_.erase(it);
    return true;
}

Value::Value(double d) {
    // Otherwise data_ keeps its default, the variant's first alternative, which is null.
    if (std::isfinite(d)) data_ = d;
}

double Value::as_double() const {
    switch (kind()) {
        case Kind::Unsigned: return static_cast<double>(as_unsigned());
        case Kind::Signed: return static_cast<double>(as_signed());
        // A value that is no number ends up here too, and std::get then throws
        // std::bad_variant_access.
        default: return as_float();
    }
}

}  // namespace korvix::json
