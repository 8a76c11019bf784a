// The platform layer's hot paths: sending events through the channel (alone and
// from several threads, with the main loop's wake-up), looking a key press up in
// the binding table, and reading the input options at every tap event.

#include <benchmark/benchmark.h>

#include <atomic>

#include "engine/platform/event_channel.h"
#include "engine/platform/input_settings.h"
#include "engine/platform/keybinding_lookup.h"
#include "engine/platform/tests/counting_application.h"

namespace {

using namespace korvix_engine;
namespace macos = korvix_engine::platform::macos;

using platform::testing::CountingApplication;

// One frame's worth of pointer moves: sent, then drained as the main loop does.
void BM_SendAndDrain(benchmark::State& state) {
    auto [sender, receiver] = platform::event_channel();
    CountingApplication app;
    sender.waker()->set_app(app);
    const auto burst = state.range(0);
    for (auto _ : state) {
        sender.waker()->clear_pending();
        for (std::int64_t i = 0; i < burst; ++i)
            benchmark::DoNotOptimize(sender.send(platform::events::MouseMoved{{double(i), 1}, {}}));
        while (auto event = receiver.try_receive().value) benchmark::DoNotOptimize(event);
    }
    state.SetItemsProcessed(state.iterations() * burst);
    state.counters["posts_per_burst"] = double(app.posts.load()) / double(state.iterations());
}
BENCHMARK(BM_SendAndDrain)->Arg(1)->Arg(100)->Arg(1000);

// Senders on several threads at once; the receiver is not drained meanwhile.
struct Shared {
    std::pair<platform::EventSender, platform::EventReceiver> channel = platform::event_channel();
    CountingApplication app;
    Shared() { channel.first.waker()->set_app(app); }
};
Shared* shared = nullptr;

void BM_SendContended(benchmark::State& state) {
    if (state.thread_index() == 0) shared = new Shared();
    // Every thread sends through its own clone, as every event source does.
    std::optional<platform::EventSender> sender;
    for (auto _ : state) {
        if (!sender) sender = shared->channel.first;
        benchmark::DoNotOptimize(sender->send(platform::events::Scroll{1.0}));
    }
    sender.reset();
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0) {
        delete shared;
        shared = nullptr;
    }
}
BENCHMARK(BM_SendContended)->Threads(1)->Threads(4)->Threads(16)->UseRealTime();

// A key press that no binding takes (the worst case: every chord is compared).
void BM_FindBoundCommandMiss(benchmark::State& state) {
    std::map<std::string, config::BindingChords> table;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        auto& chords = table["action_" + std::to_string(i)].chords;
        chords.push_back(config::Keybinding{"k", config::KeyCode(i % 120), config::ModifierMask::ALT,
                                            types::Command::Quit{}});
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::find_bound_command(table, 200, config::ModifierMask::LCMD));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FindBoundCommandMiss)->Arg(10)->Arg(100)->Arg(1000)->Complexity();

void BM_InputSettings(benchmark::State& state) {
    config::InnerConfig inner;
    inner.swipe = config::SwipeOptions{};
    inner.swipe->scroll = config::ScrollOptions{true, config::ModifierMask::ALT, config::ModifierMask::SHIFT};
    inner.drag = config::DragOptions{config::ModifierMask::CTRL | config::ModifierMask::CMD};
    for (auto _ : state) benchmark::DoNotOptimize(platform::input_settings(inner));
}
BENCHMARK(BM_InputSettings);

}  // namespace

BENCHMARK_MAIN();
