// The log viewer at production size: a log of 10,000,000 entries over three years and 50 resources
// (--entries=50000000 for 50,000,000) against one of 1,000,000 in which the searched resource holds
// the same entries, ids included (the rest of the log is what grows). Both logs are generated in the
// database, a day's entries per statement, in time order, so that each resource's entries lie spread
// over the table as a plant's do.
//
// Each ratio pairs the statements one action of the window sends, as the driver sends them, run on
// the large log and on the small one in turn (bench/PairedSides.h): each period preset's search, the
// first page of a one-year search, opening the viewer, the check before a resource is deleted, and
// the key search. In the large log, a resource with about 900,000 entries in the last year is
// searched through the window itself, the first page of a one-year search against a one-day search,
// and the memory the window holds after each. Last, the oldest months leave the log (kept in
// months), each against deleting one entry. The plans of the statements are printed.

#include "bench/StatementLiterals.h"  // before Qt

#include <libpq-fe.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/LibpqBaseline.h"
#include "bench/PairedSides.h"
#include "console/U_ConsoleIntegracao.h"
#include "console/U_ConsoleIntegracaoDetalheLog.h"
#include "module/Exports.h"
#include "platform/ui/Application.h"
#include "tests/testkit/TestDatabase.h"

namespace {

constexpr int kBusyResource = 1001;      // about 2,466 entries a day over the last year
constexpr int kSearchedResource = 1002;  // 100 entries a day over three years, in both logs
constexpr int kDays = 1095;
constexpr int kPairs = 15;

// The 50 resources and the procedure that writes the log: the searched resource's entries, every
// other resource's share of the rest, and with the busy resource, its year. An entry's id is, past
// the demo's, its second from the first day times 64 plus its resource's slot, so that the searched
// resource's entries have the same ids in both logs and ids grow with time as a sequence's do.
const char* const kSetUp = R"sql(
set session_replication_role = replica;
insert into kravo_mat.integracao_usuario select id_integracao_api, session_user, 1 from kravo_mat.integracao_api;
insert into kravo_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso,
    stored_procedure, forma_consumo, metodo, frequencia)
  select 1000 + g, 3, 'Recurso ' || g, 'KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES', 'P', 'T', 0
    from generate_series(1, 50) g;
create procedure pg_temp.gerar_log(p_outros_por_dia int, p_movimentado boolean)
language plpgsql as $$
declare
  primeiro constant timestamp := current_date - 1094;
begin
  for d in 0..1094 loop
    insert into kravo_mat.integracao_log (id_integracao_log, id_integracao_recurso, data_criacao_log,
        timestamp_log, identificador, chave_caracter, situacao, json_envio, json_retorno,
        mensagem_retorno, resolve_integracao, codigo_empresa)
    select (1000000000 + extract(epoch from s.quando - primeiro)::bigint * 64 + s.vaga)::numeric, s.recurso, s.quando,
           s.quando, 'enviarGta', 'GTA-' || s.recurso || '-' || s.n,
           case when s.n % 3 = 0 then 'ERRO' else 'OK' end, repeat('{"gta":' || s.n || '}', 30),
           '{"result":1}', 'OK', s.n % 2, case when s.n % 7 = 0 then null else 1 + s.n % 2 end
      from (
        select 1002 recurso, 0 vaga, primeiro + (d * 86400 + k * 864) * interval '1 second' quando,
               d * 100 + k n
          from generate_series(0, 99) k
        union all
        select 1003 + k % 48, 1 + k % 48,
               primeiro + (d * 86400 + floor(k::float8 * 86400 / p_outros_por_dia)) * interval '1 second',
               d * p_outros_por_dia + k
          from generate_series(0, p_outros_por_dia - 1) k
        union all
        select 1001, 49, primeiro + (d * 86400 + floor(k::float8 * 86400 / 2466)) * interval '1 second',
               d * 2466 + k
          from generate_series(0, 2465) k
         where p_movimentado and d >= 1094 - 364
        order by 3) s;
    commit;
  end loop;
  -- Sub-items: one for each of the searched resource's entries, one for every fifth of the others,
  -- written into the month of their entry as the sub-items' view writes them.
  insert into kravo_mat.integracao_log_item_dados (id_integracao_log_item, id_integracao_log, chave, situacao,
      arquivo_envio, mensagem_retorno, resolve_integracao, data_criacao_log)
    select id_integracao_log, id_integracao_log, chave_caracter, situacao, '{"item":1}', 'Success', 0,
           data_criacao_log
      from kravo_mat.integracao_log
     where id_integracao_recurso = 1002 or id_integracao_log % 5 = 0;
  -- Every fiftieth entry of the searched resource was run again once.
  insert into kravo_mat.integracao_log_tentativa (id_integracao_log, id_integracao_log_tentativa)
    select l.id_integracao_log, n.id_integracao_log
      from kravo_mat.integracao_log l
      join kravo_mat.integracao_log n
        on n.id_integracao_recurso = 1002 and n.id_integracao_log = l.id_integracao_log + 864 * 64
     where l.id_integracao_recurso = 1002 and (l.id_integracao_log - 1000000000) % (50 * 864 * 64) = 0;
