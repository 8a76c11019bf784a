#pragma once
// A value filled at most once and never emptied; when two callers race, the
// first value stays. Safe from any thread.

#include <mutex>
#include <optional>
#include <utility>

namespace korvix_engine::manager {

template <class T>
class OnceCell {
public:
    std::optional<T> get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    // Stores `value` unless the cell is filled; returns what the cell holds.
    T set(T value) {
        std::lock_guard lock(mutex_);
        if (!value_) value_ = std::move(value);
        return *value_;
    }
    // Stores `value` unless the cell is filled, for a caller that only offers it.
    void fill(T value) {
        std::lock_guard lock(mutex_);
        if (!value_) value_ = std::move(value);
    }

private:
    mutable std::mutex mutex_;
    std::optional<T> value_;
};

}  // namespace korvix_engine::manager
