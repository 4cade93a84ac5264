// The carcass-weighing document of a slaughter lot with 100,000 weighings, built by the API client
// from the reference database, written in the readable layout against nlohmann's own dump(2) of the
// same values. Prints the ratio of the two (target: at most 1.0).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <limits>
#include <map>
#include <string>

#include "apiclient/U_DataModuleQuilloryAPI.h"
#include "apiclient/U_QuilloryAPI.h"
#include "platform/db/Database.h"
#include "platform/json/ReadableJsonWriter.h"
#include "tests/testkit/TestDatabase.h"

namespace {

constexpr int kIdLoteAbate = 4100;

const platform::Json* documento;

// A lot of the demo plant's line 1 with its weighings: a few columns vary, some are null.
void criarLote(PGconn* conn) {
    testkit::exec(
        conn,
        "INSERT INTO kravo_pec.ordem_compra_gado VALUES (1100, 1, 1, 981245, current_date - 1, current_date,"
        " 310, 50000, 290.00);"
        "INSERT INTO kravo_pec.lote_abate VALUES (4100, current_date, 9, 'L4100', 1100, 'S', 'F', 'S', 'S',"
        " 1, 1, NULL, NULL, localtimestamp(0), 'OPERADOR');"
        "INSERT INTO kravo_pec.carcaca_pesagem"
        " SELECT 7000000 + n, 1 + n % 4, n / 2 + 1, n % 2 + 1, 120 + (n % 900) * 0.25, 118.5 + (n % 700) * "
        "0.35,"
        "        1 + n % 3, 1 + n % 6, 4100, 1, 1 + n % 5, 310, CASE WHEN n % 10 = 0 THEN 'M' ELSE 'B' END, "
        "'N',"
        "        2.35, CASE WHEN n % 50 = 0 THEN 4 END, 'BALANCA-0' || (1 + n % 3)"
        "   FROM generate_series(0, 99999) n");
}

void readableLayout(benchmark::State& state) {
    for (auto _ : state) {
        std::string texto = platform::writeReadableJson(*documento);
        benchmark::DoNotOptimize(texto);
        state.counters["bytes"] = static_cast<double>(texto.size());
    }
}

void nlohmannDump2(benchmark::State& state) {
    for (auto _ : state) {
        std::string texto = documento->dump(2);
        benchmark::DoNotOptimize(texto);
        state.counters["bytes"] = static_cast<double>(texto.size());
    }
}

BENCHMARK(readableLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(nlohmannDump2)->Unit(benchmark::kMillisecond);

// Keeps the fastest time per iteration of each benchmark, over repetitions, to compute the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) {
                continue;
            }
            auto [entry, added] =
                fastest.try_emplace(run.run_name.function_name, std::numeric_limits<double>::infinity());
            entry->second = std::min(entry->second, run.GetAdjustedRealTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> fastest;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    testkit::TestDatabase database;
    testkit::Connection conn = database.connect();
    criarLote(conn.get());
    platform::db::Database db("Data_Base");
    db.attach(conn.get());
    const platform::Json lote = [] {
        const InstanciaDMQuilloryAPI dataModule;
        return gerarDocumentoPesagensAbate(*DMQuilloryAPI, kIdLoteAbate);
    }();
    db.detach();
    std::printf("carcass weighings in the document: %zu\n", lote["carcaca_pesagem"].size());
    documento = &lote;

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double ours = reporter.fastest["readableLayout"], baseline = reporter.fastest["nlohmannDump2"];
    if (baseline > 0) {
        std::printf("ratio readable layout / nlohmann dump(2): %.2f (target: at most 1.0)\n",
                    ours / baseline);
    }
    return 0;
}
