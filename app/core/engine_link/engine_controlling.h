#pragma once
// How the store holds its engine: launch, talk to and stop the engine child.
// Implemented by EngineService; the store's tests put a fake in its place.
//
// Every operation is a task on the store's executor. A failure is an
// EngineError: an EngineFailure for the user, a cancellation (drop the
// outcome: the engine's lifecycle moved on), or a system error.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/engine_link/engine_error.h"
#include "app/core/engine_link/engine_state.h"
#include "app/core/engine_link/engine_validation.h"
#include "app/core/runtime/task.h"
#include "base/json/value.h"

namespace korvix_app::engine_link {

namespace json = korvix::json;

// The engine configuration document of the user's configuration, for the ids
// of the displays connected at the moment it is asked for.
using ConfigurationDocument = std::function<json::Object(const std::vector<std::uint32_t>& connectedDisplays)>;

using StateResult = EngineResult<std::optional<EngineState>>;

class EngineControlling {
public:
    virtual ~EngineControlling() = default;

    // Called with the exit status whenever the engine child ends without a
    // shutdown having been asked for; on the executor.
    virtual void setExitHandler(std::function<void(std::int32_t status)> handler) = 0;
    // Makes sure an engine runs with this configuration; its first state.
    virtual runtime::Task<StateResult> start(ConfigurationDocument configuration) = 0;
    // One engine action; `timeoutSeconds` bounds the exchange.
    virtual runtime::Task<StateResult> request(std::string action, json::Object args, int timeoutSeconds) = 0;
    // Long poll: the engine answers once its state is newer than `revision`,
    // or after `timeoutMs`.
    virtual runtime::Task<StateResult> waitStatus(std::int64_t revision, std::int64_t timeoutMs) = 0;
    // The engine program's verdict on a configuration; never fails.
    virtual runtime::Task<EngineValidation> validate(ConfigurationDocument configuration) = 0;
    // Puts every window back and stops the engine.
    virtual runtime::Task<void> shutdown() = 0;
};

}  // namespace korvix_app::engine_link
