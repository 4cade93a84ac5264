// Opening documents of 20 MiB in the document view (read as JSON, formatted, outlined, drawn) against
// reading the same text as JSON with nlohmann alone, the two in turn. Two shapes a plant's log holds:
// a carcass-weighing document in the readable layout (23 MB, about 540,000 lines) and a document whose one
// value is a 20 MiB text (an embedded file), which the readable layout writes on a single line.
// Prints the ratio of each (target: at most 6) and the resident memory after opening.
//
// Before long lines were shortened in the editor, the single-line document took 7 s to open here,
// 66 times its reading (a text of one repeated letter, 15 s and 1.6 GB).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/PairedSides.h"
#include "bench/WeighingsDocument.h"
#include "platform/json/Json.h"
#include "platform/json/ReadableJsonWriter.h"
#include "platform/jsonview/JsonDocumentView.h"

namespace {

using platform::json::Json;

constexpr std::size_t kDocumentSize = 20 * 1024 * 1024;

std::string singleLineDocument() {
    std::string file;
    file.reserve(kDocumentSize);
    while (file.size() < kDocumentSize)
        file += "JVBERi0xLjQKJcOkw7zDtsOfCjIgMCBvYmoKPDwvTGVuZ3RoIDMgMCBSL0ZpbHRlci9GbGF0ZURlY29kZT4+";
    return platform::json::writeReadableJson(Json{{"lote", 4000}, {"laudo_pdf", file}});
}

long residentMegabytes() {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    long kilobytes = 0;
    while (std::fgets(line, sizeof line, status) && std::sscanf(line, "VmRSS: %ld", &kilobytes) != 1) {
    }
    std::fclose(status);
    return kilobytes / 1024;
}

PairedSides weighingSides;
PairedSides singleLineSides;

void openAgainstReading(benchmark::State& state, const std::string& text, PairedSides& sides) {
    platform::jsonview::JsonDocumentView view(nullptr);
    view.resize(1000, 700);
    view.show();
    for (auto _ : state)
        sides.measure(
            [&] {
                view.setDocument(text);
                benchmark::DoNotOptimize(view.grab());
            },
            [&] { benchmark::DoNotOptimize(Json::parse(text)); });
    state.counters["bytes"] = static_cast<double>(text.size());
    state.counters["resident_mb"] = static_cast<double>(residentMegabytes());
}

void BM_WeighingsDocument(benchmark::State& state) {
    static const std::string kText = weighingsDocument(kDocumentSize, 10'000);
    openAgainstReading(state, kText, weighingSides);
}

void BM_SingleLineDocument(benchmark::State& state) {
    static const std::string kText = singleLineDocument();
    openAgainstReading(state, kText, singleLineSides);
}

BENCHMARK(BM_WeighingsDocument)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_SingleLineDocument)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    weighingSides.printRatio("weighings document of 20 MiB: document view / JSON reading", 6);
    singleLineSides.printRatio("single-line document of 20 MiB: document view / JSON reading", 6);
    return 0;
}
