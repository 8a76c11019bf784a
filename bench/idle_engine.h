/*
 * Implements the engine interface with no state behind it: start, request and waitStatus wait for
 * nothing and end in the same cancelled failure, while validate accepts whatever document it gets
 * and shutdown simply completes.
 */
#pragma once
// An engine that is never asked anything: a benchmark feeds the store itself.

#include <cstdint>
#include <functional>
#include <string>

#include "app/core/engine_link/engine_controlling.h"

namespace korvix::bench {

class IdleEngine final : public korvix_app::engine_link::EngineControlling {
public:
    using StateResult = korvix_app::engine_link::StateResult;
    // The handler is dropped, so whoever registers one never hears of an exit.
    void setExitHandler(std::function<void(std::int32_t)>) override {}
    korvix_app::runtime::Task<StateResult> start(korvix_app::engine_link::ConfigurationDocument) override {
        co_return idle();
    }
    korvix_app::runtime::Task<StateResult> request(std::string, korvix::json::Object, int) override {
        co_return idle();
    }
    korvix_app::runtime::Task<StateResult> waitStatus(std::int64_t, std::int64_t) override { co_return idle(); }
    korvix_app::runtime::Task<korvix_app::engine_link::EngineValidation> validate(
        korvix_app::engine_link::ConfigurationDocument) override {
        co_return korvix_app::engine_link::EngineValidation::valid();
    }
    korvix_app::runtime::Task<void> shutdown() override { co_return; }

private:
    // Shared by the three calls that return a state, so they cannot drift apart.
    static StateResult idle() { return korvix::fail(korvix_app::engine_link::EngineError::cancelled()); }
};

}  // namespace korvix::bench