end $$;
)sql";

void generate(PGconn* conn, long long entries, bool busy) {
    const long long searched = 100LL * kDays;
    const long long busyEntries = busy ? 2466LL * 365 : 0;
    const long long othersPerDay = (entries - searched - busyEntries) / kDays;
    testkit::exec(conn, kSetUp);
    testkit::exec(conn, "select kravo_mat.criar_meses_log(current_date - 1094, current_date)");
    // The documents' trigram indexes are built over the whole log afterwards, as a DBA builds them.
    testkit::exec(
        conn,
        "drop index kravo_mat.integracao_log_json_envio_trgm, kravo_mat.integracao_log_json_retorno_trgm");
    testkit::exec(conn, "call pg_temp.gerar_log(" + std::to_string(othersPerDay) + ", " +
                            (busy ? "true" : "false") + ")");
    testkit::exec(conn, "reset session_replication_role");
    // The log was written with its triggers off: its failures are counted once, as on an upgrade.
    const auto timed = [conn](const char* sql) {
        const auto start = std::chrono::steady_clock::now();
        testkit::exec(conn, sql);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    const double recount = timed("call kravo_mat.recontar_falhas()");
    const double trigrams =
        timed(
            "create index integracao_log_json_envio_trgm on kravo_mat.integracao_log using gin (json_envio "
            "public.gin_trgm_ops)") +
        timed(
            "create index integracao_log_json_retorno_trgm on kravo_mat.integracao_log using gin "
            "(json_retorno "
            "public.gin_trgm_ops)");
    testkit::exec(conn, "vacuum (analyze)");
    const std::string logged = testkit::scalar(conn, "select count(*) from kravo_mat.integracao_log");
    std::printf("log of %s entries, %s sub-items\n", logged.c_str(),
                testkit::scalar(conn, "select count(*) from kravo_mat.integracao_log_item").c_str());
    std::printf(
        "%s entries: failures counted in %.1f s; documents' trigram indexes built in %.1f s, %s (the log's "
        "tables %s)\n",
        logged.c_str(), recount, trigrams,
        testkit::scalar(conn,
                        "select pg_size_pretty(sum(pg_relation_size(i.indexrelid))) from pg_index i join "
                        "pg_class c on c.oid = i.indexrelid where c.relname like '%json_%trgm%' or "
                        "c.relname ~ '^integracao_log_(padrao|[0-9]+)_json_(envio|retorno)_idx$'")
            .c_str(),
        testkit::scalar(conn,
                        "select pg_size_pretty(sum(pg_table_size(relid))) from "
                        "pg_partition_tree('kravo_mat.integracao_log') where isleaf")
            .c_str());
    std::fflush(stdout);
}

// The statements one action sends.
struct Action {
    std::string label;
    std::vector<std::string> statements;
    double target;
};

void runAll(PGconn* conn, const std::vector<std::string>& statements) {
    size_t chars = 0;
    for (const std::string& sql : statements) {
        PGresult* r = PQexec(conn, sql.c_str());
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            std::fprintf(stderr, "%s\n%s\n", PQerrorMessage(conn), sql.c_str());
            std::exit(1);
        }
        chars += readEveryValue(r);
        PQclear(r);
    }
    if (chars == 0)
        std::printf("(no rows)\n");
}

