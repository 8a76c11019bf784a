/*
 * Stands in for the operating system behind EnginePlatform, steered through public fields that a
 * test sets before the code under test calls in. launch() hands out FakeChild objects and keeps a
 * share of each, so the test can end them later through the children list. exchange() records a
 * request, asks the answer callback what to do, and sleeps through the runtime for delays and
 * timeouts, so those pass only as virtual time is advanced. The process table is a handful of sets
 * that signalEngine() updates.
 */
#pragma once
// The engine service's platform in virtual time: children that end when the
// test says so, a socket whose answers the test scripts per action, and a
// process table for the stale-engine cases. Everything is recorded.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/engine_link/engine_platform.h"
#include "app/core/runtime/manual_scheduler.h"
#include "base/json/reader.h"
#include "base/json/writer.h"

namespace korvix_app::engine_link::testing {

namespace json = korvix::json;
using namespace std::chrono_literals;

inline const std::string minimalStateText =
    R"({"running":true,"paused":false,"axis":"horizontal","undoCount":0,"permissionGranted":true,"windows":[],"displays":[]})";

class FakeChild final : public EngineProcess {
public:
    // Takes ownership of the output descriptor; -1 means there is none. It is closed once, either
    // when the child ends or in the destructor.
    FakeChild(pid_t pid, std::function<void(process::Termination)> onEnd, int output = -1)
        : pid_(pid), onEnd_(std::move(onEnd)), output_(output) {}
    ~FakeChild() override {
        if (output_ >= 0) ::close(output_);
    }
    pid_t pid() const override { return pid_; }
    // Turns false as soon as end() stores a status, even while holdsEnd keeps the watcher from
    // hearing of it.
    bool isRunning() const override { return !status_; }
    std::optional<std::int32_t> terminationStatus() const override { return status_; }
    // Records the number even when the child has already ended, and then returns false. SIGKILL
    // always ends a running child, SIGTERM does unless ignoresTerminate is set, and other signals
    // are only recorded. Ending happens inside this call, so the watcher may run before signal()
    // returns.
    bool signal(int number) override {
        signals.push_back(number);
        if (status_) return false;
        if (number == SIGKILL || (number == SIGTERM && !ignoresTerminate)) end(number, true);
        return true;
    }
    // The child ends; its watcher reports it.
    void end(std::int32_t status, bool bySignal = false) {
        // The first end wins: a later one neither changes the status nor reports again.
        if (status_) return;
        status_ = status;
        // The output is closed before the watcher is told, so this copy no longer keeps a pipe
        // open when the callback runs.
        if (output_ >= 0) ::close(output_);
        output_ = -1;
        held_ = process::Termination{status, bySignal};
        if (!holdsEnd) deliverEnd();
    }
    // Reports an end that `holdsEnd` kept back.
    void deliverEnd() {
        // Does nothing when no end is held, so calling it early or a second time is harmless.
        if (held_ && onEnd_) onEnd_(*held_);
        held_.reset();
    }

    bool ignoresTerminate = false;
    bool holdsEnd = false;
    std::vector<int> signals;

private:
    pid_t pid_;
    std::function<void(process::Termination)> onEnd_;
    std::optional<std::int32_t> status_;
    std::optional<process::Termination> held_;
    int output_ = -1;
};

// What the socket does with one request.
struct Answer {
    enum class Kind { state, refusal, failure, raw, silence };
    Kind kind = Kind::state;
    std::string text;  // state JSON, refusal sentence or raw reply line
    // Must be set for Kind::failure, because exchange() dereferences it without checking.
    std::optional<EngineFailure> failure;
    // A delay equal to or longer than the request's timeout turns the answer into a timeout.
    runtime::Duration delay{};

    static Answer state(std::string stateJson = minimalStateText, runtime::Duration delay = {}) {
        return {Kind::state, std::move(stateJson), {}, delay};
    }
    static Answer refusal(std::string sentence) { return {Kind::refusal, std::move(sentence), {}, {}}; }
    static Answer fails(EngineFailure failure, runtime::Duration delay = {}) {
        return {Kind::failure, {}, std::move(failure), delay};
    }
    // The line goes back exactly as given, without the request's id, so a test can send a
    // malformed reply or one for another request.
    static Answer raw(std::string line) { return {Kind::raw, std::move(line), {}, {}}; }
    // Nothing comes back: the exchange times out at its deadline.
    static Answer silence() { return {Kind::silence, {}, {}, {}}; }
};

struct ExchangeRecord {
    std::string action;
    json::Value args;
    std::chrono::seconds timeout;
    // The time the request arrived, before any delay of its answer.
    runtime::SteadyTime at;
};

class FakeEnginePlatform final : public EnginePlatform {
public:
    // Only a reference is kept, so the scheduler must outlive this platform.
    explicit FakeEnginePlatform(runtime::ManualScheduler& scheduler) : scheduler_(scheduler) {}

    // --- children
    bool executable = true;
    // While set, each launch fails with this value and leaves no trace in launches or children.
    std::optional<process::LaunchFailure> launchFailure;
    std::vector<std::vector<std::string>> launches;
    std::vector<std::shared_ptr<FakeChild>> children;
    std::function<void(FakeChild&)> onLaunch;  // e.g. make it ignore SIGTERM
    pid_t nextPid = 5000;

