/*
 * Manages the engine child from launch to exit and carries requests to it over its socket. start
 * either reconfigures and resumes a running child or goes through launch, which clears a stale
 * engine, writes the configuration, spawns the child and probes it until it answers. shutdown
 * renews lifecycleEpoch_; a start or request that was suspended compares the epoch it saved and
 * gives up when it differs. The coroutines share process_, generation_ and the starting_ and
 * stopping_ flags. A child's end may be reported on another thread, so it reaches processEnded
 * through a post to the executor.
 */
#include "app/core/engine_link/engine_service.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <mutex>

#include "app/core/engine_link/engine_ownership.h"
#include "app/core/engine_link/engine_request.h"
#include "app/core/ids/uuid.h"
#include "app/core/localization/localizer.h"
#include "app/core/logging/log.h"
#include "app/core/places/leftover_files.h"
#include "app/core/runtime/on_queue.h"
#include "base/atomic_write.h"
#include "base/os_error.h"
#include "base/spdlog.h"
#include "base/json/writer.h"

namespace korvix_app::engine_link {

namespace fs = std::filesystem;
using logging::Category;
using logging::Log;

// Owned jointly by the service and the termination callbacks, so a callback that fires after the
// service is gone still has a mutex to lock and a null executor to find.
struct EngineService::EndRelay {
    std::mutex mutex;
    runtime::Executor* executor = nullptr;
};

namespace {

// Every missing folder of the path is made 0700; folders that exist keep their mode.
korvix::Status makePrivateFolders(const fs::path& folder) {
    fs::path partial;
    for (const fs::path& part : folder) {
        partial /= part;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            return korvix::fail(partial.string() + ": " + korvix::os_error_text(errno));
    }
    // EEXIST is also what a plain file at the path gives, so the final path is checked. stat
    // follows links, so a link to a folder is accepted.
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return korvix::fail(folder.string() + " is not a folder");
    return {};
}

}  // namespace

// Guards kept across suspensions live in coroutine frames, so their types need
// linkage (no anonymous namespace).
namespace service_guards {

// Clears the flag on every way out of a coroutine, including the destruction of a suspended frame,
// so a cancelled start does not block the next one.
struct ClearOnExit {
    bool& flag;
    ~ClearOnExit() { flag = false; }
};

struct RemoveOnExit {
    fs::path file;
    ~RemoveOnExit() {
        std::error_code ignored;
        fs::remove(file, ignored);
    }
};

}  // namespace service_guards

using service_guards::ClearOnExit;
using service_guards::RemoveOnExit;

// Also when the shutdown itself is cancelled midway: the child is not left
// running and the service is ready for a new start.
struct EngineService::Stopped {
    EngineService& service;
    // Held here as well because processEnded can clear process_ while shutdown still waits for the
    // child.
    std::shared_ptr<EngineProcess> child;
    ~Stopped() {
        if (child->isRunning()) child->signal(SIGKILL);
        // With process_ empty, a later report of this child's end is dropped by processEnded,
        // without a log line or a call of the exit handler.
        service.process_.reset();
        service.log_.close();
        service.stopping_ = false;
    }
};

korvix::Result<EnginePlaces> EnginePlaces::forUser(fs::path dataFolder, const places::UserEnvironment& environment,
                                                  const fs::path& applicationProgram) {
    auto runtime = places::runtimeFolder(environment);
    if (!runtime) return korvix::fail(std::move(runtime).error());
    EnginePlaces chosen{std::move(dataFolder), places::engineSocketPath(*runtime, environment.uid),
                        places::logFolder(environment) / "engine.log",
                        applicationProgram.parent_path() / EngineOwnership::engineProgramName};
    if (const auto given = environment.variable ? environment.variable(patienceVariable) : std::nullopt) {
        int factor = 0;
        const auto [end, error] = std::from_chars(given->data(), given->data() + given->size(), factor);
        // The whole text must be a number from 1 to mostPatience: "3x" stops at the x and is
        // ignored, as is "0", and the default patience stays.
        if (error == std::errc{} && end == given->data() + given->size() && factor >= 1 && factor <= mostPatience)
            chosen.patience = factor;
    }
    return chosen;
}

bool EngineService::isLeftover(std::string_view name) {
    const auto isScratch = [](std::string_view file) {
        constexpr std::string_view extension = ".json";
        if (!file.starts_with(validationScratchPrefix) || !file.ends_with(extension)) return false;
        file.remove_prefix(validationScratchPrefix.size());
        file.remove_suffix(extension.size());
        // The request id as newRequestId writes it: a UUID's upper-case text.
        const auto uuid = ids::Uuid::parse(file);
        // Parsing alone could accept another spelling of the same id, so the text is compared too.
        return uuid && uuid->text() == file;
    };
    if (isScratch(name)) return true;
    // Else the staging copy of its write.
    const std::size_t lastDot = name.rfind('.');
    if (lastDot == std::string_view::npos) return false;
    // For a name such as <scratch>.json.tmp this is <scratch>.json, which must itself be a scratch
    // name before the whole name is judged as its copy.
    const std::string_view staged = name.substr(0, lastDot);
    return isScratch(staged) && places::isStagingCopyOf(name, staged);
}

// The service must live in a shared_ptr: its coroutines keep it alive through shared_from_this,
// and launch hands a weak reference to the child's callback.
std::shared_ptr<EngineService> EngineService::make(runtime::Executor& executor, const runtime::Clock& clock,
                                                   std::shared_ptr<EnginePlatform> platform, EnginePlaces places,
                                                   std::shared_ptr<runtime::Executor> files) {
    return std::shared_ptr<EngineService>(
        new EngineService(executor, clock, std::move(platform), std::move(places), std::move(files)));
}

EngineService::EngineService(runtime::Executor& executor, const runtime::Clock& clock,
                             std::shared_ptr<EnginePlatform> platform, EnginePlaces places,
                             std::shared_ptr<runtime::Executor> files)
    : executor_(executor),
      files_(std::move(files)),
      clock_(clock),
      platform_(std::move(platform)),
      places_(std::move(places)),
      log_(places_.log),
      relay_(std::make_shared<EndRelay>()) {
    relay_->executor = &executor_;
}

EngineService::~EngineService() {
    // Waits for a callback that is posting right now; later ones find no executor and return. An
    // end already posted finds the weak reference expired and does nothing.
    std::lock_guard lock(relay_->mutex);
    relay_->executor = nullptr;
}

void EngineService::setExitHandler(std::function<void(std::int32_t)> handler) { onExit_ = std::move(handler); }

runtime::Task<StateResult> EngineService::start(ConfigurationDocument configuration) {
    auto self = shared_from_this();
    // Starts do not queue: a second one fails at once while another start or a shutdown is under
    // way.
    if (stopping_ || starting_) co_return korvix::fail(EngineFailure::notRunning());
    starting_ = true;
    ClearOnExit clearStarting{starting_};
    // Saved before the first suspension, so that a shutdown during any later wait shows as a
    // changed value.
    const std::uint64_t epoch = lifecycleEpoch_.value();

    if (process_ && process_->isRunning()) {
        // The running child is kept. It gets the new configuration first and resumes only if that
        // was accepted, so it does not resume under the old one.
        auto configured = co_await request("configure", configuration(platform_->connectedDisplays()), 2);
        if (!configured) co_return configured;
        if (lifecycleEpoch_.value() != epoch || stopping_) co_return korvix::fail(EngineFailure::notRunning());
        co_return co_await request("resume", {}, 2);
    }
    co_return co_await launch(std::move(configuration), epoch);
}

// The job captures copies rather than the service, and holds keep for as long as the job exists,
// so a cancelled caller cannot take away what the write still needs.
runtime::Task<korvix::Status> EngineService::writeInDataFolder(fs::path file, std::string bytes,
                                                               std::shared_ptr<const void> keep) {
    return runtime::onQueue<korvix::Status>(
        files(), executor_,
        [folder = places_.directory, file = std::move(file), bytes = std::move(bytes), keep = std::move(keep)] {
            if (auto made = makePrivateFolders(folder); !made) return made;
            return korvix::write_atomically(file, bytes);
        });
}

runtime::Task<StateResult> EngineService::launch(ConfigurationDocument configuration, std::uint64_t epoch) {
    // Has to come first: it clears the socket path the new child will use, and it ends the launch
    // when another running copy owns the engine.
    if (auto stale = co_await takeOverStaleEngine(); !stale) co_return korvix::fail(std::move(stale).error());
    if (lifecycleEpoch_.value() != epoch || stopping_) co_return korvix::fail(EngineFailure::notRunning());

    const fs::path configurationPath = places_.directory / configurationFile;
    const json::Value document(configuration(platform_->connectedDisplays()));
    // Made first, then awaited: GCC 12 mishandles temporaries inside a co_await expression.
    auto write = writeInDataFolder(configurationPath, json::to_indented(document) + "\n");
    if (auto written = co_await std::move(write); !written)
        co_return korvix::fail(EngineError::system(written.error().message));
    if (lifecycleEpoch_.value() != epoch || stopping_) co_return korvix::fail(EngineFailure::notRunning());
    if (!platform_->isExecutable(places_.executable)) co_return korvix::fail(EngineFailure::unavailable());

    const int logDescriptor = log_.open();
    const auto output = logDescriptor >= 0 ? process::OutputTarget::descriptor(logDescriptor)
                                           : process::OutputTarget::nullDevice();
    // Stored in generation_ only once the launch has succeeded. With generation_ at 4 this child
    // reports its end as 5, and a failed launch leaves 4 in place.
    const std::uint64_t generation = generation_ + 1;
    process::LaunchSpec spec{places_.executable,
                             {"run", "--socket", places_.socket.string(), "--config", configurationPath.string()},
                             output,
                             output,
                             [relay = relay_, weak = weak_from_this(), generation](process::Termination end) {
                                 // This can run on any thread, so it touches no service member and
                                 // only posts. The lock is held over the post, so the destructor
                                 // cannot finish in between and let the executor go.
                                 std::lock_guard lock(relay->mutex);
                                 if (relay->executor == nullptr) return;
                                 relay->executor->post([weak, generation, status = end.status] {
                                     if (auto service = weak.lock()) service->processEnded(generation, status);
                                 });
                             }};
    log_.append(EngineLog::startingLine(clock_.wallNow()));
    Log::engine().info("launching engine process");
    auto child = platform_->launch(std::move(spec));
    // The child has its own copy of the log's end now (or never will).
    log_.childStarted();
    if (!child) co_return korvix::fail(EngineError::system(child.error().reason));
    process_ = std::move(*child);
    generation_ = generation;
    co_return co_await waitUntilReady(process_);
}

runtime::Task<StateResult> EngineService::waitUntilReady(std::shared_ptr<EngineProcess> child) {
    const auto deadline = clock_.now() + patient(readinessLimit);
    const std::uint64_t epoch = lifecycleEpoch_.value();
    for (;;) {
        // A shutdown meanwhile: the start is off, whatever became of the child.
        if (lifecycleEpoch_.value() != epoch) co_return korvix::fail(EngineFailure::notRunning());
        // The child object is asked directly, because processEnded may already have cleared
        // process_. The exit status separates a missing permission from other failed startups.
        if (!child->isRunning()) {
            if (child->terminationStatus() == EngineFailure::permissionExitStatus)
                co_return korvix::fail(EngineFailure::permissionDenied());
            co_return korvix::fail(EngineFailure::rejected(localization::L(kStoppedDuringStartup)));
        }
        if (process_ != child) co_return korvix::fail(EngineFailure::notRunning());
        if (clock_.now() >= deadline) {
            co_await stopUnready(child);
            co_return korvix::fail(EngineFailure::timedOut());
        }
        std::error_code missing;
        if (fs::symlink_status(places_.socket, missing).type() != fs::file_type::not_found) {
            // The probe may not outlast the readiness wait by more than a second.
            const auto left = std::chrono::ceil<std::chrono::seconds>(deadline - clock_.now()).count();
            // The time left is rounded up to whole seconds: with 300 ms left the probe gets 1 s.
            // With plenty left it is capped at readinessProbeSeconds times the patience.
            const int probe =
                static_cast<int>(std::clamp<std::int64_t>(left, 1, readinessProbeSeconds * places_.patience));
            // Uses requestWithin because the patience is already part of the probe time and
            // request would apply it twice. A failed probe is not final: the loop checks again
            // after a step.
            auto answered = co_await requestWithin("status", {}, probe);
            if (answered) co_return answered;
        }
        co_await runtime::sleepFor(waitStep);
    }
}

// Leaves process_ alone: the child's end arrives through processEnded, which clears it.
runtime::Task<void> EngineService::stopUnready(std::shared_ptr<EngineProcess> child) {
    child->signal(SIGTERM);
    for (int step = 0; step < stoppingSteps && child->isRunning(); ++step) co_await runtime::sleepFor(waitStep);
    // A hung engine that ignores the request must not keep the socket.
    if (child->isRunning()) child->signal(SIGKILL);
}

runtime::Task<EngineResult<void>> EngineService::takeOverStaleEngine() {
    std::error_code missing;
    if (fs::symlink_status(places_.socket, missing).type() == fs::file_type::not_found) co_return EngineResult<void>{};
    const auto pid = platform_->peerProcessID(places_.socket);
    // With no listener, or one that is not this user's engine, only the socket file is cleared and
    // no process is signalled.
    if (!pid || !platform_->isEngineProcess(*pid)) {
        removeSocketFile();
        co_return EngineResult<void>{};
    }
    const auto parent = platform_->parentOf(*pid);
    // Our own id does not count as an owner: a takeover runs only after start found no running
    // child, so an engine with us as parent is one the service no longer holds.
    if (!EngineOwnership::isAbandoned(parent, ::getpid(), [&](pid_t host) { return platform_->isLiveHost(host); })) {
        // Reading *parent is allowed here, as isAbandoned returns true for an absent parent.
        log_.append(EngineLog::leavingAloneLine(*pid, *parent));
        Log::engine().info("another running copy owns the engine; not taking over");
        co_return korvix::fail(EngineFailure::rejected(localization::L(kAnotherCopyManages)));
    }
    log_.append(EngineLog::takingOverLine(*pid));
    // Goes through rawRequest, since request refuses when the service has no running child of its
    // own. A failure is logged and the takeover carries on.
    if (auto restored = co_await rawRequest("restore", {}, 2); !restored)
        logging::logFailure(Category::engine, "restore windows of stale engine", restored.error().errorDescription());
    platform_->signalEngine(*pid, SIGTERM);
    for (int step = 0; step < staleEngineSteps && platform_->isAlive(*pid); ++step)
        co_await runtime::sleepFor(waitStep);
    if (platform_->isAlive(*pid)) platform_->signalEngine(*pid, SIGKILL);
    removeSocketFile();
    co_return EngineResult<void>{};
}

void EngineService::removeSocketFile() {
    // Only a socket: anything else at the path was not left by an engine, and
    // the engine refuses to start over it with its own message.
    struct stat info {};
    // lstat looks at the path itself, so a link that points to a socket is left in place.
    if (::lstat(places_.socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) ::unlink(places_.socket.c_str());
}

// Scales the caller's timeout by the patience: 2 s with a patience of 3 becomes 6 s.
runtime::Task<StateResult> EngineService::request(std::string action, json::Object args, int timeoutSeconds) {
    auto self = shared_from_this();
    co_return co_await requestWithin(std::move(action), std::move(args), timeoutSeconds * places_.patience);
}

runtime::Task<StateResult> EngineService::requestWithin(std::string action, json::Object args, int timeoutSeconds) {
    auto self = shared_from_this();
    if (stopping_ || !process_ || !process_->isRunning()) co_return korvix::fail(EngineFailure::notRunning());
    const auto child = process_;
    const std::uint64_t epoch = lifecycleEpoch_.value();
    auto outcome = co_await rawRequest(std::move(action), std::move(args), timeoutSeconds);
    // An answer of an engine that was stopped or replaced meanwhile reaches nobody.
    if (lifecycleEpoch_.value() != epoch || process_ != child || stopping_)
        co_return korvix::fail(EngineError::cancelled());
    co_return outcome;
}

// Does not look at process_ or stopping_. That lets takeOverStaleEngine ask an engine that is not
// our child, and lets shutdown ask its child after stopping_ is set.
runtime::Task<StateResult> EngineService::rawRequest(std::string action, json::Object args, int timeoutSeconds) {
    auto self = shared_from_this();
    // A busy engine turned the request away unread: asked again after a short
    // pause while the pauses stay well within the request's own time.
    runtime::Duration pause = busyRetryFirstPause;
    runtime::Duration paused{};
    for (;;) {
        const std::string id = newRequestId();
        auto reply = co_await platform_->exchange(places_.socket.string(), requestText(action, args, id),
                                                  std::chrono::seconds(timeoutSeconds));
        if (!reply) co_return korvix::fail(std::move(reply).error());
        auto outcome = interpretReply(*reply, id);
        if (outcome) co_return std::move(*outcome);
        // The coming pause is counted before it is slept. With a first pause of 100 ms and a limit
        // of 1 s, say, the waits are 100, 200 and 400 ms; another 800 would make 1500, so the
        // fourth busy reply is returned as the failure. Other failures are not retried.
        if (!outcome.error().isBusy() || paused + pause > busyRetryLimit) co_return korvix::fail(std::move(outcome).error());
        Log::engine().info("engine busy; asking again for {}", action);
        co_await runtime::sleepFor(pause);
        paused += pause;
        pause *= 2;
    }
}

runtime::Task<StateResult> EngineService::waitStatus(std::int64_t revision, std::int64_t timeoutMs) {
    json::Object args;
    args.set("revision", json::Value(revision));
    args.set("timeoutMs", json::Value(timeoutMs));
    // Above the engine-side wait, so the socket does not give up first.
    const int seconds = static_cast<int>(std::max<std::int64_t>(timeoutMs, 0) / 1000 + 4);
    co_return co_await request("wait-status", std::move(args), seconds);
}

// Works without a running engine and leaves process_ and the epoch alone: the document goes to a
// scratch file with a fresh name, and the engine program checks it in a run of its own. An
// unchecked result means that no verdict was reached.
runtime::Task<EngineValidation> EngineService::validate(ConfigurationDocument configuration) {
    auto self = shared_from_this();
    if (!platform_->isExecutable(places_.executable)) {
        logging::logFailure(Category::engine, "locate engine for validation",
                            places_.executable.string() + " is not an executable program");
        co_return EngineValidation::unchecked();
    }
    // Removed once neither this check nor its write needs it, whichever ends last.
    auto scratch = std::make_shared<const RemoveOnExit>(places_.directory / (std::string(validationScratchPrefix) + newRequestId() + ".json"));
    const json::Value document(configuration(platform_->connectedDisplays()));
    auto write = writeInDataFolder(scratch->file, json::to_compact(document), scratch);
    if (auto written = co_await std::move(write); !written)
        co_return EngineValidation::invalid(written.error().message);
    std::vector<std::string> arguments{"validate-config", "--config", scratch->file.string()};
    const auto run = co_await platform_->runTool(places_.executable, std::move(arguments),
                                                 std::chrono::milliseconds(patient(validatorLimit)));
    if (run.stoppedAtTimeout) {
        // A check that did not finish says nothing about the configuration.
        Log::engine().warn("configuration check did not finish within {} s", patient(validatorLimit).count());
        co_return EngineValidation::unchecked();
    }
    co_return EngineValidation::parse(run.exitStatus, run.standardOutput, run.standardError);
}

runtime::Task<void> EngineService::shutdown() {
    auto self = shared_from_this();
    // Renewed before the first suspension, and even when another shutdown is already running, so a
    // start or request in flight finds a different value when it resumes.
    lifecycleEpoch_.renew();
    if (stopping_) co_return;
    stopping_ = true;
    if (!process_) {
        // No engine to ask: one that ended on its own may have left windows where it had moved them.
        ClearOnExit clearStopping{stopping_};
        co_await restoreParkedWindows();
        co_return;
    }
    Stopped stopped{*this, process_};

    if (stopped.child->isRunning()) {
        if (auto restored = co_await rawRequest("restore", {}, 2); !restored)
            logging::logFailure(Category::engine, "restore windows before stopping the engine",
                                restored.error().errorDescription());
        // Sent only after the restore request has been answered or has failed, because the engine
        // has to be alive to put windows back.
        stopped.child->signal(SIGTERM);
        for (int step = 0; step < stoppingSteps && stopped.child->isRunning(); ++step)
            co_await runtime::sleepFor(waitStep);
    }
    if (stopped.child->isRunning()) {
        // It would not end: killed, it puts nothing back itself.
        stopped.child->signal(SIGKILL);
        // This wait is bounded too, so shutdown goes on even if the end of the child is not seen.
        for (int step = 0; step < stoppingSteps && stopped.child->isRunning(); ++step)
            co_await runtime::sleepFor(waitStep);
    }
    // Comes last, because whether records remain is known only after the engine has had its chance
    // to put the windows back.
    co_await restoreParkedWindows();
}

runtime::Task<void> EngineService::restoreParkedWindows() {
    auto self = shared_from_this();
    // An engine that stopped cleanly has put every window back and left no records.
    std::error_code unreadable;
    // The records file is the only sign used here that windows are still displaced. One that
    // cannot be examined counts as absent.
    if (!fs::is_regular_file(places_.directory / parkedFramesFile, unreadable)) co_return;
    if (!platform_->isExecutable(places_.executable)) co_return;
    Log::engine().info("putting back the windows the engine had moved");
    std::vector<std::string> arguments{"restore-windows", "--config", (places_.directory / configurationFile).string()};
    // A separate run of the engine program, so it needs no engine that answers. Its failure is
    // logged and not returned, so shutdown completes either way.
    const auto run = co_await platform_->runTool(places_.executable, std::move(arguments),
                                                 std::chrono::duration_cast<std::chrono::milliseconds>(restoreLimit));
    if (run.stoppedAtTimeout) {
        Log::engine().warn("putting windows back did not finish within {} s", restoreLimit.count());
    } else if (run.exitStatus != 0) {
        Log::engine().warn("putting windows back ended with status {}: {}", run.exitStatus, run.standardError);
    }
}

void EngineService::processEnded(std::uint64_t generation, std::int32_t status) {
    // Drops a late report of an earlier child: with generation_ at 5, an end carrying 4 leaves the
    // present child alone.
    if (!process_ || generation != generation_) return;
    // Cleared before the handler runs, so a start made from the handler launches a new child.
    process_.reset();
    log_.append(EngineLog::exitedLine(status));
    Log::engine().info("engine process ended with status {}, requested: {}", status, stopping_);
    // An end during shutdown is expected, so it is logged but not passed to the exit handler.
    if (stopping_) return;
    if (onExit_) onExit_(status);
}

}  // namespace korvix_app::engine_link
