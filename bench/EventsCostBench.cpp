// What the database's events add to the writes that cause them: writing a log entry through the log
// package and recording a job's run, each in a transaction of its own as the API client and the queue
// write them, on a copy of the reference database with its notifications and alert rules (a console
// listening, a failure-count rule on each API, one write in five a failure) against a copy without
// them, the two in turn; the log entry once more with nobody listening. Prints the ratio of each in
// wall time (target: at most 1.1).
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <string>

#include "bench/PairedSides.h"
#include "tests/testkit/TestDatabase.h"

namespace {

constexpr int kWritesPerIteration = 200;

PGconn* withEvents;
PGconn* withoutEvents;
PGconn* listener;
PairedSides logSides;
PairedSides runSides;
PairedSides logSidesUnheard;

void run(PGconn* session, const char* sql) {
    PGresult* r = PQexec(session, sql);
    const ExecStatusType status = PQresultStatus(r);
    PQclear(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(PQerrorMessage(session));
}

void writeLogEntries(PGconn* session) {
    for (int i = 0; i < kWritesPerIteration; ++i)
        run(session, i % 5 == 0
                         ? "CALL pkg_integracao_log.inserir_log(1, 'enviarRecebimento', '1001', "
                           "'Falha na Execução', '{\"id\":1}', '{\"result\":0}', 'Lote inexistente', 0, NULL)"
                         : "CALL pkg_integracao_log.inserir_log(1, 'enviarRecebimento', '1001', 'Executada', "
                           "'{\"id\":1}', '{\"result\":1,\"status\":\"OK\"}', 'OK', 0, NULL)");
}

void recordRuns(PGconn* session) {
    for (int i = 0; i < kWritesPerIteration; ++i)
        run(session, i % 5 == 0
                         ? "SELECT dbms_job.registrar_execucao(1, localtimestamp, localtimestamp, 'F', "
                           "'ORA-12170: TNS: tempo esgotado', false)"
                         : "SELECT dbms_job.registrar_execucao(1, localtimestamp, localtimestamp, 'S', NULL, "
                           "false)");
}

// The console's session reads what it was told, as its event loop does.
void drainListener() {
    PQconsumeInput(listener);
    while (PGnotify* n = PQnotifies(listener))
        PQfreemem(n);
}

void BM_LogEntryWithAndWithoutEvents(benchmark::State& state) {
    run(listener, "LISTEN kravo_console");
    for (auto _ : state) {
        logSides.measure([] { writeLogEntries(withEvents); }, [] { writeLogEntries(withoutEvents); });
        drainListener();
    }
}

// The same with nobody listening: what the rules and the notifications cost without the wake-up of a
// listening session at every commit.
void BM_LogEntryWithAndWithoutEventsUnheard(benchmark::State& state) {
    run(listener, "UNLISTEN *");
    for (auto _ : state)
        logSidesUnheard.measure([] { writeLogEntries(withEvents); }, [] { writeLogEntries(withoutEvents); });
    run(listener, "LISTEN kravo_console");
}

void BM_JobRunWithAndWithoutEvents(benchmark::State& state) {
    run(listener, "LISTEN kravo_console");
    for (auto _ : state) {
        runSides.measure([] { recordRuns(withEvents); }, [] { recordRuns(withoutEvents); });
        drainListener();
    }
}

BENCHMARK(BM_LogEntryWithAndWithoutEvents)->Unit(benchmark::kMillisecond)->MinTime(1)->UseRealTime();
BENCHMARK(BM_LogEntryWithAndWithoutEventsUnheard)->Unit(benchmark::kMillisecond)->MinTime(1)->UseRealTime();
BENCHMARK(BM_JobRunWithAndWithoutEvents)->Unit(benchmark::kMillisecond)->MinTime(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) try {
    benchmark::Initialize(&argc, argv);
    testkit::TestDatabase eventsDatabase;
    testkit::TestDatabase plainDatabase;
    const testkit::Connection events = eventsDatabase.connect();
    const testkit::Connection plain = plainDatabase.connect();
    const testkit::Connection console = eventsDatabase.connect();
    run(events.get(),
        "INSERT INTO kravo_mat.integracao_alerta (id_integracao_api, nome, tipo, quantidade, minutos, "
        "emails) "
        "VALUES (1, 'falhas', 'FALHAS', 3, 10, 'ops@valedoboi.com.br'), "
        "(3, 'falhas', 'FALHAS', 3, 10, 'ops@valedoboi.com.br')");
    run(plain.get(),
        "DROP TRIGGER integracao_log_evento ON kravo_mat.integracao_log; "
        "DROP TRIGGER integracao_log_falha ON kravo_mat.integracao_log; "
        "DROP TRIGGER execucao_evento ON dbms_job.execucao; DROP TRIGGER execucao_falha ON "
        "dbms_job.execucao; "
        "DROP TRIGGER job_quebra_evento ON dbms_job.job");
    run(console.get(), "LISTEN kravo_console");
    withEvents = events.get();
    withoutEvents = plain.get();
    listener = console.get();

    benchmark::RunSpecifiedBenchmarks();
    logSides.printRatio("log entry with events/without wall", 1.1);
    runSides.printRatio("job run with events/without wall", 1.1);
    logSidesUnheard.printRatio("log entry with events/without, nobody listening, wall", 1.1);
    benchmark::Shutdown();
} catch (const std::exception& e) {
    std::fprintf(stderr, "bench_events_cost: %s\n", e.what());
    return 1;
}
