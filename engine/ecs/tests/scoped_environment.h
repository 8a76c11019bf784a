/*
 * The constructor copies the old value before overwriting it, and the destructor writes that copy
 * back, or unsets a name that had no value before.
 */
#pragma once
// Sets an environment variable for one test and puts back what was there.

#include <stdlib.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace korvix_engine::testing_support {

class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) previous_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        if (previous_) {
            ::setenv(name_, previous_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char* name_;
    std::optional<std::string> previous_;
};

}  // namespace korvix_engine::testing_support
