// The carcass-weighing document of a slaughter lot with 100,000 weighings, built by the API client
// from the reference database, written in the readable layout against nlohmann's own dump(2) and
// RapidJSON's PrettyWriter (indent 2) of the same values. Prints the ratios of ours to the two
// (targets: at most 1.0 and 0.9).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>

#include "apiclient/U_DataModuleQuilloryAPI.h"
#include "apiclient/U_QuilloryAPI.h"
#include "bench/ReadableLayoutBenchmarks.h"
#include "platform/db/Database.h"
#include "tests/testkit/TestDatabase.h"

namespace {

constexpr int kSlaughterLotId = 4100;

// A lot of the demo plant's line 1 with its weighings: a few columns vary, some are null.
void createLot(PGconn* conn) {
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

// The program's work; main reports what escapes it.
int run(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    testkit::TestDatabase database;
    testkit::Connection conn = database.connect();
    createLot(conn.get());
    platform::db::Database db("Data_Base");
    db.attach(conn.get());
    const platform::json::Json document = [] {
        const DataModuleInstance dataModule;
        return carcassWeighingsDocument(*DMQuilloryAPI, kSlaughterLotId);
    }();
    db.detach();
    std::printf("carcass weighings in the document: %zu\n", document["carcaca_pesagem"].size());
    registerReadableLayoutBenchmarks(document);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printReadableLayoutRatio();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
