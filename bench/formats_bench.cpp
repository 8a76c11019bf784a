// Cost of the configuration road: rendering the document into TOML (which reads
// it back), reading TOML into the option model, and reading options from the
// live handle. The worst case holds 256 rules with long title patterns.

#include <benchmark/benchmark.h>

// spdlog only to quiet the "bind:" info lines, which would otherwise dominate the measurement.
#include "base/spdlog.h"
#include "engine/core/config.h"
#include "engine/core/keyboard_layout.h"
#include "engine/core/option_handle.h"
#include "engine/formats/config_toml_reader.h"
#include "engine/formats/option_loading.h"
#include "engine/formats/toml_renderer.h"

namespace {

using namespace korvix_engine;

// The static local is built on the first call and then shared by every benchmark here. C++ makes
// that first construction thread-safe, which matters because BM_AccessorOnLiveHandle calls this
// from several threads.
config::FixedKeyboardLayoutService& us_layout() {
    static config::FixedKeyboardLayoutService service(
        std::make_shared<config::TableKeyboardLayout>(config::us_keyboard_layout()));
    return service;
}

// Appends `count` rules to the default configuration, so 0 returns the defaults unchanged. It also
// lowers the process-wide log level, so callers run it before their timed loop.
core::Config with_rules(std::size_t count) {
    spdlog::set_level(spdlog::level::warn);
    core::Config config = core::Config::default_config();
    for (std::size_t i = 0; i < count; ++i) {
        core::Rule rule;
        rule.bundle_id = "com.example.app" + std::to_string(i);
        rule.title_regex = "^(Inbox|Drafts|Sent) - [A-Za-z0-9 ]+ \\(" + std::to_string(i) + "\\)$" + std::string(200, 'x');
        // Even indexes float: 256 rules give 128 floating and 128 not.
        rule.floating = i % 2 == 0;
        rule.width_ratio = 0.5;
        config.rules.push_back(std::move(rule));
    }
    return config;
}

void BM_RenderAndReadBack(benchmark::State& state) {
    const core::Config config = with_rules(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto text = formats::render_upstream_config(config, us_layout());
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_RenderAndReadBack)->Arg(0)->Arg(16)->Arg(256)->Unit(benchmark::kMicrosecond);

void BM_ReadToml(benchmark::State& state) {
    // Rendered once before the loop, so only the parsing is timed. The dereference needs the
    // rendering to have succeeded.
    const std::string text = *formats::render_upstream_config(with_rules(static_cast<std::size_t>(state.range(0))), us_layout());
    for (auto _ : state) {
        auto inner = formats::parse_config_toml(text, us_layout());
        benchmark::DoNotOptimize(inner);
    }
    // Set after the loop, when the iteration count is final: 50 passes over 1,000 bytes report
    // 50,000 bytes, from which the library derives a rate.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadToml)->Arg(0)->Arg(16)->Arg(256)->Unit(benchmark::kMicrosecond);

// With several threads, each runs this whole function and reads a handle it parsed itself; only
// the keyboard layout service is shared.
void BM_AccessorOnLiveHandle(benchmark::State& state) {
    const std::string text = *formats::render_upstream_config(with_rules(0), us_layout());
    const config::Config handle = *config::parse_config_toml_text(text, us_layout());
    for (auto _ : state) benchmark::DoNotOptimize(handle.border_width());
}
// Runs with 1, 2 and 4 threads.
BENCHMARK(BM_AccessorOnLiveHandle)->ThreadRange(1, 4);

void BM_FindWindowParams(benchmark::State& state) {
    const std::string text = *formats::render_upstream_config(with_rules(static_cast<std::size_t>(state.range(0))), us_layout());
    const config::Config handle = *config::parse_config_toml_text(text, us_layout());
    // Taken once, outside the loop, so the timing covers the lookup alone. The local keeps the
    // snapshot alive for as long as the view made from it.
    const auto snapshot = handle.snapshot();
    const config::OptionView view(*snapshot);
    for (auto _ : state) {
        auto found = view.find_window_params("Inbox - Work (7)", "com.example.app7", "AXWindow", "AXStandardWindow");
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_FindWindowParams)->Arg(0)->Arg(16)->Arg(256);

}  // namespace

// Defines `main`, so it has to stay outside the unnamed namespace, where the linker would not find
// it.
BENCHMARK_MAIN();
