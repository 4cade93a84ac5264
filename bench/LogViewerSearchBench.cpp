// One search of the integration log viewer over a log of 1,000,000 entries and 1,000,000 sub-items,
// of which the resource and period select about 10,000: from "Localiza" to the grid filled, sub-item
// level included, and drawn, against the same translated statements run and read through plain
// libpq. Prints the ratio of the two (target: at most 1.5) and the memory the window holds after the
// search.
//
// Before Qt, whose "slots" keyword would clash with the translation's member of that name.
#include <cctype>
#include <string>
#include "platform/db/OracleTranslation.h"

#include "platform/db/Query.h"

namespace {

// A statement as the driver sends it, its parameters written in as literals.
std::string comLiterais(platform::db::Query& q) {
    const platform::db::PgStatement s = platform::db::translateOracle(q.sql().text(), q.params());
    std::string sql = s.sql;
    for (size_t n = s.slots.size(); n >= 1; --n) {
        const platform::db::BindSlot& slot = s.slots[n - 1];
        const std::string valor =
            slot.fixedText ? *slot.fixedText : platform::db::sqlLiteral(q.params().byName(slot.param));
        const std::string marca = "$" + std::to_string(n);
        for (size_t at = sql.find(marca); at != std::string::npos; at = sql.find(marca, at + valor.size()))
            if (at + marca.size() >= sql.size() ||
                !std::isdigit(static_cast<unsigned char>(sql[at + marca.size()])))
                sql.replace(at, marca.size(), valor);
    }
    return sql;
}

}  // namespace

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <malloc.h>

#include "bench/LibpqBaseline.h"
#include "bench/RatioReporter.h"
#include "console/U_ConsoleIntegracao.h"
#include "console/U_ConsoleIntegracaoDetalheLog.h"
#include "frame/Exports.h"
#include "platform/ui/Application.h"
#include "tests/testkit/TestDatabase.h"

namespace {

PGconn* benchConnection;

constexpr int kRecurso = 6;  // a resource that logs sub-items

TF_ConsoleIntegracaoDetalheLog& abreVisualizador() {
    Ex_F_ConsoleIntegracao(0, 0);
    F_ConsoleIntegracao->MainTable.locate("ID_INTEGRACAO_RECURSO", {kRecurso});
    auto& w = platform::ui::Application::instance().createForm<TF_ConsoleIntegracaoDetalheLog>();
    w.showModeless();
    w.resize(1366, 768);
    w.RbSituacaoTodos->setChecked(true);
    w.edtHorarioInicial->setText("00:00");
    w.edtHorarioFinal->setText("23:59");
    return w;
}

std::string statementLog, statementItem;

void BM_Viewer(benchmark::State& state) {
    TF_ConsoleIntegracaoDetalheLog& w = abreVisualizador();
    const size_t antes = mallinfo2().uordblks;
    for (auto _ : state) {
        w.B_Localiza->click();
        benchmark::DoNotOptimize(w.grid_log->viewport()->grab());
    }
    state.counters["entries"] = w.Q_Log.recordCount();
    state.counters["subitems"] = w.Q_Log_Item.recordCount();
    state.counters["held_MB"] = static_cast<double>(mallinfo2().uordblks - antes) / 1e6;
    statementLog = comLiterais(w.Q_Log);
    statementItem = comLiterais(w.Q_Log_Item);
    platform::ui::Application::instance().destroyForm(&w);
    platform::ui::Application::instance().destroyForm(F_ConsoleIntegracao);
}

// "Selecionar Todos" on the same log: a search, every entry's sub-item level opened, every sub-item
// shown marked, the grid drawn.
void BM_ViewerMarkAll(benchmark::State& state) {
    TF_ConsoleIntegracaoDetalheLog& w = abreVisualizador();
    for (auto _ : state) {
        w.b_SelecionarTodos->click();
        benchmark::DoNotOptimize(w.grid_log->viewport()->grab());
    }
    state.counters["open_entries"] = w.grid_log->rowExpanded(0) ? w.grid_log->gridModel().shownCount() : 0;
    platform::ui::Application::instance().destroyForm(&w);
    platform::ui::Application::instance().destroyForm(F_ConsoleIntegracao);
}

void BM_Libpq(benchmark::State& state) {
    for (auto _ : state) {
        size_t chars = 0;
        for (const std::string* sql : {&statementLog, &statementItem}) {
            PGresult* r = PQexec(benchConnection, sql->c_str());
            chars += readEveryValue(r);
            PQclear(r);
        }
        benchmark::DoNotOptimize(chars);
    }
}

BENCHMARK(BM_Viewer)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_ViewerMarkAll)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_Libpq)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    testkit::TestDatabase database;
    testkit::Connection conn = database.connect();
    // About 10,000 entries of resource 6 today, the rest on other resources and earlier days.
    testkit::exec(
        conn.get(),
        "insert into kravo_mat.integracao_usuario select id_integracao_api, session_user, 1"
        "  from kravo_mat.integracao_api;"
        "insert into kravo_mat.integracao_log (id_integracao_recurso, data_criacao_log, identificador,"
        "    chave_caracter, situacao, json_envio, json_retorno, mensagem_retorno, resolve_integracao)"
        "  select case when g % 10 = 0 then 6 else 1 + g % 5 end,"
        "         current_date - (g / 100000) + (g % 86000) * interval '1 second', 'enviarGta', g::text,"
        "         case when g % 3 = 0 then 'ERRO' else 'OK' end, repeat('{\"gta\":1}', 60),"
        "         '{\"result\":1}', 'OK', g % 2"
        "    from generate_series(1, 1000000) g;"
        "insert into kravo_mat.integracao_log_item (id_integracao_log, chave, situacao, arquivo_envio,"
        "    mensagem_retorno, resolve_integracao)"
        "  select id_integracao_log, chave_caracter, situacao, json_envio, 'Success', 0"
        "    from kravo_mat.integracao_log;"
        "analyze");
    benchConnection = conn.get();
    DBSync(0, benchConnection, 0);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("BM_Viewer", "BM_Libpq", "log search/libpq", 1.5);
    benchmark::Shutdown();
}
