#pragma once
// The application's one owner of the engine child (`korvix-engine run`): it
// starts it with the configuration written to disk and waits until it answers,
// reuses an engine that already runs, deals with an engine an earlier run left
// at the socket, tells the store when the child ends on its own, and at quit
// asks it to put every window back before stopping it. An engine that could
// not put them back (it was killed, or ended on its own) leaves its records of
// where they stood; every shutdown then has the engine program put them back.
// It also owns the engine's log and every request to the engine.
//
// All of it runs as tasks on one executor (the store's); operations interleave
// only where they wait (a socket exchange, a tool run, a 100 ms step). The
// `starting` and `stopping` flags keep starts and shutdowns from overlapping;
// the lifecycle epoch, renewed by every shutdown, and the child's generation
// keep an answer from an engine that has since been stopped or replaced from
// reaching its caller.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "app/core/engine_link/engine_controlling.h"
#include "app/core/engine_link/engine_log.h"
#include "app/core/engine_link/engine_platform.h"
#include "app/core/places/user_places.h"
#include "app/core/runtime/clock.h"
#include "app/core/runtime/epoch_guard.h"
#include "app/core/runtime/executor.h"

namespace korvix_app::engine_link {

struct EnginePlaces {
    std::filesystem::path directory;   // the data folder: engine-config.json, validate-<UUID>.json
    std::filesystem::path socket;      // in the private runtime folder
    std::filesystem::path log;         // engine.log
    std::filesystem::path executable;  // the korvix-engine program
    // Every wait for the engine (its readiness, each request, the check of a
    // configuration) is this many times its usual length: 1 but on a machine
    // too slow for the usual waits.
    int patience = 1;

    // Such a machine (a sanitizer build under load) may stretch the waits,
    // never shorten them: a whole factor from 1 to mostPatience.
    static constexpr std::string_view patienceVariable = "KORVIX_ENGINE_PATIENCE";
    static constexpr int mostPatience = 100;

    // The places for the data folder the store chose: the socket
    // "korvix-<uid>.sock" in the user's private runtime folder, "engine.log" in
    // the log folder, and the engine program beside the application's own;
    // the patience the environment's patienceVariable gives.
    // Fails when no private runtime folder can be had.
    static korvix::Result<EnginePlaces> forUser(std::filesystem::path dataFolder,
                                                const places::UserEnvironment& environment,
                                                const std::filesystem::path& applicationProgram);
};

class EngineService final : public EngineControlling, public std::enable_shared_from_this<EngineService> {
public:
    // How long a started engine may take to answer its first status request.
    static constexpr std::chrono::seconds readinessLimit{8};
    // The step of every waiting loop: readiness, a stale engine, stopping.
    static constexpr std::chrono::milliseconds waitStep{100};
    static constexpr int staleEngineSteps = 20;
    static constexpr int stoppingSteps = 10;
    // Each status probe of the readiness wait, within what is left of it.
    static constexpr int readinessProbeSeconds = 2;
    // A busy engine is asked again after this pause, doubled each time, while
    // the pauses add up to no more than the limit.
    static constexpr std::chrono::milliseconds busyRetryFirstPause{50};
    static constexpr std::chrono::milliseconds busyRetryLimit{1600};
    // The engine's configuration in the data folder, and the records an engine
    // keeps beside it of where the windows it moved stood before.
    static constexpr const char* configurationFile = "engine-config.json";
    static constexpr const char* parkedFramesFile = "engine-config.parked.json";
    // The scratch copy of a configuration handed to the engine's check, beside
    // them: this, a request id and ".json".
    static constexpr std::string_view validationScratchPrefix = "validate-";
    // Such a scratch copy (or the staging copy of its write), left by a run
    // killed during a check.
    static bool isLeftover(std::string_view name);
    // How long the engine program may take to put those windows back.
    static constexpr std::chrono::seconds restoreLimit{2};
    // A validator still running after this is stopped and the check counts as not done.
    static constexpr std::chrono::seconds validatorLimit{8};

