#pragma once
// Results of the platform layer: a value or an EngineError.

#include <optional>
#include <utility>

#include "base/result.h"
#include "engine/core/engine_error.h"

namespace korvix_engine::platform {

using core::EngineError;

template <class T>
using EngineResult = korvix::Result<T, EngineError>;
using EngineStatus = EngineResult<void>;

// The value, or none where the call failed (for attributes a window may not give).
template <class T>
std::optional<T> value_if_ok(EngineResult<T> result) {
    if (!result) return std::nullopt;
    return std::move(*result);
}

}  // namespace korvix_engine::platform
