#pragma once
// State private to one system, condition or observer, kept between its runs.
// T must be default-constructible; that is the starting value.

namespace ecs {

template <class T>
class Local {
public:
    explicit Local(T& value) : value_(&value) {}
    T& operator*() const { return *value_; }
    T* operator->() const { return value_; }

private:
    T* value_;
};

}  // namespace ecs
