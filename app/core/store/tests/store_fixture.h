/*
 * Builds an AppStore with test doubles for its surroundings and drives it by moving a
 * ManualScheduler's clock. A test sets the public fields of the fixture and its fakes, makes the
 * store, runs tasks on the scheduler and then reads back what the fakes recorded. The environment
 * handed to the store shares these fakes and flags with the test, so a flag changed halfway is
 * seen the next time the store asks. Settings on disk and the optional file queue have to be in
 * place before the store is made, because they are taken up then. At teardown the fixture checks
 * that no operation still counts as busy.
 */
#pragma once
// A store on the manual scheduler, with a fake engine whose answers the test
// scripts, fake hot keys, recording overlays and notices, and fake system
// notifications. Everything runs in virtual time on the test's thread.

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/engine_link/tests/state_builder.h"
#include "app/core/runtime/manual_scheduler.h"
#include "app/core/store/app_store.h"
#include "base/json/writer.h"
#include "base/testing/scratch_folder.h"

namespace korvix_app::store::testing {

namespace json = korvix::json;
using engine_link::EngineError;
using engine_link::EngineFailure;
using engine_link::EngineState;
using engine_link::EngineValidation;
using engine_link::StateResult;
using runtime::seconds;
using namespace std::chrono_literals;

// Works on a copy and checks nothing, so the caller's configuration stays as it was and an
// out-of-range gap passes through unchanged.
inline settings::AppConfiguration withGap(settings::AppConfiguration c, double gap) {
    c.gap = gap;
    return c;
}

// What the fake engine does with one call: answer after a delay, or fail.
struct Scripted {
    // When set, this wins over the state below, and it too arrives only after the delay.
    std::optional<EngineError> failure;
    runtime::Duration delay{};
    std::optional<EngineState> state;  // the answer; the engine's own state when none

    static Scripted fails(EngineError error, runtime::Duration delay = {}) { return {std::move(error), delay, {}}; }
    static Scripted answers(EngineState state, runtime::Duration delay = {}) { return {{}, delay, std::move(state)}; }
};

// Records each call before answering it. A scripted answer for the action comes first; without
// one, the engine answers from its own state, or fails as not running where the action needs a
// running engine.
class FakeEngine final : public engine_link::EngineControlling {
public:
    struct Call {
        std::string action;  // engine actions, and "start", "validate", "shutdown", "wait-status"
        json::Object args;
        // Virtual time, so tests can compare exact intervals between calls.
        runtime::SteadyTime at;
    };

    explicit FakeEngine(runtime::ManualScheduler& scheduler) : scheduler_(scheduler) {}

    // The engine's own state while it runs; every change raises its revision.
    EngineState held = engine_link::testing::running({});
    // Whether the child process lives, which is separate from held.running, whether it manages
    // windows. After "restore" the first is still true and the second false.
    bool running = false;
    // The last revision given out. The first change makes it 2, which is what ends a waitStatus(1)
    // call.
    std::int64_t revision = 1;
    // Scripted answers by action, used in order; the last one stays.
    std::map<std::string, std::deque<Scripted>> script;
    // Answers for validate, used like the script: in order, with the last one repeating. While
    // empty, each configuration is valid.
    std::deque<EngineValidation> verdicts;
    runtime::Duration validateDelay{};
    std::vector<Call> calls;
    std::vector<json::Object> documents;  // what start and validate were given, with displays {1, 2}
    int shutdowns = 0;

    // Any revision in the given state is overwritten, so numbers keep rising even when a test
    // passes in a state built from scratch.
    void change(EngineState state) {
        held = std::move(state);
        held.revision = ++revision;
    }
    // The child ends on its own.
    void exit(std::int32_t status) {
        // Cleared before the handler runs, so that a request the handler makes already finds the
        // engine gone.
        running = false;
        if (exitHandler_) exitHandler_(status);
    }
    std::vector<std::string> actions() const {
        std::vector<std::string> names;
        for (const auto& c : calls) names.push_back(c.action);
        return names;
    }
    std::size_t count(std::string_view action) const {
        std::size_t n = 0;
        for (const auto& c : calls) n += c.action == action;
        return n;
    }

