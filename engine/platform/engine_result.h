#pragma once
// Results of the platform layer: a value or an EngineError.

#include "base/result.h"
#include "engine/core/engine_error.h"

namespace korvix_engine::platform {

using core::EngineError;

template <class T>
using EngineResult = korvix::Result<T, EngineError>;
using EngineStatus = EngineResult<void>;

}  // namespace korvix_engine::platform
