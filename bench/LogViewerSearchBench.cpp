// One search of the integration log viewer over a log of 1,000,000 entries and 1,000,000 sub-items,
// of which the resource and period select about 10,000 and the window lists the newest page of them:
// from "Localiza" to the grid filled, sub-item level included, and the window drawn, against the same
// translated statements (the page, its count, its sub-items) run and read through plain libpq, the
// two in turn. Prints the ratios of the two in wall time (target: at most 1.25) and in the
// client's CPU time (target: at most 1.6), and the memory the window holds after the search against the bytes
// of the same rows in libpq's results (target: at most 1.5). With --large-log the log then grows to
// 10,000,000 entries and sub-items, the search selecting the same rows, and the search's time there is
// compared with its time at 1,000,000 (target: at most 1.3).

#include "bench/StatementLiterals.h"  // before Qt

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "bench/LibpqBaseline.h"
#include "bench/PairedSides.h"
#include "console/U_ConsoleIntegracao.h"
#include "console/U_ConsoleIntegracaoDetalheLog.h"
#include "module/Exports.h"
#include "platform/ui/Application.h"
#include "tests/testkit/TestDatabase.h"

namespace {

PGconn* benchConnection;

constexpr int kResourceId = 6;  // a resource that logs sub-items

TF_ConsoleIntegracaoDetalheLog& openViewer() {
    Ex_F_ConsoleIntegracao(0, 0);
    F_ConsoleIntegracao->MainTable.locate("ID_INTEGRACAO_RECURSO", {kResourceId});
    auto& w = platform::ui::Application::instance().createForm<TF_ConsoleIntegracaoDetalheLog>();
    w.showModeless();
    w.resize(1366, 768);
    w.RbSituacaoTodos->setChecked(true);
    w.edtHorarioInicial->setText("00:00");
    w.edtHorarioFinal->setText("23:59");
    return w;
}

// The window paints what a click changed once the event loop runs again. A grab of the grid beside
// it would draw the grid twice per search: once grabbed, and once more when the window's own pending
// paint runs inside the next search's first message loop.
void drawAsTheEventLoopDoes() {
    platform::ui::Application::instance().processMessages();
}

std::string statementLog, statementTotal, statementItem;
double heldBytes = 0, listedEntries = 0;
PairedSides* sides = nullptr;  // the log's size being measured

void searchThroughLibpq() {
    size_t chars = 0;
    for (const std::string* sql : {&statementLog, &statementTotal, &statementItem}) {
        PGresult* r = PQexec(benchConnection, sql->c_str());
        chars += readEveryValue(r);
        PQclear(r);
    }
    benchmark::DoNotOptimize(chars);
}

void BM_ViewerAndLibpq(benchmark::State& state) {
    TF_ConsoleIntegracaoDetalheLog& w = openViewer();
    const size_t heldBefore = mallinfo2().uordblks;
    const auto search = [&w] {
        w.B_Localiza->runClickHandler();
        drawAsTheEventLoopDoes();
    };
    for (auto _ : state)
        sides->measure(search, searchThroughLibpq);
    state.counters["entries"] = w.Q_Log.recordCount();
    state.counters["subitems"] = w.Q_Log_Item.recordCount();
    heldBytes = static_cast<double>(mallinfo2().uordblks - heldBefore);
    listedEntries = w.Q_Log.recordCount();
    state.counters["held_MB"] = heldBytes / 1e6;
    platform::ui::Application::instance().destroyForm(&w);
    platform::ui::Application::instance().destroyForm(F_ConsoleIntegracao);
}

// "Selecionar Todos" on the same log: a search, every entry's sub-item level opened, every sub-item
// shown marked, the grid drawn.
void BM_ViewerMarkAll(benchmark::State& state) {
    TF_ConsoleIntegracaoDetalheLog& w = openViewer();
    for (auto _ : state) {
        w.b_SelecionarTodos->runClickHandler();
        drawAsTheEventLoopDoes();
    }
    state.counters["open_entries"] = w.grid_log->rowExpanded(0) ? w.grid_log->gridModel().shownCount() : 0;
    platform::ui::Application::instance().destroyForm(&w);
    platform::ui::Application::instance().destroyForm(F_ConsoleIntegracao);
}

// The statements of one search as the driver sends them, for the libpq side.
void recordStatements() {
    TF_ConsoleIntegracaoDetalheLog& w = openViewer();
    w.B_Localiza->runClickHandler();
    statementLog = withLiterals(w.Q_Log);
    statementTotal = withLiterals(w.Q_Total);
    statementItem = withLiterals(w.Q_Log_Item);
    platform::ui::Application::instance().destroyForm(&w);
    platform::ui::Application::instance().destroyForm(F_ConsoleIntegracao);
}

// The bytes libpq's results of the two statements hold.
double bytesOfResults() {
    const size_t heldBefore = mallinfo2().uordblks;
    PGresult* log = PQexec(benchConnection, statementLog.c_str());
    PGresult* item = PQexec(benchConnection, statementItem.c_str());
    const double bytes = static_cast<double>(mallinfo2().uordblks - heldBefore);
    PQclear(item);
    PQclear(log);
    return bytes;
}

BENCHMARK(BM_ViewerAndLibpq)->Unit(benchmark::kMillisecond)->MinTime(1)->UseRealTime();
BENCHMARK(BM_ViewerMarkAll)->Unit(benchmark::kMillisecond)->MinTime(1)->UseRealTime();

}  // namespace