    void setExitHandler(std::function<void(std::int32_t)> handler) override { exitHandler_ = std::move(handler); }

    // The document is built and recorded before the script is consulted, so a start that is
    // scripted to fail still shows up in calls and documents.
    runtime::Task<StateResult> start(engine_link::ConfigurationDocument configuration) override {
        documents.push_back(configuration({1, 2}));
        record("start", documents.back());
        // A scripted start marks the process as running only if it succeeds, and leaves held and
        // the revision alone. The unscripted path below changes both.
        if (auto scripted = next("start")) co_return co_await play(*scripted, /*starting=*/true);
        // A running engine takes the configuration and resumes, as a new one starts.
        running = true;
        held.running = true;
        held.revision = ++revision;
        co_return currentState();
    }

    // The script is looked up before the running check, so a scripted action answers even when the
    // engine was never started.
    runtime::Task<StateResult> request(std::string action, json::Object args, int) override {
        record(action, args);
        if (auto scripted = next(action)) co_return co_await play(*scripted, false);
        if (!running) co_return korvix::fail(EngineError(EngineFailure::notRunning()));
        // Restore ends management but not the process: held.running goes false while the engine
        // goes on answering. Actions other than restore and resume return the held state with its
        // revision unchanged.
        if (action == "restore") {
            EngineState restored = held;
            restored.running = false;
            change(restored);
        } else if (action == "resume") {
            EngineState resumed = held;
            resumed.running = true;
            change(resumed);
        }
        co_return currentState();
    }

    // Only the revision is recorded, not the timeout. A revision already above since is answered
    // at once, without sleeping.
    runtime::Task<StateResult> waitStatus(std::int64_t since, std::int64_t timeoutMs) override {
        json::Object args;
        args.set("revision", json::Value(since));
        record("wait-status", args);
        if (auto scripted = next("wait-status")) co_return co_await play(*scripted, false);
        // Polls in steps of 50 ms: a change made 120 ms into the wait is seen at 150 ms. Reaching
        // the deadline is no failure; the unchanged state is returned.
        const auto deadline = scheduler_.now() + std::chrono::milliseconds(timeoutMs);
        while (running && revision <= since && scheduler_.now() < deadline) co_await runtime::sleepFor(50ms);
        // Checked again after the loop, because exit or shutdown may have ended the process during
        // a sleep.
        if (!running) co_return korvix::fail(EngineError(EngineFailure::notRunning()));
        co_return currentState();
    }

    // Recorded before the delay, so a test can see that validation has begun while its answer is
    // still out. The verdict is picked after the delay, so one added in the meantime counts.
    runtime::Task<EngineValidation> validate(engine_link::ConfigurationDocument configuration) override {
        documents.push_back(configuration({1, 2}));
        record("validate", documents.back());
        if (validateDelay > runtime::Duration::zero()) co_await runtime::sleepFor(validateDelay);
        if (verdicts.empty()) co_return EngineValidation::valid();
        EngineValidation verdict = verdicts.front();
        if (verdicts.size() > 1) verdicts.pop_front();
        co_return verdict;
    }

    // Unlike exit, this does not call the exit handler: an end that was asked for is not reported
    // as the child ending on its own.
    runtime::Task<void> shutdown() override {
        record("shutdown", {});
        ++shutdowns;
        running = false;
        co_return;
    }

private:
    void record(std::string action, json::Object args) {
        calls.push_back({std::move(action), std::move(args), scheduler_.now()});
    }
    // Returns a copy and drops the front entry only while another follows. With answers A and B,
    // the first call gets A and later ones get B. A missing or empty queue gives nothing, which
    // selects the default behaviour.
    std::optional<Scripted> next(const std::string& action) {
        auto found = script.find(action);
        if (found == script.end() || found->second.empty()) return std::nullopt;
        Scripted scripted = found->second.front();
        if (found->second.size() > 1) found->second.pop_front();
        return scripted;
    }
    // Takes the script entry by value, so the coroutine keeps its own copy across the sleep. The
    // order matters: the delay holds back failures as well, and a delayed start counts as running
    // only once the delay is over.
    runtime::Task<StateResult> play(Scripted scripted, bool starting) {
        if (scripted.delay > runtime::Duration::zero()) co_await runtime::sleepFor(scripted.delay);
        if (scripted.failure) co_return korvix::fail(*scripted.failure);
        if (starting) running = true;
        if (scripted.state) co_return std::optional<EngineState>(*scripted.state);
        // Read after the delay, so the answer includes changes made while the call was waiting.
        co_return currentState();
    }
    StateResult currentState() const { return std::optional<EngineState>(held); }

