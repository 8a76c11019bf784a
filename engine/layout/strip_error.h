#pragma once
// Errors of the strip model. The kind decides the displayed prefix, as the
// engine's own error does, so callers can pass the text on unchanged.

#include <string>

#include "base/result.h"

namespace korvix_engine::layout {

enum class StripErrorKind { NotFound, InvalidInput };

struct StripError {
    StripErrorKind kind = StripErrorKind::NotFound;
    std::string message;

    std::string display() const {
        return (kind == StripErrorKind::NotFound ? "Not found: " : "Invalid input: ") + message;
    }
    friend bool operator==(const StripError&, const StripError&) = default;
};

template <class T>
using StripResult = korvix::Result<T, StripError>;
using StripStatus = korvix::Result<void, StripError>;

}  // namespace korvix_engine::layout