void printPlan(PGconn* conn, const std::string& title, const std::string& sql) {
    std::printf("-- plan: %s\n", title.c_str());
    PGresult* r = PQexec(conn, ("explain (analyze, buffers, costs off) " + sql).c_str());
    for (int row = 0; row < PQntuples(r); ++row)
        std::printf("   %s\n", PQgetvalue(r, row, 0));
    PQclear(r);
}

void compare(const Action& action, PGconn* large, PGconn* small) {
    for (int warm = 0; warm < 2; ++warm) {
        runAll(large, action.statements);
        runAll(small, action.statements);
    }
    PairedSides sides;
    for (int pair = 0; pair < kPairs; ++pair)
        sides.measure([&] { runAll(large, action.statements); }, [&] { runAll(small, action.statements); });
    sides.printRatio(action.label.c_str(), action.target);
    // Over its target: where the time went, on each log.
    if (sides.medianRatio(PairedSides::Clock::Wall) > action.target)
        for (const std::string& sql : action.statements)
            for (PGconn* conn : {large, small})
                printPlan(conn, action.label + (conn == large ? ", large log" : ", small log"), sql);
}

TF_ConsoleIntegracaoDetalheLog& openViewer(int resource) {
    Ex_F_ConsoleIntegracao(0, 0);
    F_ConsoleIntegracao->MainTable.locate("ID_INTEGRACAO_RECURSO", {resource});
    auto& w = platform::ui::Application::instance().createForm<TF_ConsoleIntegracaoDetalheLog>();
    w.showModeless();
    w.resize(1366, 768);
    w.RbSituacaoTodos->setChecked(true);
    return w;
}

void closeViewer(TF_ConsoleIntegracaoDetalheLog& w) {
    platform::ui::Application::instance().destroyForm(&w);
    platform::ui::Application::instance().destroyForm(F_ConsoleIntegracao);
}

void choosePeriod(TF_ConsoleIntegracaoDetalheLog& w, int position) {
    w.combo_periodos->setCurrentIndex(position);
    w.combo_periodosCloseUp();
    w.edtHorarioInicial->setText("00:00");
    w.edtHorarioFinal->setText("23:59");
}

void customPeriod(TF_ConsoleIntegracaoDetalheLog& w, const std::string& from, const std::string& to) {
    choosePeriod(w, 6);
    w.edtDataInicial->setText(QString::fromStdString(from));
    w.edtDataFinal->setText(QString::fromStdString(to));
}

std::string daysAgo(int days) {
    return (platform::db::DateTime::now().date() - days).shortDate() + " 00:00";
}
std::string endOfToday() {
    return platform::db::DateTime::now().date().shortDate() + " 23:59";
}

// The statements the last search sent: the page, its count when it filled, its sub-items and ties.
std::vector<std::string> searchStatements(TF_ConsoleIntegracaoDetalheLog& w) {
    std::vector<std::string> statements{withLiterals(w.Q_Log)};
    if (w.Q_Log.recordCount() >= TF_ConsoleIntegracaoDetalheLog::kPageSize)
        statements.push_back(withLiterals(w.Q_Total));
    statements.push_back(withLiterals(w.Q_Log_Item));
    statements.push_back(withLiterals(w.Q_Vinculos));
    return statements;
}

// Searches the busy resource through the window: the first page of a year against a day, in turn,
// and the memory the window holds after each.
void busyResource() {
    TF_ConsoleIntegracaoDetalheLog& w = openViewer(kBusyResource);
    const auto yearSearch = [&w] {
        customPeriod(w, daysAgo(365), endOfToday());
        w.B_Localiza->runClickHandler();
        platform::ui::Application::instance().processMessages();
    };
    const auto daySearch = [&w] {
        choosePeriod(w, 1);
        w.B_Localiza->runClickHandler();
        platform::ui::Application::instance().processMessages();
    };
    daySearch();
    yearSearch();
    PairedSides sides;
    for (int pair = 0; pair < kPairs; ++pair)
        sides.measure(yearSearch, daySearch);
    w.Q_Log.close();
    const size_t empty = mallinfo2().uordblks;
    daySearch();
    const double dayHeld = static_cast<double>(mallinfo2().uordblks) - static_cast<double>(empty);
    const int dayRows = w.Q_Log.recordCount();
    yearSearch();
    const double yearHeld = static_cast<double>(mallinfo2().uordblks) - static_cast<double>(empty);
    std::printf(
        "busy resource: the year holds %s entries, %d listed (%.1f MB held); the day %d listed "
        "(%.1f MB held)\n",
        std::to_string(w.foundCount()).c_str(), w.Q_Log.recordCount(), yearHeld / 1e6, dayRows,
        dayHeld / 1e6);
    sides.printRatio("first page of a one-year search of 900,000 entries/one-day search, window", 3);
    RatioReporter::printRatio(yearHeld, dayHeld, "memory held by a one-year search/a one-day search", 2);
    closeViewer(w);
}