    // Held by reference, so the scheduler has to exist before the engine and outlast its calls.
    runtime::ManualScheduler& scheduler_;
    std::function<void(std::int32_t)> exitHandler_;
};

// Keeps one chord and one handler per id. It does not look for clashes, so two ids may hold the
// same chord unless that chord is listed as refused.
class FakeHotKeys final : public HotKeyRegistering {
public:
    std::set<std::string> refusedChords;  // by identity
    std::map<std::string, std::string> registered;  // id → chord identity
    std::map<std::string, std::function<void()>> handlers;
    int registrations = 0;
    int unregistrations = 0;

    bool registerHotKey(const std::string& id, const keys::KeyChord& chord, std::function<void()> handler) override {
        // Counts attempts, refused ones included. A refusal leaves whatever the id had registered
        // before in place.
        ++registrations;
        if (refusedChords.contains(chord.identity())) return false;
        registered[id] = chord.identity();
        handlers[id] = std::move(handler);
        return true;
    }
    void unregister(const std::string& id) override {
        // Counts the call even when the id was not registered; unregisterAll changes neither
        // counter.
        ++unregistrations;
        registered.erase(id);
        handlers.erase(id);
    }
    void unregisterAll() override {
        registered.clear();
        handlers.clear();
    }
    // Runs the handler directly, as if the keys were pressed; an id with no registration does
    // nothing.
    void press(const std::string& id) {
        if (auto found = handlers.find(id); found != handlers.end()) found->second();
    }
};

// Keeps the latest values and counts the calls. Hiding or closing only raises a counter, so
// minimapVisible still tells what the last update asked for.
class RecordingOverlays final : public OverlayPresenting {
public:
    int updates = 0;
    int hides = 0;
    int closes = 0;
    bool minimapVisible = false;
    bool minimapClickable = false;
    bool reducedMotion = false;
    WindowTitles titles;
    std::optional<MinimapControls> controls;
    std::optional<TabActions> tabs;

