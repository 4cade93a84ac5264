#pragma once

#include <benchmark/benchmark.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cstdint>
#include <string>

#include "bench/RatioReporter.h"
#include "platform/json/ReadableJsonWriter.h"

namespace readable_layout {

using platform::json::Json;
using RapidWriter = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// Hands every value of the document to RapidJSON's writer, in document order.
inline void writeWithRapidJson(const Json& value, RapidWriter& writer) {
    switch (value.type()) {
        case Json::value_t::object:
            writer.StartObject();
            for (const auto& [name, member] : value.items()) {
                writer.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()));
                writeWithRapidJson(member, writer);
            }
            writer.EndObject();
            break;
        case Json::value_t::array:
            writer.StartArray();
            for (const Json& element : value)
                writeWithRapidJson(element, writer);
            writer.EndArray();
            break;
        case Json::value_t::string: {
            const auto& text = value.get_ref<const Json::string_t&>();
            writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
            break;
        }
        case Json::value_t::number_integer:
            writer.Int64(value.get<std::int64_t>());
            break;
        case Json::value_t::number_unsigned:
            writer.Uint64(value.get<std::uint64_t>());
            break;
        case Json::value_t::number_float:
            writer.Double(value.get<double>());
            break;
        case Json::value_t::boolean:
            writer.Bool(value.get<bool>());
            break;
        default:
            writer.Null();
            break;
    }
}

}  // namespace readable_layout

// Our readable layout, nlohmann's own dump(2) and RapidJSON's PrettyWriter (indent 2) of the same
// document, and the ratios of ours to the two others.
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
    benchmark::RegisterBenchmark("rapidJsonPretty2", [&document](benchmark::State& state) {
        for (auto _ : state) {
            rapidjson::StringBuffer text;
            readable_layout::RapidWriter writer(text);
            writer.SetIndent(' ', 2);
            readable_layout::writeWithRapidJson(document, writer);
            benchmark::DoNotOptimize(text.GetString());
            state.counters["bytes"] = static_cast<double>(text.GetSize());
        }
    })->Unit(benchmark::kMillisecond);
}

// Writing is the client's work alone, so wall and CPU time differ only by what the machine's load
// takes from the program: both are printed.
inline void printReadableLayoutRatio(const RatioReporter& reporter) {
    using Clock = RatioReporter::Clock;
    reporter.printRatio("readableLayout", "nlohmannDump2", "readable layout / nlohmann dump(2) wall", 1.0);
    reporter.printRatio("readableLayout", "rapidJsonPretty2",
                        "readable layout / RapidJSON PrettyWriter(2) wall", 0.9);
    reporter.printRatio("readableLayout", "rapidJsonPretty2",
                        "readable layout / RapidJSON PrettyWriter(2) CPU", 0.9, Clock::Cpu);
}
