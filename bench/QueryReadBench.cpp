// Opening a query over 200,000 rows of mixed columns and reading every field, against a plain libpq
// loop over the same statement, the two in turn. Prints the ratios of the two in wall time (target: at
// most 1.1) and in the client's CPU time (target: at most 1.2).
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>

#include "bench/PairedSides.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "tests/testkit/TestDatabase.h"

namespace {

constexpr const char* kStatement =
    "select id, name, amount, created, notes, counter, flag from bench_rows order by id";

PGconn* benchConnection;
PairedSides sides;

void readThroughQuery() {
    platform::db::Query q;
    q.sql().add(kStatement);
    q.open();
    double sum = 0;
    size_t chars = 0;
    for (q.first(); !q.eof(); q.next()) {
        sum += q.field(0).asFloat() + q.field(2).asFloat() + q.field(3).asDateTime().days() +
               q.field(5).asInteger();
        chars += q.field(1).asString().size() + q.field(4).asString().size() + q.field(6).asBoolean();
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(chars);
}

// The same reads straight from libpq: every value as the text the server sent, numbers parsed.
void readThroughLibpq() {
    PGresult* r = PQexecParams(benchConnection, kStatement, 0, nullptr, nullptr, nullptr, nullptr, 0);
    double sum = 0;
    size_t chars = 0;
    for (int row = 0; row < PQntuples(r); ++row) {
        sum += std::strtod(PQgetvalue(r, row, 0), nullptr) + std::strtod(PQgetvalue(r, row, 2), nullptr) +
               std::strtol(PQgetvalue(r, row, 5), nullptr, 10);
        chars += PQgetlength(r, row, 1) + PQgetlength(r, row, 3) + PQgetlength(r, row, 4) +
                 (PQgetvalue(r, row, 6)[0] == 't');
    }
    PQclear(r);
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(chars);
}

void BM_QueryAndLibpq(benchmark::State& state) {
    for (auto _ : state)
        sides.measure(readThroughQuery, readThroughLibpq);
}

BENCHMARK(BM_QueryAndLibpq)->Unit(benchmark::kMillisecond)->MinTime(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    testkit::TestDatabase database;
    testkit::Connection conn = database.connect();
    testkit::exec(conn.get(),
                  "create table bench_rows as select g::numeric id, 'animal ' || g name, g * 1.25 amount,"
                  " timestamp '2026-01-01' + g * interval '1 minute' created,"
                  " case when g % 3 = 0 then null else repeat('obs ', g % 20) end::oracompat.clob notes,"
                  " (g % 1000)::int4 counter, g % 2 = 0 flag from generate_series(1, 200000) g");
    benchConnection = conn.get();
    platform::db::Database db("Data_Base");
    db.attach(benchConnection);

    benchmark::RunSpecifiedBenchmarks();
    sides.printRatio("Query/libpq wall", 1.1);
    sides.printRatio("Query/libpq client CPU", 1.2, PairedSides::Clock::Cpu);
    benchmark::Shutdown();
    db.detach();
}
