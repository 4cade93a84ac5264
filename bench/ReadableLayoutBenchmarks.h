#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "bench/RatioReporter.h"
#include "platform/json/ReadableJsonWriter.h"

// Our readable layout and nlohmann's own dump(2) of the same document, and their ratio.
inline void registerReadableLayoutBenchmarks(const platform::json::Json& document) {
    auto measure = [&document](bool ours) {
        return [&document, ours](benchmark::State& state) {
            for (auto _ : state) {
                std::string text = ours ? platform::json::writeReadableJson(document) : document.dump(2);
                benchmark::DoNotOptimize(text);
                state.counters["bytes"] = static_cast<double>(text.size());
            }
        };
    };
    benchmark::RegisterBenchmark("readableLayout", measure(true))->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("nlohmannDump2", measure(false))->Unit(benchmark::kMillisecond);
}

inline void printReadableLayoutRatio(const RatioReporter& reporter) {
    reporter.printRatio("readableLayout", "nlohmannDump2", "readable layout / nlohmann dump(2)", 1.0);
}