    bool isExecutable(const std::filesystem::path&) override { return executable; }
    korvix::Result<std::shared_ptr<EngineProcess>, process::LaunchFailure> launch(process::LaunchSpec spec) override {
        if (launchFailure) return korvix::fail(*launchFailure);
        launches.push_back(spec.arguments);
        // The child's own copy of its output, as a spawn gives it one; closed when it ends.
        const int output = spec.standardOutput.fd >= 0 ? ::dup(spec.standardOutput.fd) : -1;
        standardOutputs.push_back(output);
        auto child = std::make_shared<FakeChild>(nextPid++, std::move(spec.onTermination), output);
        // The child is listed before onLaunch runs, so the hook may already look it up. If the
        // hook ends the child, its watcher is called before launch() has returned.
        children.push_back(child);
        if (onLaunch) onLaunch(*child);
        return std::shared_ptr<EngineProcess>(child);
    }
    // One entry per successful launch, -1 where no output was given. The numbers are stale once
    // the child has closed its copy.
    std::vector<int> standardOutputs;

    // --- the socket
    std::function<Answer(const ExchangeRecord&)> answer = [](const ExchangeRecord&) { return Answer::state(); };
    std::vector<ExchangeRecord> exchanges;

    std::vector<std::string> actions() const {
        std::vector<std::string> names;
        for (const auto& e : exchanges) names.push_back(e.action);
        return names;
    }

    runtime::Task<korvix::Result<std::string, EngineFailure>> exchange(std::string, std::string payload,
                                                                       std::chrono::seconds timeout) override {
        // The payload must be valid JSON with id, action and args; a request lacking one of them
        // is not handled here.
        const json::Value request = json::parse_value(payload).value();
        const std::string id = request.find("id")->as_string();
        ExchangeRecord record{request.find("action")->as_string(), *request.find("args"), timeout, scheduler_.now()};
        // Recorded before the callback is asked, so the callback can count the current request
        // among exchanges.
        exchanges.push_back(record);
        const Answer answer = this->answer(record);
        const runtime::Duration limit = timeout;
        // With a timeout of 5 seconds, a delay of 5 gives a timeout after 5 seconds, while a delay
        // of 4 gives the reply after 4.
        if (answer.kind == Answer::Kind::silence || answer.delay >= limit) {
            co_await runtime::sleepFor(limit);
            co_return korvix::fail(EngineFailure::timedOut());
        }
        if (answer.delay > runtime::Duration::zero()) co_await runtime::sleepFor(answer.delay);
        switch (answer.kind) {
            case Answer::Kind::state:
                // The state text is inserted as raw JSON, while a refusal sentence is quoted
                // first. Both echo the request's id so that the reply can be matched to it.
                co_return R"({"id":")" + id + R"(","ok":true,"state":)" + answer.text + R"(,"version":1})";
            case Answer::Kind::refusal:
                co_return R"({"error":)" + json::quote(answer.text) + R"(,"id":")" + id + R"(","ok":false,"version":1})";
            case Answer::Kind::failure: co_return korvix::fail(*answer.failure);
            // Only raw reaches this point, since silence has already returned above.
            default: co_return answer.text;
        }
    }

    // --- other processes
    std::optional<pid_t> peer;
    std::set<pid_t> engines;
    std::map<pid_t, pid_t> parents;
    std::set<pid_t> liveHosts;
    std::set<pid_t> alive;
    std::set<pid_t> ignoringTerminate;
    std::vector<std::pair<pid_t, int>> engineSignals;

    std::optional<pid_t> peerProcessID(const std::filesystem::path&) override { return peer; }
    // A pid must be in both sets, so removing it from alive is enough to make it stop being an
    // engine.
    bool isEngineProcess(pid_t pid) override { return engines.contains(pid) && alive.contains(pid); }
    std::optional<pid_t> parentOf(pid_t pid) override {
        auto found = parents.find(pid);
        if (found == parents.end()) return std::nullopt;
        return found->second;
    }
    bool isLiveHost(pid_t pid) override { return liveHosts.contains(pid); }
    bool isAlive(pid_t pid) override { return alive.contains(pid); }
    bool signalEngine(pid_t pid, int number) override {
        if (!isEngineProcess(pid)) return false;
        engineSignals.emplace_back(pid, number);
        // Unlike FakeChild, any signal ends an engine that is not listed in ignoringTerminate, not
        // just SIGTERM.
        if (number == SIGKILL || !ignoringTerminate.contains(pid)) alive.erase(pid);
        return true;
    }

    // --- the validator
    std::function<process::CollectedRun(const std::vector<std::string>&)> tool = [](const std::vector<std::string>&) {
        return process::CollectedRun{0, R"({"ok":true})", "", false};
    };
    std::vector<std::vector<std::string>> toolRuns;
    std::vector<std::chrono::milliseconds> toolLimits;

    // The time limit is recorded but not applied: the tool's result comes back at once.
    runtime::Task<process::CollectedRun> runTool(std::filesystem::path, std::vector<std::string> arguments,
                                                 std::chrono::milliseconds timeout) override {
        toolRuns.push_back(arguments);
        toolLimits.push_back(timeout);
        co_return tool(arguments);
    }

    std::vector<std::uint32_t> displays{1, 2};
    std::vector<std::uint32_t> connectedDisplays() override { return displays; }

private:
    runtime::ManualScheduler& scheduler_;
};

}  // namespace korvix_app::engine_link::testing