    // `files`: the serial queue where the configuration and the validator's
    // file are written (the executor itself when none is given).
    static std::shared_ptr<EngineService> make(runtime::Executor& executor, const runtime::Clock& clock,
                                               std::shared_ptr<EnginePlatform> platform, EnginePlaces places,
                                               std::shared_ptr<runtime::Executor> files = nullptr);
    ~EngineService() override;

    void setExitHandler(std::function<void(std::int32_t status)> handler) override;
    runtime::Task<StateResult> start(ConfigurationDocument configuration) override;
    runtime::Task<StateResult> request(std::string action, json::Object args, int timeoutSeconds) override;
    runtime::Task<StateResult> waitStatus(std::int64_t revision, std::int64_t timeoutMs) override;
    runtime::Task<EngineValidation> validate(ConfigurationDocument configuration) override;
    runtime::Task<void> shutdown() override;

    const EnginePlaces& places() const { return places_; }
    bool isStarting() const { return starting_; }
    bool isStopping() const { return stopping_; }
    // The child launched by this service, while its end has not been processed.
    std::shared_ptr<EngineProcess> child() const { return process_; }

private:
    // `limit` stretched by the places' patience.
    std::chrono::seconds patient(std::chrono::seconds limit) const { return limit * places_.patience; }
    EngineService(runtime::Executor& executor, const runtime::Clock& clock, std::shared_ptr<EnginePlatform> platform,
                  EnginePlaces places, std::shared_ptr<runtime::Executor> files);

    // Where the files are written: the file queue, else the executor.
    runtime::Executor& files() const { return files_ ? *files_ : executor_; }
    // Makes the data folder and writes `bytes` to `file` atomically, on the
    // file queue. `keep` lives until the write is done, also when the caller
    // is cancelled meanwhile.
    runtime::Task<korvix::Status> writeInDataFolder(std::filesystem::path file, std::string bytes,
                                                    std::shared_ptr<const void> keep = nullptr);

    runtime::Task<StateResult> launch(ConfigurationDocument configuration, std::uint64_t epoch);
    runtime::Task<StateResult> waitUntilReady(std::shared_ptr<EngineProcess> child);
    runtime::Task<EngineResult<void>> takeOverStaleEngine();
    // One exchange without the lifecycle checks (a stale engine, a stopping one).
    runtime::Task<StateResult> rawRequest(std::string action, json::Object args, int timeoutSeconds);
    // A request with the lifecycle checks and exactly the time-out given.
    runtime::Task<StateResult> requestWithin(std::string action, json::Object args, int timeoutSeconds);
    void processEnded(std::uint64_t generation, std::int32_t status);
    // After an engine that may have ended without putting the windows back:
    // when it left its records, the engine program puts those windows back.
    runtime::Task<void> restoreParkedWindows();
    // Stops a child that would not become ready: terminate, then kill.
    runtime::Task<void> stopUnready(std::shared_ptr<EngineProcess> child);
    void removeSocketFile();

    // Carries a child's end from the thread that saw it to the executor, and
    // nowhere once the service is gone.
    struct EndRelay;
    // Finishes a shutdown on every way out of it.
    struct Stopped;

    runtime::Executor& executor_;
    std::shared_ptr<runtime::Executor> files_;  // none: the executor writes the files itself
    const runtime::Clock& clock_;
    std::shared_ptr<EnginePlatform> platform_;
    EnginePlaces places_;
    EngineLog log_;

    std::shared_ptr<EngineProcess> process_;
    std::uint64_t generation_ = 0;  // of the child in process_; every launch counts one up
    bool stopping_ = false;
    bool starting_ = false;
    runtime::Epoch lifecycleEpoch_;
    std::function<void(std::int32_t)> onExit_;
    std::shared_ptr<EndRelay> relay_;
};

}  // namespace korvix_app::engine_link