// An old month leaving: the oldest months of the large log, each against deleting one entry and its
// sub-item there, as retention by DELETE did for each of a month's 280,000 entries. The same months
// of the small log, a tenth of the entries each, are timed beside.
void monthsLeaving(PGconn* large, PGconn* small) {
    constexpr int kMonths = 5;
    PairedSides againstOneRow, againstSmall;
    for (int month = 1; month <= kMonths; ++month) {
        const std::string call = "call kravo_mat.retirar_mes_log((current_date - 1094 + interval '" +
                                 std::to_string(month) + " months')::date)";
        const std::string entry = testkit::scalar(
            large,
            "select min(id_integracao_log) from kravo_mat.integracao_log_item_dados where data_criacao_log "
            ">= current_date - 900 + " +
                std::to_string(month) + " and data_criacao_log < current_date - 899 + " +
                std::to_string(month));
        const std::string rowDelete =
            "delete from kravo_mat.integracao_log_item_dados where id_integracao_log = " + entry +
            "; delete from kravo_mat.integracao_log where id_integracao_log = " + entry;
        againstOneRow.measure([&] { testkit::exec(large, call); }, [&] { testkit::exec(large, rowDelete); });
        againstSmall.measure([] {}, [&] { testkit::exec(small, call); });
    }
    std::printf("an old month leaves in %.3g ms at 10M, %.3g ms at 1M\n",
                againstOneRow.medianTime(PairedSides::Side::Ours, PairedSides::Clock::Wall),
                againstSmall.medianTime(PairedSides::Side::Baseline, PairedSides::Clock::Wall));
    againstOneRow.printRatio(
        "detaching and dropping an old month with its sub-items and ties/deleting one entry, 10M", 50);
}

// The failures of last month over every resource (the "Falhas" window's two statements), and a
// search inside the documents of last month of each log's busiest resource for one entry's document,
// each log against the other, with their plans.
void failuresAndDocuments(PGconn* large, PGconn* small) {
    const std::string month = "date_trunc('month', current_date) - interval '1 month'";
    const std::string from = "(" + month + ")::timestamp";
    const std::string to = "(" + month + " + interval '1 month' - interval '1 second')::timestamp";
    const Action failures{
        "failures of a month over every resource, 10M/1M",
        {"select * from kravo_mat.falhas_do_periodo(" + from + ", " + to + ")",
         "select * from kravo_mat.falhas_do_periodo_entradas(" + from + ", " + to + ", 100)"},
        1.5};
    printPlan(large, "failures of a month", failures.statements[0]);
    printPlan(large, "failures of a month, their newest entries", failures.statements[1]);
    compare(failures, large, small);

    // One entry's document of the resource's month: its "gta" value.
    const auto search = [&](PGconn* conn, int resource) {
        const std::string where = "i.id_integracao_recurso = " + std::to_string(resource) +
                                  " and i.data_criacao_log between " + from + " and " + to;
        const std::string text = testkit::scalar(
            conn,
            "select substring(i.json_envio from '\"gta\":[0-9]+}') from kravo_mat.integracao_log i where " +
                where + " order by i.data_criacao_log offset 1000 limit 1");
        return "select i.id_integracao_log, i.data_criacao_log, i.identificador, nvl(i.chave_caracter, "
               "i.chave) "
               "chave, i.situacao, substr(i.json_envio, 1, 200), substr(i.json_retorno, 1, 200) from "
               "kravo_mat.integracao_log i where " +
               where + " and (i.json_envio ilike kravo_mat.padrao_contem('" + text +
               "') or i.json_retorno ilike kravo_mat.padrao_contem('" + text +
               "')) order by i.id_integracao_log desc limit 2000";
    };
    const std::string largeSearch = search(large, kBusyResource);
    const std::string smallSearch = search(small, kSearchedResource);
    std::printf(
        "documents of a month: %s entries of the busiest resource at 10M, %s at 1M\n",
        testkit::scalar(large,
                        "select count(*) from kravo_mat.integracao_log i where i.id_integracao_recurso "
                        "= 1001 and i.data_criacao_log between " +
                            from + " and " + to)
            .c_str(),
        testkit::scalar(small,
                        "select count(*) from kravo_mat.integracao_log i where i.id_integracao_recurso "
                        "= 1002 and i.data_criacao_log between " +
                            from + " and " + to)
            .c_str());
    printPlan(large, "text in the documents of the busiest resource's month, large log", largeSearch);
    printPlan(small, "text in the documents of the busiest resource's month, small log", smallSearch);
    for (int warm = 0; warm < 2; ++warm) {
        runAll(large, {largeSearch});
        runAll(small, {smallSearch});
    }
    PairedSides sides;
    for (int pair = 0; pair < kPairs; ++pair)
        sides.measure([&] { runAll(large, {largeSearch}); }, [&] { runAll(small, {smallSearch}); });
    sides.printRatio("text in the documents of the busiest resource's month, 10M/1M", 1.5);
}

}  // namespace

