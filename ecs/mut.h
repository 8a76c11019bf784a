#pragma once
// Access handles that carry change detection: Ref<T> reads, Mut<T> writes.
//
// A non-const Mut marks its value changed on `*` and `->`; read through get() (or a
// const Mut) to leave it unmarked, and use set_if_neq() to mark only real changes.
// A Mut into a component column also moves the column's newest change tick, which is
// what lets an idle "changed since" check skip the scan.

#include <utility>

#include "ecs/tick.h"

namespace ecs {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(const T* value, const ComponentTicks* ticks, Tick last_run)
        : value_(value), ticks_(ticks), last_run_(last_run) {}

    explicit operator bool() const { return value_ != nullptr; }
    const T& get() const { return *value_; }
    const T& operator*() const { return *value_; }
    const T* operator->() const { return value_; }

    bool is_added() const { return ticks_->is_added(last_run_); }
    bool is_changed() const { return ticks_->is_changed(last_run_); }
    Tick last_changed() const { return ticks_->changed; }

private:
    const T* value_ = nullptr;
    const ComponentTicks* ticks_ = nullptr;
    Tick last_run_ = 0;
};

template <class T>
class Mut {
public:
    Mut() = default;
    Mut(T* value, ComponentTicks* ticks, Tick last_run, Tick this_run)
        : value_(value), ticks_(ticks), last_run_(last_run), this_run_(this_run) {}
    Mut(T* value, ComponentTicks* ticks, ColumnTicks* column, Tick last_run, Tick this_run)
        : value_(value), ticks_(ticks), column_(column), last_run_(last_run), this_run_(this_run) {}

    explicit operator bool() const { return value_ != nullptr; }

    const T& get() const { return *value_; }
    const T& operator*() const { return *value_; }
    const T* operator->() const { return value_; }
    T& operator*() {
        set_changed();
        return *value_;
    }
    T* operator->() {
        set_changed();
        return value_;
    }

    // Writes and marks only when the new value differs, so readers that wait for a
    // change are not woken by a write of the same value.
    template <class U>
    bool set_if_neq(U&& value) {
        if (*value_ == value) return false;
        *value_ = std::forward<U>(value);
        set_changed();
        return true;
    }

    T& bypass_change_detection() { return *value_; }
    void set_changed() {
        ticks_->changed = this_run_;
        if (column_) column_->note_changed(this_run_);
    }

    bool is_added() const { return ticks_->is_added(last_run_); }
    bool is_changed() const { return ticks_->is_changed(last_run_); }
    Tick last_changed() const { return ticks_->changed; }

private:
    T* value_ = nullptr;
    ComponentTicks* ticks_ = nullptr;
    ColumnTicks* column_ = nullptr;  // null for a resource, whose ticks are its own summary
    Tick last_run_ = 0;
    Tick this_run_ = 0;
};

}  // namespace ecs