    void update(const EngineState*, bool visible, bool clickable, const WindowTitles& t) override {
        ++updates;
        minimapVisible = visible;
        minimapClickable = clickable;
        titles = t;
    }
    void hide() override { ++hides; }
    void close() override { ++closes; }
    void setReducedMotion(bool reduced) override { reducedMotion = reduced; }
    void setControls(std::optional<MinimapControls> c) override { controls = std::move(c); }
    void setTabActions(std::optional<TabActions> t) override { tabs = std::move(t); }
};

// Collects events for the whole test; hide does not empty the list, so shownCount is a running
// total. The state, flag and time passed along are dropped.
class RecordingNotices final : public ChangeNoticePresenting {
public:
    std::vector<notices::ChangeHUDEvent> shown;
    int hides = 0;
    void show(const notices::ChangeHUDEvent& event, const EngineState*, bool, runtime::WallTime) override {
        shown.push_back(event);
    }
    void hide() override { ++hides; }
};

// Both close and hide end the showing, but only hide is counted, which lets a test tell them
// apart.
class FakeOverview final : public StripOverviewPresenting {
public:
    bool showing = false;
    int toggles = 0;
    int hides = 0;
    bool isShowing() const override { return showing; }
    void close() override { showing = false; }
    void hide() override {
        ++hides;
        showing = false;
    }
    void toggle(AppStore&) override {
        ++toggles;
        showing = !showing;
    }
};

class FakeCheatSheet final : public CheatSheetPresenting {
public:
    int toggles = 0;
    // The callback from the latest toggle, kept so a test can call it as a change of visibility.
    // The fake never calls it itself.
    std::function<void()> onVisibility;
    void toggle(const std::vector<settings::ShortcutBinding>&, bool, const EngineState*,
                std::function<void()> onVisibilityChange) override {
        ++toggles;
        onVisibility = std::move(onVisibilityChange);
    }
    void hide() override {}
};

// Tokens count up from 1 and are not reused after removal, so an old token cannot remove a newer
// observer.
class FakeNotifications final : public SystemNotifications {
public:
    std::map<Token, std::pair<SystemNotification, std::function<void()>>> observers;
    Token nextToken = 1;
    Token addObserver(SystemNotification notification, std::function<void()> handler) override {
        observers[nextToken] = {notification, std::move(handler)};
        return nextToken++;
    }
    void removeObserver(Token token) override { observers.erase(token); }
    void post(SystemNotification notification) {
        // Loops over a copy because a handler may add or remove observers, which would upset
        // iteration over the live map. An observer removed during a post is therefore still called
        // in that round, and one added is not.
        auto copy = observers;
        for (auto& [token, entry] : copy)
            if (entry.first == notification) entry.second();
    }
};

struct StoreFixture : ::testing::Test {
    // Before the scheduler: the store its tasks keep alive flushes its files
    // when they go, and they must land in a folder that is still removed after.
    korvix::testing::ScratchFolder scratch;
    runtime::ManualScheduler scheduler;
    // Not created here; a test that needs files in it before the store exists makes it first.
    std::filesystem::path folder = scratch.path() / "Korvix";
    std::shared_ptr<FakeEngine> engine = std::make_shared<FakeEngine>(scheduler);
    std::shared_ptr<FakeHotKeys> hotkeys = std::make_shared<FakeHotKeys>();
    std::shared_ptr<RecordingOverlays> overlays = std::make_shared<RecordingOverlays>();
    std::shared_ptr<RecordingNotices> notices = std::make_shared<RecordingNotices>();
    std::shared_ptr<FakeOverview> overview = std::make_shared<FakeOverview>();
    std::shared_ptr<FakeCheatSheet> cheatSheet = std::make_shared<FakeCheatSheet>();
    std::shared_ptr<FakeNotifications> notifications = std::make_shared<FakeNotifications>();
    bool trusted = true;
    int prompts = 0;
    std::vector<std::string> opened;
    std::vector<ScreenSize> screens{{1512, 982}};
    std::vector<std::uint32_t> displays{1, 2};
    bool applicationActive = false;
    // Results for tool runs, each used once. Unlike the engine's script the last does not repeat:
    // an empty queue gives ToolResult(0).
    std::deque<ToolResult> toolResults;
    std::vector<std::vector<std::string>> toolRuns;
    int titleReads = 0;
    // The store's file queue, in virtual time of its own; none: the main scheduler.
    std::shared_ptr<runtime::ManualScheduler> files;
    std::shared_ptr<AppStore> store;