// Entries g of first..last and one sub-item each (in its entry's month, as the sub-items' view
// writes it): resource 6 for every tenth, one day further back for each 100,000, so that today's
// entries of resource 6 are those of the first 100,000.
std::string logRows(int first, int last) {
    const std::string range = std::to_string(first) + ", " + std::to_string(last);
    return "insert into kravo_mat.integracao_log (id_integracao_log, id_integracao_recurso, data_criacao_log,"
           "    identificador, chave_caracter, situacao, json_envio, json_retorno, mensagem_retorno,"
           "    resolve_integracao)"
           "  select 100000000 + g, case when g % 10 = 0 then 6 else 1 + g % 5 end,"
           "         current_date - (g / 100000) + (g % 86000) * interval '1 second', 'enviarGta', g::text,"
           "         case when g % 3 = 0 then 'ERRO' else 'OK' end, repeat('{\"gta\":1}', 60),"
           "         '{\"result\":1}', 'OK', g % 2"
           "    from generate_series(" +
           range +
           ") g;"
           "insert into kravo_mat.integracao_log_item_dados (id_integracao_log_item, id_integracao_log, "
           "chave,"
           "    situacao, arquivo_envio, mensagem_retorno, resolve_integracao, data_criacao_log)"
           "  select 100000000 + g, 100000000 + g, g::text, case when g % 3 = 0 then 'ERRO' else 'OK' end,"
           "         repeat('{\"gta\":1}', 60), 'Success', 0,"
           "         current_date - (g / 100000) + (g % 86000) * interval '1 second'"
           "    from generate_series(" +
           range + ") g;";
}

// Vacuums the rows just written before any search is timed, as autovacuum has long done to a log
// grown over months: started by the load, it would run beside the searches for minutes, on the other
// core, and the search over 10,000,000 entries met it in some runs and not in others.
void settle(PGconn* conn) {
    testkit::exec(conn, "vacuum (analyze)");
}

int main(int argc, char** argv) {
    // Freed memory stays in the process. libpq's side frees its results after each search: given
    // back to the kernel, the memory came back as page faults in the next one, which the window's
    // side, holding its rows, never met, and libpq's side took from about 19 to 37 ms of CPU
    // a search.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    benchmark::Initialize(&argc, argv);
    const bool largeLog =
        std::any_of(argv + 1, argv + argc, [](const char* a) { return std::strcmp(a, "--large-log") == 0; });
    testkit::TestDatabase database;
    testkit::Connection conn = database.connect();
    // The rows are written with their ids, without the id and key triggers: millions of rows are set
    // up in minutes.
    testkit::exec(conn.get(),
                  "insert into kravo_mat.integracao_usuario select id_integracao_api, session_user, 1"
                  "  from kravo_mat.integracao_api;"
                  "set session_replication_role = replica;" +
                      logRows(1, 1'000'000) + "reset session_replication_role");
    settle(conn.get());
    benchConnection = conn.get();
    DBSync(0, benchConnection, 0);
    recordStatements();

    PairedSides million;
    sides = &million;
    // The program's own reporter: the library's default one fails when run a second time.
    benchmark::ConsoleReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    million.printRatio("log search/libpq wall", 1.25);
    million.printRatio("log search/libpq client CPU", 1.6, PairedSides::Clock::Cpu);
    const double resultBytes = bytesOfResults();
    std::printf("bytes per listed entry: %.0f held by the window after the search, %.0f in libpq's results\n",
                heldBytes / listedEntries, resultBytes / listedEntries);
    RatioReporter::printRatio(heldBytes, resultBytes, "search memory/libpq results", 1.5);
    if (largeLog) {
        std::printf("growing the log to 10,000,000 entries and sub-items\n");
        std::fflush(stdout);
        testkit::exec(conn.get(), "set session_replication_role = replica;" + logRows(1'000'001, 10'000'000) +
                                      "reset session_replication_role");
        settle(conn.get());
        PairedSides tenMillion;
        sides = &tenMillion;
        benchmark::RunSpecifiedBenchmarks(&reporter, "^BM_ViewerAndLibpq/");
        using Side = PairedSides::Side;
        using Clock = PairedSides::Clock;
        for (const Clock clock : {Clock::Wall, Clock::Cpu})
            RatioReporter::printRatio(
                tenMillion.medianTime(Side::Ours, clock), million.medianTime(Side::Ours, clock),
                clock == Clock::Wall ? "log search 10,000,000/1,000,000 entries wall"
                                     : "log search 10,000,000/1,000,000 entries client CPU",
                1.3);
    }
    benchmark::Shutdown();
}
