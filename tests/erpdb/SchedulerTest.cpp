// The job queue's scheduler on the run's cluster, with pg_cron as it runs there: what one database
// does to its own queue stays in that database.
#include <gmock/gmock.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/testkit/Eventually.h"
#include "tests/testkit/TestDatabase.h"

using testkit::eventually;

namespace {

// A procedure that notes each run, and one that sleeps.
constexpr const char* kProcedures = R"sql(
    CREATE SCHEMA teste_agenda;
    GRANT USAGE ON SCHEMA teste_agenda TO PUBLIC;
    CREATE TABLE teste_agenda.visto (quando timestamp DEFAULT clock_timestamp());
    GRANT INSERT ON teste_agenda.visto TO PUBLIC;
    CREATE PROCEDURE teste_agenda.registrar() LANGUAGE sql AS $$ INSERT INTO teste_agenda.visto DEFAULT VALUES $$;
    CREATE PROCEDURE teste_agenda.dormir(p_segundos numeric) LANGUAGE sql AS $$ SELECT pg_sleep(p_segundos) $$;
)sql";

struct Queue {
    std::unique_ptr<testkit::TestDatabase> database = std::make_unique<testkit::TestDatabase>();
    testkit::Connection owner = database->connect();

    void submit(int job, const std::string& block) {
        testkit::exec(owner.get(), "SET ROLE kravo_mat; CALL dbms_job.isubmit(" + std::to_string(job) +
                                       ", '" + block +
                                       "', localtimestamp(0)::timestamp, '(sysdate + 1/86400)'); RESET ROLE");
    }
    std::string ask(const std::string& sql) { return testkit::scalar(owner.get(), sql); }
};

}  // namespace

// Three databases hold a slow job or jobs blocked behind a member's lock, one of them with a
// hostile application name set by its owner; three others run a job every second; a login role
// without grants keeps a hostile application name open all along. The steady queues lose no
// minute, and the slow and blocked jobs end within their minute.
TEST(Scheduler, SlowOrBlockedQueuesAndHostileSessionsDelayNoOtherQueue) {
    testkit::Connection postgres = testkit::connectTo("postgres");
    const std::string intruder = "intruso_agenda_" + std::to_string(getpid());
    testkit::exec(postgres.get(), "CREATE ROLE " + intruder + " LOGIN");
    struct DropRole {
        PGconn* conn;
        std::string name;
        ~DropRole() { PQclear(PQexec(conn, ("DROP ROLE IF EXISTS " + name).c_str())); }
    } dropRole{postgres.get(), intruder};
    testkit::Connection hostile = testkit::connectTo("postgres", intruder);
    testkit::exec(hostile.get(), "SET application_name = 'kravo_fila job 1 ate 99999999999999999999'");

    std::vector<Queue> steady(3), slow(3);
    for (Queue* q : {&steady[0], &steady[1], &steady[2], &slow[0], &slow[1], &slow[2]})
        testkit::exec(q->owner.get(), kProcedures);
    for (Queue& q : steady)
        q.submit(95, "begin teste_agenda.registrar; end;");

    // A job that runs for two minutes and may, by its database's setting.
    testkit::exec(slow[0].owner.get(),
                  "ALTER DATABASE " + slow[0].database->name() + " SET kravo_fila.execucao_minima = '3 min'");
    slow[0].submit(90, "begin teste_agenda.dormir(120); end;");
    // Three jobs, each waiting its 30 s behind a member's lock.
    testkit::Connection member = slow[1].database->connectWithRole("kravo_admin");
    testkit::exec(member.get(),
                  "BEGIN; UPDATE kravo_mat.integracao_recurso SET frequencia = frequencia "
                  "WHERE id_integracao_recurso = 7");
    for (int job : {91, 92, 93})
        slow[1].submit(job, "begin KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES(7); end;");
    // A slow job in a database whose owner names every session as a job past its limit.
    testkit::exec(slow[2].owner.get(),
                  "ALTER DATABASE " + slow[2].database->name() +
                      " SET application_name = 'kravo_fila job 1 ate 99999999999999999999 desde 1';"
                      "ALTER DATABASE " +
                      slow[2].database->name() + " SET kravo_fila.execucao_minima = '3 min'");
    slow[2].submit(90, "begin teste_agenda.dormir(120); end;");

    ASSERT_TRUE(eventually(std::chrono::seconds(150), [&] {
        for (Queue& q : steady)
            if (q.ask("SELECT count(*) FROM teste_agenda.visto") == "0")
                return false;
        return true;
    })) << "not every steady queue started";
    // The slow and blocked jobs started at the same minute; the next minute is the one they would take.
    const std::string nextMinute =
        steady[0].ask("SELECT date_trunc('minute', localtimestamp) + interval '1 minute'");
    ASSERT_TRUE(eventually(std::chrono::seconds(90), [&] {
        return steady[0].ask("SELECT localtimestamp >= '" + nextMinute +
                             "'::timestamp + interval '12 seconds'") == "t";
    }));

    for (Queue& q : steady) {
        SCOPED_TRACE(q.database->name());
        // The longest pause between two runs from a minute before to 12 s into the next.
        EXPECT_EQ(
            q.ask("SELECT max(pausa) < interval '8 seconds' FROM ("
                  "  SELECT quando - lag(quando) OVER (ORDER BY quando) AS pausa FROM teste_agenda.visto"
                  "   WHERE quando BETWEEN '" +
                  nextMinute + "'::timestamp - interval '50 seconds' AND '" + nextMinute +
                  "'::timestamp + interval '12 seconds') p"),
            "t")
            << q.ask(
                   "SELECT string_agg(to_char(quando, 'MI:SS'), ' ' ORDER BY quando) FROM "
                   "teste_agenda.visto");
    }
    // Each slow or blocked job ended before the minute did, cut off or refused its lock.
    for (Queue* q : {&slow[0], &slow[2]})
        EXPECT_EQ(q->ask("SELECT string_agg(resultado || ':' || (fim < '" + nextMinute +
                         "'), ',') FROM dbms_job.execucao "
                         "WHERE job = 90 AND inicio < '" +
                         nextMinute + "'"),
                  "T:true")
            << q->database->name();
    EXPECT_EQ(slow[1].ask("SELECT bool_and(fim < '" + nextMinute +
                          "') AND count(*) >= 2 FROM dbms_job.execucao "
                          "WHERE job IN (91, 92, 93) AND inicio < '" +
                          nextMinute + "'"),
              "t");
    testkit::exec(member.get(), "ROLLBACK");
}
