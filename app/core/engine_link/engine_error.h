#pragma once
// What an engine operation can end with besides its value: an engine failure
// the user is told about, a cancellation (the engine's lifecycle moved on while
// the operation waited: its outcome must be dropped), or a system error (a file
// or a launch that failed), with the system's text.

#include <optional>
#include <string>
#include <utility>

#include "app/core/engine_link/engine_failure.h"
#include "base/result.h"

namespace korvix_app::engine_link {

class EngineError {
public:
    enum class Kind : std::uint8_t { failure, cancelled, system };

    EngineError(EngineFailure failure) : kind_(Kind::failure), failure_(std::move(failure)) {}
    static EngineError cancelled() { return EngineError(Kind::cancelled, {}); }
    static EngineError system(std::string description) { return EngineError(Kind::system, std::move(description)); }

    Kind kind() const { return kind_; }
    bool isCancelled() const { return kind_ == Kind::cancelled; }
    // The engine failure, when this is one.
    const EngineFailure* failure() const { return failure_ ? &*failure_ : nullptr; }
    std::string errorDescription() const;

    friend bool operator==(const EngineError&, const EngineError&) = default;

private:
    EngineError(Kind kind, std::string description) : kind_(kind), description_(std::move(description)) {}

    Kind kind_;
    std::optional<EngineFailure> failure_;
    std::string description_;
};

template <class T>
using EngineResult = korvix::Result<T, EngineError>;

inline std::string EngineError::errorDescription() const {
    switch (kind_) {
        case Kind::failure: return failure_->errorDescription();
        case Kind::cancelled: return "The operation was cancelled.";
        case Kind::system: return description_;
    }
    return {};
}

}  // namespace korvix_app::engine_link