    virtual ~StoreFixture() = default;
    // Fixtures for one feature add their fakes to it.
    virtual AppEnvironment environment() {
        // The callbacks capture the fixture and read its fields when called, not when the
        // environment is built. The controller factories return the same fake each time, so a
        // second store in one test adds to the same records.
        AppEnvironment e;
        e.executor = &scheduler;
        e.clock = &scheduler;
        e.dockQueue = &scheduler;  // Dock calls in virtual time too
        e.engine = engine;
        e.isTrusted = [this] { return trusted; };
        e.promptForTrust = [this] {
            ++prompts;
            return trusted;
        };
        e.overlays = [this](std::function<void(std::int64_t)>) { return overlays; };
        e.controllers.changeHUD = [this] { return notices; };
        e.controllers.overview = [this] { return overview; };
        e.controllers.cheatSheet = [this] { return cheatSheet; };
        e.open = [this](const std::string& url) { opened.push_back(url); };
        e.hotkeys = hotkeys;
        e.runTool = [this](std::filesystem::path program, std::vector<std::string> arguments)
            -> runtime::Task<ToolResult> {
            // The program goes in front, so each entry in toolRuns reads like a full command line.
            arguments.insert(arguments.begin(), program.string());
            toolRuns.push_back(arguments);
            ToolResult result = toolResults.empty() ? ToolResult(0) : toolResults.front();
            if (!toolResults.empty()) toolResults.pop_front();
            co_return result;
        };
        e.screens = [this] { return screens; };
        e.connectedDisplays = [this] { return displays; };
        e.isApplicationActive = [this] { return applicationActive; };
        e.readTitles = [this](std::vector<EngineState::ManagedWindow> windows) -> runtime::Task<WindowTitles> {
            // Counts reads, not windows: one read of three windows adds 1. Window 7 gets the title
            // "Title 7".
            ++titleReads;
            WindowTitles titles;
            for (const auto& w : windows) titles[w.id] = "Title " + std::to_string(w.id);
            co_return titles;
        };
        e.notifications = notifications;
        e.engineLog = scratch.path() / "logs" / "engine.log";
        // Copied here, so a test that wants a separate file queue sets files before it makes the
        // store.
        e.fileQueue = files;
        return e;
    }

    // Settings written before the store is made.
    void writeSettings(const settings::PersistedSettings& document) {
        std::filesystem::create_directories(folder);
        // The temporary stream closes at the end of this statement, so the document is on disk
        // before the store can read it.
        std::ofstream(folder / "settings.json") << korvix::json::to_compact(document.encode());
    }
    settings::PersistedSettings onboarded() {
        settings::PersistedSettings document;
        document.onboarded = true;
        return document;
    }
    // The virtual environment() lets a derived fixture's fakes reach the store.
    void makeStore() { store = AppStore::make(folder, environment()); }

    // Runs the task to its end, moving virtual time on as it waits (and
    // letting the file queue, if any, run what it was given).
    template <class T>
    runtime::Outcome<T> run(runtime::Task<T> task, runtime::Duration limit = std::chrono::seconds(120)) {
        // Work that is due now runs first, so a task that never waits ends without moving the
        // clock. After that time moves in 10 ms steps, up to the limit in virtual time.
        auto handle = runtime::spawn(scheduler, std::move(task));
        const auto until = scheduler.now() + limit;
        scheduler.runUntilIdle();
        while (!handle.done() && scheduler.now() < until) {
            if (files) files->runUntilIdle();
            scheduler.advanceBy(10ms);
        }
        // Not ASSERT_TRUE, which returns without a value and so cannot be used in a function that
        // returns one. An unfinished task therefore falls through to an empty outcome instead of
        // reading a result that isn't there.
        EXPECT_TRUE(handle.done()) << "the task did not end in time";
        if constexpr (std::is_void_v<T>)
            return handle.finished();
        else
            return handle.done() ? handle.result() : std::nullopt;
    }
    void advance(runtime::Duration d) { scheduler.advanceBy(d); }

    // A store that runs management with the given state.
    void launchRunning(EngineState state = engine_link::testing::running({engine_link::testing::window(1)})) {
        // The order counts: the engine answers an unscripted start from held, and the store reads
        // its settings when made. A failed assertion here leaves only this helper, and the calling
        // test goes on.
        engine->held = std::move(state);
        writeSettings(onboarded());
        makeStore();
        run(store->launch());
        ASSERT_TRUE(store->live().running());
    }

    std::size_t shownCount() const { return notices->shown.size(); }
    template <class Kind>
    std::size_t shown() const {
        std::size_t n = 0;
        for (const auto& event : notices->shown) n += std::holds_alternative<Kind>(event.kind);
        return n;
    }

    void TearDown() override {
        // Tests that never make a store have nothing to check. Others must let operations they
        // started finish before they return.
        if (store) {
            EXPECT_EQ(store->busyOperations(), 0) << "every operation lowers the busy count again";
        }
    }
};

}  // namespace korvix_app::store::testing
