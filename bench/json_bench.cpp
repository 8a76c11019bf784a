// Cost of writing and reading a status-sized JSON document at 10, 100 and
// 1,000 windows: one record per window, shaped like a status-document group.

#include <benchmark/benchmark.h>

#include "base/json/reader.h"
#include "base/json/writer.h"
#include "bench/benchmarks_keeping_freed_heap.h"

namespace json = korvix::json;

namespace {

// Uses no clock or random input, so equal counts give equal documents and runs can be compared.
// Window 2, for example, gets x 1280 and column 2; only window 0 is focused, and only windows 0 to
// 3 are visible.
json::Value status_document(int windows) {
    json::Array groups;
    groups.reserve(windows);
    for (int i = 0; i < windows; ++i) {
        json::Object frame;
        frame.set("x", i * 640);
        frame.set("y", -25);
        frame.set("width", 640);
        frame.set("height", 1050);
        json::Object group;
        // The first number is past 32 bits, so the sum is done in 64: window 2 becomes
        // "4294967298:1002".
        group.set("id", std::to_string(4294967296LL + i) + ":" + std::to_string(1000 + i));
        group.set("focused", i == 0);
        group.set("tabbed", false);
        group.set("frame", std::move(frame));
        group.set("widthRatio", 0.3333);
        group.set("heightRatio", 1.0);
        group.set("windows", json::Array{1000 + i});
        // JSON requires the quotes and the tab to be escaped, and the dash is not ASCII, so a
        // title costs more than a plain copy.
        group.set("title", "Document " + std::to_string(i) + " \u2014 \"Editor\"\t");
        group.set("bundleId", "com.example.editor");
        group.set("display", 1);
        group.set("workspace", 7);
        group.set("visible", i < 4);
        group.set("column", i);
        groups.push_back(std::move(group));
    }
    json::Object root;
    root.set("groups", std::move(groups));
    root.set("revision", 42);
    root.set("paused", false);
    return root;
}

void BM_WriteCompact(benchmark::State& state) {
    // Built ahead of the loop, so that only the writing is timed.
    json::Value document = status_document(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = json::to_compact(document);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    // The document never changes between passes, so the last text's size holds for all of them:
    // 1,000 passes of 4,000 bytes count as 4,000,000.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteCompact)->Arg(10)->Arg(100)->Arg(1000);

void BM_WriteIndented(benchmark::State& state) {
    json::Value document = status_document(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(json::to_indented(document));
}
BENCHMARK(BM_WriteIndented)->Arg(10)->Arg(100)->Arg(1000);

void BM_ParseValue(benchmark::State& state) {
    std::string text = json::to_compact(status_document(static_cast<int>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(json::parse_value(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseValue)->Arg(10)->Arg(100)->Arg(1000);

void BM_BuildDocument(benchmark::State& state) {
    // The temporary dies within the pass, so the time includes freeing the document.
    for (auto _ : state) benchmark::DoNotOptimize(status_document(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_BuildDocument)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace

int main(int argc, char** argv) { return korvix::bench::run_benchmarks_keeping_freed_heap(argc, argv); }
