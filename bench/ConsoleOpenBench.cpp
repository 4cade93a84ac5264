// The integration console over 10,000 resources with jobs: each opening of its main query with the
// grid filled and drawn, against the same translated statement run and read through plain libpq.
// Prints the ratio of the two (target: at most 1.5).
// Before Qt, whose "slots" keyword would clash with the translation's member of that name.
#include "platform/db/OracleTranslation.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include "bench/LibpqBaseline.h"
#include "bench/RatioReporter.h"
#include "console/U_ConsoleIntegracao.h"
#include "frame/Exports.h"
#include "platform/ui/Application.h"
#include "tests/testkit/TestDatabase.h"

namespace {

PGconn* benchConnection;

// The console's statement as the driver sends it, with the API filter switched off ("Todas").
std::string translatedStatement() {
    TF_ConsoleIntegracao& console = platform::ui::Application::instance().createForm<TF_ConsoleIntegracao>();
    console.MainTableBeforeOpen();
    std::string sql =
        platform::db::translateOracle(console.MainTable.sql().text(), console.MainTable.params()).sql;
    platform::ui::Application::instance().destroyForm(&console);
    return sql;
}

void BM_Console(benchmark::State& state) {
    Ex_F_ConsoleIntegracao(0, 0);
    TF_ConsoleIntegracao& console = *F_ConsoleIntegracao;
    console.showNormal();
    console.resize(1366, 768);
    for (auto _ : state) {
        console.MainTable.close();
        console.MainTable.open();
        benchmark::DoNotOptimize(console.view_Recurso->viewport()->grab());
    }
    state.counters["rows"] = console.MainTable.recordCount();
    platform::ui::Application::instance().destroyForm(&console);
}

// The same statement through libpq, every value of every row read as the text the server sent.
void BM_Libpq(benchmark::State& state) {
    const std::string sql = translatedStatement();
    for (auto _ : state) {
        PGresult* r = PQexecParams(benchConnection, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        const size_t chars = readEveryValue(r);
        PQclear(r);
        benchmark::DoNotOptimize(chars);
    }
}

BENCHMARK(BM_Libpq)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_Console)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    testkit::TestDatabase database;
    testkit::Connection conn = database.connect();
    testkit::exec(
        conn.get(),
        "insert into kravo_mat.integracao_usuario select id_integracao_api, session_user, 1"
        "  from kravo_mat.integracao_api;"
        "insert into kravo_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso,"
        "    stored_procedure, forma_consumo, metodo, frequencia, id_job, ultima_mensagem)"
        "  select 100 + g, 1 + g % 4, 'Recurso ' || g, 'KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES', 'P', 'T',"
        "         g % 60, 100 + g, repeat('Mensagem da execução ', 1 + g % 5)"
        "    from generate_series(1, 10000) g;"
        "insert into dbms_job.job (job, what, \"interval\", last_date, next_date, broken)"
        "  select 100 + g, ' begin KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES; COMMIT; end; ',"
        "         '(sysdate + (1/24/60) *' || (g % 60) || ')', localtimestamp(0) - interval '1 hour',"
        "         localtimestamp(0) + interval '1 day', case when g % 10 = 0 then 'Y' else 'N' end"
        "    from generate_series(1, 10000) g;"
        "analyze");
    benchConnection = conn.get();
    DBSync(0, benchConnection, 0);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("BM_Console", "BM_Libpq", "console opening/libpq", 1.5);
    benchmark::Shutdown();
}