int main(int argc, char** argv) {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    long long entries = 10'000'000;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--entries=", 10) == 0)
            entries = std::stoll(argv[i] + 10);
    testkit::TestDatabase smallDatabase, largeDatabase;
    testkit::Connection small = smallDatabase.connect();
    testkit::Connection large = largeDatabase.connect();
    generate(small.get(), 1'000'000, false);
    generate(large.get(), entries, true);
    DBSync(0, large.get(), 0);

    // The statements of each action, recorded from the window on the large log.
    std::vector<Action> actions;
    std::vector<std::pair<std::string, std::string>> plans;
    {
        TF_ConsoleIntegracaoDetalheLog& w = openViewer(kSearchedResource);
        actions.push_back(
            {"opening the viewer, 10M/1M", {withLiterals(w.Q_Datas), withLiterals(w.Q_Empresa)}, 1.3});
        plans.emplace_back("company list", withLiterals(w.Q_Empresa));
        const char* const presets[] = {"Hoje",      "Ontem",        "Esta Semana",  "Semana Anterior",
                                       "Mês Atual", "Mês Anterior", "Personalizado"};
        for (int position = 0; position < 7; ++position) {
            choosePeriod(w, position);
            w.B_Localiza->runClickHandler();
            actions.push_back(
                {std::string("search ") + presets[position] + ", 10M/1M", searchStatements(w), 1.3});
        }
        customPeriod(w, daysAgo(365), endOfToday());
        w.B_Localiza->runClickHandler();
        actions.push_back({"first page of a one-year search, 10M/1M", searchStatements(w), 1.5});
        const std::vector<std::string>& year = actions.back().statements;
        plans.emplace_back("entries, a year's first page", year[0]);
        plans.emplace_back("their count", year[1]);
        plans.emplace_back("their sub-items", year[2]);
        plans.emplace_back("their ties", year[3]);
        w.edtChave->setText("GTA-1002-5432");
        w.b_LocalizarChave->runClickHandler();
        actions.push_back({"key search, 10M/1M", {withLiterals(w.Q_Log), withLiterals(w.Q_Vinculos)}, 1.3});
        plans.emplace_back("key search", withLiterals(w.Q_Log));
        closeViewer(w);
        const std::string check = resourceLogsQuery(std::to_string(kSearchedResource));
        platform::db::Query q;
        q.sql().add(check);
        actions.push_back({"check before a delete, 10M/1M", {withLiterals(q)}, 1.3});
        plans.emplace_back("check before a delete", withLiterals(q));
    }
    for (const auto& [title, sql] : plans)
        printPlan(large.get(), title, sql);
    std::fflush(stdout);
    for (const Action& action : actions)
        compare(action, large.get(), small.get());
    failuresAndDocuments(large.get(), small.get());
    busyResource();
    monthsLeaving(large.get(), small.get());
}
