// The application core's catalogs on their hot paths: the command search runs
// on every keystroke of the panel's search field, completing the bindings on
// every settings read, and verb validation on every link and script.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/core/automation/automation_table.h"
#include "app/core/catalog/command_catalog.h"
#include "app/core/catalog/shortcut_catalog.h"
#include "app/core/catalog/shortcut_editing.h"

namespace {

using namespace korvix_app;

std::string benchLocalize(std::string_view key) { return std::string(key); }

void BM_CommandSearch(benchmark::State& state, std::string query) {
    const auto& bindings = catalog::ShortcutCatalog::defaultBindings();
    const catalog::AppHotkeys hotkeys{"ctrl+alt+space", "ctrl+alt+slash", "ctrl+alt+z"};
    for (auto _ : state)
        benchmark::DoNotOptimize(catalog::CommandCatalog::matching(query, bindings, hotkeys, benchLocalize));
}
BENCHMARK_CAPTURE(BM_CommandSearch, blank, std::string(""));
BENCHMARK_CAPTURE(BM_CommandSearch, one_word, std::string("mov"));
BENCHMARK_CAPTURE(BM_CommandSearch, two_words_accented, std::string("\xc3\xa9qual wind"));
BENCHMARK_CAPTURE(BM_CommandSearch, keycaps, std::string("\u2303\u2325H"));

void BM_CompletingBindings(benchmark::State& state) {
    // A stored list that lacks half the catalog and uses some default chords.
    std::vector<settings::ShortcutBinding> stored;
    const auto& defaults = catalog::ShortcutCatalog::defaultBindings();
    for (std::size_t i = 0; i < defaults.size(); i += 2) stored.push_back(defaults[i]);
    stored.push_back({"center", "ctrl+alt+left;ctrl+alt+1"});
    for (auto _ : state) benchmark::DoNotOptimize(catalog::ShortcutEditing::completing(stored));
}
BENCHMARK(BM_CompletingBindings);

void BM_VerbInvocation(benchmark::State& state) {
    const std::map<std::string, std::string> query = {
        {"mode", "scroll"}, {"slots", "3"}, {"displayId", "1"}, {"spaceId", "42"}};
    for (auto _ : state) benchmark::DoNotOptimize(automation::AutomationTable::invocation("layout", query));
}
BENCHMARK(BM_VerbInvocation);

}  // namespace
BENCHMARK_MAIN();
