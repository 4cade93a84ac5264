// The integration console over 1,000 and then 10,000 resources with jobs and their runs: each opening
// of its main query with the grid filled and drawn, against the same translated statement run and read
// through plain libpq, the two in turn. Prints the ratio of the two at 10,000 resources (target: at
// most 1.15), the cost of one resource at 10,000 against at 1,000 (target: at most 1.1) and the statements
// one opening sends at each size, which must not grow with the rows.
//
// Before Qt, whose "slots" keyword would clash with the translation's member of that name.
#include "platform/oracle/OracleTranslation.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <stdio.h>

#include <cstdio>
#include <string_view>

#include "bench/LibpqBaseline.h"
#include "bench/PairedSides.h"
#include "console/U_ConsoleIntegracao.h"
#include "module/Exports.h"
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

PairedSides* sides = nullptr;  // the resource count being measured

// The same statement through libpq, every value of every row read as the text the server sent.
void openThroughLibpq(const std::string& sql) {
    PGresult* r = PQexecParams(benchConnection, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    const size_t chars = readEveryValue(r);
    PQclear(r);
    benchmark::DoNotOptimize(chars);
}

void BM_ConsoleAndLibpq(benchmark::State& state) {
    const std::string sql = translatedStatement();
    Ex_F_ConsoleIntegracao(0, 0);
    TF_ConsoleIntegracao& console = *F_ConsoleIntegracao;
    console.showNormal();
    console.resize(1366, 768);
    const auto open = [&console] {
        console.MainTable.close();
        console.MainTable.open();
        benchmark::DoNotOptimize(console.view_Recurso->viewport()->grab());
    };
    for (auto _ : state)
        sides->measure(open, [&sql] { openThroughLibpq(sql); });
    state.counters["rows"] = console.MainTable.recordCount();
    platform::ui::Application::instance().destroyForm(&console);
}

// The statements one opening sends, counted in libpq's trace of the connection: one Sync ends each
// extended-protocol exchange, one Query message is a simple one.
int statementsPerOpening() {
    TF_ConsoleIntegracao& console = *F_ConsoleIntegracao;
    char* traceText = nullptr;
    size_t traceSize = 0;
    FILE* trace = open_memstream(&traceText, &traceSize);
    PQtrace(benchConnection, trace);
    PQsetTraceFlags(benchConnection, PQTRACE_SUPPRESS_TIMESTAMPS);
    console.MainTable.close();
    console.MainTable.open();
    console.view_Recurso->viewport()->grab();
    PQuntrace(benchConnection);
    std::fclose(trace);
    int statements = 0;
    for (std::string_view text(traceText, traceSize); !text.empty();) {
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        if (line.starts_with("F\t") && (line.find("\tSync") != std::string_view::npos ||
                                        line.find("\tQuery\t") != std::string_view::npos))
            ++statements;
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    std::free(traceText);
    return statements;
}

BENCHMARK(BM_ConsoleAndLibpq)->Unit(benchmark::kMillisecond)->MinTime(1)->UseRealTime();

// Resources first..last, with their jobs.
void addResources(PGconn* conn, int first, int last) {
    const std::string range = std::to_string(first) + ", " + std::to_string(last);
    testkit::exec(
        conn,
        "insert into kravo_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso,"
        "    stored_procedure, forma_consumo, metodo, frequencia, id_job, ultima_mensagem)"
        "  select 100 + g, 1 + g % 4, 'Recurso ' || g, 'KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES', 'P', 'T',"
        "         g % 60, 100 + g, repeat('Mensagem da execução ', 1 + g % 5)"
        "    from generate_series(" +
            range +
            ") g;"
            "insert into dbms_job.job (job, what, \"interval\", last_date, next_date, broken)"
            "  select 100 + g, ' begin KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES; COMMIT; end; ',"
            "         '(sysdate + (1/24/60) *' || (g % 60) || ')', localtimestamp(0) - interval '1 hour',"
            "         localtimestamp(0) + interval '1 day', case when g % 10 = 0 then 'Y' else 'N' end"
            "    from generate_series(" +
            range +
            ") g;"
            // Twenty runs of each job, some failed, for the last error and its time in the list.
            "insert into dbms_job.execucao (job, inicio, fim, resultado, erro)"
            "  select 100 + g, localtimestamp - k * interval '1 hour', localtimestamp - k * interval '1 "
            "hour' + "
            "         interval '1 second', case when (g + k) % 7 = 0 then 'F' else 'S' end,"
            "         case when (g + k) % 7 = 0 then 'ORA-29273: falha na requisição HTTP ao SIF (' || g || "
            "')' end"
            "    from generate_series(" +
            range +
            ") g, generate_series(1, 20) k;"
            "analyze");
}

// Measures the openings over the resources there are; returns the statements one opening sends.
int measure(PairedSides& measured) {
    Ex_F_ConsoleIntegracao(0, 0);
    const int statements = statementsPerOpening();
    platform::ui::Application::instance().destroyForm(F_ConsoleIntegracao);
    sides = &measured;
    // A reporter of its own for each run: the library's default one fails when run a second time.
    benchmark::ConsoleReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return statements;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    testkit::TestDatabase database;
    testkit::Connection conn = database.connect();
    testkit::exec(conn.get(),
                  "insert into kravo_mat.integracao_usuario select id_integracao_api, session_user, 1"
                  "  from kravo_mat.integracao_api");
    benchConnection = conn.get();
    DBSync(0, benchConnection, 0);

    addResources(conn.get(), 1, 1000);
    PairedSides small;
    const int smallStatements = measure(small);
    addResources(conn.get(), 1001, 10000);
    PairedSides large;
    const int largeStatements = measure(large);

    std::printf("statements sent per opening: %d with 1,000 resources, %d with 10,000\n", smallStatements,
                largeStatements);
    large.printRatio("console opening/libpq, 10,000 resources", 1.15);
    std::printf("console opening/libpq with 1,000 resources: %.2f\n",
                small.medianRatio(PairedSides::Clock::Wall));
    using Side = PairedSides::Side;
    RatioReporter::printRatio(large.medianTime(Side::Ours, PairedSides::Clock::Wall) / 10000,
                              small.medianTime(Side::Ours, PairedSides::Clock::Wall) / 1000,
                              "console opening per resource, 10,000/1,000 resources", 1.1);
    RatioReporter::printRatio(largeStatements, smallStatements,
                              "statements per opening, 10,000/1,000 resources", 1.0);
    benchmark::Shutdown();
}
