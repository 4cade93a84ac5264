// One job's 100 newest runs, as the "&Histórico" window reads them through the users' view of the
// run history, in a member's session: at 100,000 history rows and then at 1,000,000, 1,000 jobs
// interleaved as the queue writes them. Prints the read's plan at the larger size, which must use
// an index (no sequential scan of the history), and the time of the read there against at the
// smaller size (target: at most 1.3). With --large-history the sizes are 1,000,000 and 10,000,000
// rows (10,000 runs of each job, the default cap; a long set-up).
//
// Before Qt, whose "slots" keyword would clash with the translation's member of that name.
#include "platform/oracle/OracleTranslation.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/LibpqBaseline.h"
#include "bench/RatioReporter.h"
#include "console/JobHistoryWindow.h"
#include "module/Exports.h"
#include "platform/ui/Application.h"
#include "tests/testkit/TestDatabase.h"

namespace {

constexpr int kJobs = 1000;
constexpr const char* kJobRead = "600";

PGconn* memberConnection;
std::string historyStatement;

// The window's statement as the driver sends it.
std::string translatedStatement() {
    auto& window = platform::ui::Application::instance().createForm<JobHistoryWindow>();
    window.Q_Execucoes.paramByName("ID_JOB").setInteger(std::stoi(kJobRead));
    std::string sql =
        platform::db::translateOracle(window.Q_Execucoes.sql().text(), window.Q_Execucoes.params()).sql;
    platform::ui::Application::instance().destroyForm(&window);
    return sql;
}

PGresult* readRuns(const std::string& prefix = {}) {
    const char* values[] = {kJobRead};
    return PQexecParams(memberConnection, (prefix + historyStatement).c_str(), 1, nullptr, values, nullptr,
                        nullptr, 0);
}

void BM_JobRuns(benchmark::State& state) {
    for (auto _ : state) {
        PGresult* r = readRuns();
        if (PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) != 100)
            state.SkipWithError(PQresultErrorMessage(r));
        benchmark::DoNotOptimize(readEveryValue(r));
        PQclear(r);
    }
}
BENCHMARK(BM_JobRuns)->Unit(benchmark::kMicrosecond)->MinTime(1)->UseRealTime();

// Runs first..last of every job, one a minute back from now, the jobs' runs interleaved.
std::string runRows(int first, int last) {
    return "insert into dbms_job.execucao (job, inicio, fim, resultado, erro)"
           "  select 100 + j, localtimestamp - k * interval '1 minute' - j * interval '1 millisecond',"
           "         localtimestamp - k * interval '1 minute' + interval '250 milliseconds',"
           "         case when k % 17 = 0 then 'F' else 'S' end,"
           "         case when k % 17 = 0 then 'ORA-29273: falha na requisição HTTP ao SIF' end"
           "    from generate_series(" +
           std::to_string(first) + ", " + std::to_string(last) + ") k, generate_series(1, " +
           std::to_string(kJobs) +
           ") j;"
           "analyze dbms_job.execucao";
}

// Prints the plan of the read and returns how many sequential scans of the history it makes.
int printPlan() {
    PGresult* r = readRuns("explain ");
    int historyScans = 0;
    std::printf("plan of one job's 100 newest runs:\n");
    for (int row = 0; row < PQntuples(r); ++row) {
        const char* line = PQgetvalue(r, row, 0);
        std::printf("  %s\n", line);
        if (std::strstr(line, "Seq Scan on execucao"))
            ++historyScans;
    }
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        std::printf("  %s\n", PQresultErrorMessage(r));
    PQclear(r);
    std::fflush(stdout);
    return historyScans;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const bool large = std::any_of(argv + 1, argv + argc,
                                   [](const char* a) { return std::strcmp(a, "--large-history") == 0; });
    const int smallRuns = large ? 1000 : 100;
    const int largeRuns = large ? 10000 : 1000;
    testkit::TestDatabase database;
    testkit::Connection owner = database.connect();
    testkit::exec(
        owner.get(),
        "insert into kravo_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso,"
        "    stored_procedure, forma_consumo, metodo, frequencia, id_job)"
        "  select 100 + g, 1 + g % 4, 'Recurso ' || g, 'KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES', 'P', 'T', 1,"
        "         100 + g"
        "    from generate_series(1, " +
            std::to_string(kJobs) + ") g;" + runRows(1, smallRuns));
    testkit::Connection member = database.connectWithRole("kravo_admin");
    memberConnection = member.get();
    DBSync(0, owner.get(), 0);
    historyStatement = translatedStatement();

    RatioReporter small;
    benchmark::RunSpecifiedBenchmarks(&small);
    std::printf("growing the history to %d rows\n", largeRuns * kJobs);
    std::fflush(stdout);
    testkit::exec(owner.get(), runRows(smallRuns + 1, largeRuns));
    RatioReporter grown;
    benchmark::RunSpecifiedBenchmarks(&grown);
    const int historyScans = printPlan();

    const std::string label = "one job's 100 newest runs at " + std::to_string(largeRuns * kJobs) + "/" +
                              std::to_string(smallRuns * kJobs) + " history rows";
    RatioReporter::printRatio(grown.fastest("BM_JobRuns"), small.fastest("BM_JobRuns"), label.c_str(), 1.3);
    std::printf("ratio sequential scans of the history in the plan: %d.00 (target: at most 0.00)\n",
                historyScans);
    benchmark::Shutdown();
}
