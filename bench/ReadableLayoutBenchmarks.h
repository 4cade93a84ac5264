#pragma once

#include <benchmark/benchmark.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "bench/PairedSides.h"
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

namespace readable_layout {

inline PairedSides againstNlohmann, againstRapidJson;

// Returns the bytes written.
inline size_t writeOurs(const Json& document) {
    std::string text = platform::json::writeReadableJson(document);
    benchmark::DoNotOptimize(text);
    return text.size();
}

inline void writeNlohmann(const Json& document) {
    std::string text = document.dump(2);
    benchmark::DoNotOptimize(text);
}

inline void writeRapidJson(const Json& document) {
    rapidjson::StringBuffer text;
    RapidWriter writer(text);
    writer.SetIndent(' ', 2);
    writeWithRapidJson(document, writer);
    benchmark::DoNotOptimize(text.GetString());
}

// A benchmark that writes the document in our layout and with the baseline's writer in turn.
inline void registerAgainst(const char* name, PairedSides& sides, const Json& document,
                            void (*writeBaseline)(const Json&)) {
    benchmark::RegisterBenchmark(name, [&sides, &document, writeBaseline](benchmark::State& state) {
        size_t bytes = 0;
        for (auto _ : state)
            sides.measure([&] { bytes = writeOurs(document); }, [&] { writeBaseline(document); });
        state.counters["bytes"] = static_cast<double>(bytes);
    })->Unit(benchmark::kMillisecond);
}

}  // namespace readable_layout

// Our readable layout against nlohmann's own dump(2), and against RapidJSON's PrettyWriter (indent
// 2), of the same document, each pair written in turn.
inline void registerReadableLayoutBenchmarks(const platform::json::Json& document) {
    using namespace readable_layout;
    registerAgainst("readableLayoutAndNlohmannDump2", againstNlohmann, document, writeNlohmann);
    registerAgainst("readableLayoutAndRapidJsonPretty2", againstRapidJson, document, writeRapidJson);
}

// Writing is the client's work alone, so wall and CPU time differ only by what the machine's load
// takes from the program: both are printed.
inline void printReadableLayoutRatio() {
    using readable_layout::againstNlohmann, readable_layout::againstRapidJson;
    againstNlohmann.printRatio("readable layout / nlohmann dump(2) wall", 1.0);
    againstRapidJson.printRatio("readable layout / RapidJSON PrettyWriter(2) wall", 0.9);
    againstRapidJson.printRatio("readable layout / RapidJSON PrettyWriter(2) CPU", 0.9,
                                PairedSides::Clock::Cpu);
}
