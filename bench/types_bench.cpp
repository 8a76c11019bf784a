// Command-word parsing: every binding of a configuration read goes through it.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/types/parse_command.h"

namespace {

using korvix_engine::types::parse_command;

// Built on the first call and returned by reference, so BM_ParseCommand can fetch the list before
// its loop and keep its construction out of the timing.
const std::vector<std::vector<std::string>>& sample_commands() {
    static const std::vector<std::vector<std::string>> commands = {
        {"window", "focus", "west"},        {"window", "focus", "3"},
        {"window", "swap", "east"},         {"window", "vertical", "resize", "grow"},
        {"window", "virtualmovenum", "9"},  {"window", "virtual", "north"},
        {"window", "tabbeddisplay"},        {"togglepause"},
        {"window", "focus", "left"},        {"bogus"},
    };
    return commands;
}

void BM_ParseCommand(benchmark::State& state) {
    const auto& commands = sample_commands();
    for (auto _ : state) {
        for (const auto& words : commands) benchmark::DoNotOptimize(parse_command(words));
    }
    // An iteration parses the whole list, so time per iteration covers ten commands while items
    // count single ones: 1,000 iterations make 10,000 items.
    state.SetItemsProcessed(state.iterations() * static_cast<long>(commands.size()));
}
BENCHMARK(BM_ParseCommand);

}  // namespace
BENCHMARK_MAIN();
