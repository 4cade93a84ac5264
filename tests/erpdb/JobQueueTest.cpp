/*
 * Tests the database's job queue end to end. Jobs are created through the catalogue's functions or
 * submitted with dbms_job.isubmit, run either by the scheduler in the background or by a pass the
 * test calls itself, and judged by what they leave in dbms_job.job, dbms_job.execucao and
 * teste_fila.visto. The fixture installs the procedures the jobs call and keeps one session for
 * the queue's own passes. Since the scheduler works alongside the tests, they poll with a time
 * limit for what it does, and set a job's due date well ahead when it must not run yet.
 */
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "catalogue/U_CatalogoIntegracao.h"
#include "platform/values/Errors.h"
#include "tests/testkit/AttachedDatabaseTest.h"
#include "tests/testkit/Eventually.h"

using namespace catalogue;
using platform::db::DatabaseError;
using platform::db::DateTime;
using testkit::eventually;

namespace {

// Procedures for jobs to call: what a job's code sees of itself after trying to take more rights,
// a job that submits a job, and a slow job.
constexpr const char* kTestProcedures = R"sql(
        CREATE SCHEMA teste_fila;
        GRANT USAGE ON SCHEMA teste_fila TO PUBLIC;
        CREATE TABLE teste_fila.visto (quando timestamp DEFAULT clock_timestamp(), efetivo name, sessao name,
                                       superusuario text, nota text);
        GRANT SELECT, INSERT ON teste_fila.visto TO PUBLIC;
        CREATE PROCEDURE teste_fila.registrar(p_nota varchar) LANGUAGE plpgsql AS $$
        BEGIN
          RESET ROLE;
          INSERT INTO teste_fila.visto (efetivo, sessao, superusuario, nota)
          VALUES (current_user, session_user, current_setting('is_superuser'), p_nota);
        END $$;
        CREATE PROCEDURE teste_fila.submeter() LANGUAGE sql AS $$
          CALL dbms_job.isubmit(73, 'begin teste_fila.registrar(''filho''); end;',
                                localtimestamp(0)::timestamp + interval '1 day', '(sysdate + 1)')
        $$;
        CREATE PROCEDURE teste_fila.dormir(p_segundos numeric) LANGUAGE sql AS $$ SELECT pg_sleep(p_segundos) $$;
        CREATE SEQUENCE teste_fila.tentativas;
        GRANT USAGE ON SEQUENCE teste_fila.tentativas TO PUBLIC;
        CREATE PROCEDURE teste_fila.falhar_duas_vezes() LANGUAGE plpgsql AS $$
        DECLARE
          tentativa constant bigint := nextval('teste_fila.tentativas');
        BEGIN
          IF tentativa <= 2 THEN
            RAISE EXCEPTION 'tentativa % falhou', tentativa;
          END IF;
        END $$;
        CREATE PROCEDURE teste_fila.falhar(p_palavra varchar, p_vezes integer) LANGUAGE plpgsql AS $$
        BEGIN
          RAISE EXCEPTION '%', repeat(p_palavra, p_vezes);
        END $$;
)sql";

// Builds the interval expression a job uses for its next date. "1" gives "(sysdate + (1/24/60)
// *1)", a minute later; "0" gives the present moment, so the job is due again as soon as it has
// run.
std::string intervalInMinutes(const std::string& factor) {
    return "(sysdate + (1/24/60) *" + factor + ")";
}

// Fixture of the queue tests. Its constructor creates the teste_fila schema as the database's
// owner, so a test body can name those procedures in a block from its first line on; a block
// naming an unknown procedure would be refused at creation.
class JobQueue : public testkit::AttachedDatabaseTest {
  protected:
    JobQueue() : AttachedDatabaseTest(testkit::kApiAdministrator) { execAsOwner(kTestProcedures); }

    // The column is pasted into the SELECT, so it may be an SQL expression over several columns.
    // The result is text: a NULL arrives as "<null>", which is what the waits for last_date
    // compare with.
    std::string job(int number, const std::string& column) {
        return asOwner("SELECT " + column + " FROM dba_jobs WHERE job = " + std::to_string(number));
    }

    // The job's runs as recorded, oldest first: "outcome|on demand|error".
    std::string runs(int number) {
        // Without the coalesce a run with no error would make its whole piece NULL, and string_agg
        // would leave that run out. A scheduled success therefore reads "S|false|", with nothing
        // after the last bar.
        return asOwner(
            "SELECT string_agg(resultado || '|' || sob_demanda || '|' || coalesce(erro, ''), ',' ORDER BY "
            "inicio) "
            "FROM dbms_job.execucao WHERE job = " +
            std::to_string(number));
    }
    // Counts the records of a job whatever their outcome, so the "B" record of a skipped broken
    // job counts as well.
    int runCount(int number) {
        return std::stoi(
            asOwner("SELECT count(*) FROM dbms_job.execucao WHERE job = " + std::to_string(number)));
    }
    // Makes the job due and runs the queue's pass as the scheduler's session does. The scheduler may
    // take the job first: either way it runs once, and the run is waited for.
    void runWhenDue(int number) {
        // Counted before the job is made due: a run the scheduler starts right after the update
        // must already count as new.
        const int before = runCount(number);
        execAsOwner(
            "UPDATE dbms_job.job SET next_date = localtimestamp(0) - interval '1 second' WHERE job = " +
            std::to_string(number));
        // If the scheduler has taken the job, this pass may find nothing to do. The wait below
        // therefore looks for a new record and not for the effect of this call.
        testkit::exec(queue().get(), "CALL dbms_job.executar_pendentes()");
        ASSERT_TRUE(eventually(std::chrono::seconds(10), [&] { return runCount(number) > before; }))
            << "job " << number << " did not run";
    }
    // Opens the session as kravo_mat on first use and returns the same one afterwards. Tests rely
    // on this: a BEGIN, a SET or a value left by set_config in one call is still there in the
    // next.
    testkit::Connection& queue() {
        if (!queue_)
            queue_ = database.connect("kravo_mat");
        return queue_;
    }

    // The scheduler opens a database's session at the full minute after it sees the job's owner,
    // and it looks from the first full minute of the cluster on.
    static constexpr std::chrono::seconds kFirstRun{180};

  private:
    testkit::Connection queue_;
};

}  // namespace

// Blocks built so that two readers could disagree on where a string or comment ends. In the first,
// the server reads E'\'' as a complete string and would meet the alter role as a statement, while
// a reader that ignores the backslash takes '' as a doubled quote and sees the alter role as part
// of the string. The later ones use dollar quotes, quoted identifiers, comments, a bare reset
// role, a subquery as argument and a statement after the end.
TEST_F(JobQueue, BlocksThatHideStatementsInQuotesOrCommentsAreRefused) {
    const char* const blocks[] = {
        R"sql(begin kravo_mat.pkg_integ_sif.enviar_abates(E'\''); alter role kravo_restrito superuser; --'); end;)sql",
        R"sql(begin kravo_mat.pkg_integ_sif.enviar_abates($$'$$); alter role kravo_restrito superuser; --$$); end;)sql",
        R"sql(begin kravo_mat.pkg_integ_sif.enviar_abates("'"); alter role kravo_restrito superuser; --"'"); end;)sql",
        R"sql(begin kravo_mat.pkg_integ_sif.enviar_abates /*'*/; alter role kravo_restrito superuser; /*'*/; end;)sql",
        "begin kravo_mat.pkg_integ_sif.enviar_abates; --'\nalter role kravo_restrito superuser; --'\nend;",
        "begin reset role; end;",
        "begin kravo_mat.pkg_integ_sif.enviar_abates((select 1)); end;",
        "begin kravo_mat.pkg_integ_sif.enviar_abates; end; alter role kravo_restrito superuser;",
    };
    // The number 60 serves every block because none of them may leave a job behind; the second
    // check would catch a refusal that came after the row was stored.
    for (const char* block : blocks) {
        SCOPED_TRACE(block);
        EXPECT_THROW(createJob(60, DateTime::now(), intervalInMinutes("1"), block), DatabaseError);
        EXPECT_FALSE(jobExists(60));
    }
    // Shows that no block had its alter role carried out while it was being examined for creation.
    EXPECT_EQ(asOwner("SELECT rolsuper FROM pg_roles WHERE rolname = 'kravo_restrito'"), "f");
}

// Rights are checked on two levels: a user who is no administrator is refused on every path to the
// jobs, and an administrator working through the package reaches the jobs of the package's owner
// and no others.
TEST_F(JobQueue, OnlyAnAdministratorRemovesOrRunsJobsAndOnlyThoseOfThePackagesOwner) {
    testkit::Connection restricted = database.connectWithRole("kravo_restrito");
    // The same job is tried through the package, through dbms_job and by direct changes to its
    // table, since a refusal in the package alone would leave the other two paths open.
    for (const char* sql :
         {"CALL pkg_integracao_recurso.drop_job_integracao_recurso(1)",
          "CALL pkg_integracao_recurso.executa_job(1)", "CALL dbms_job.remove(1)", "DELETE FROM dbms_job.job",
          "UPDATE dbms_job.job SET what = 'begin null; end;'"}) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(testkit::exec(restricted.get(), sql), std::runtime_error);
    }
    EXPECT_TRUE(jobExists(1));

    // A job of another owner stays out of the package's reach.
    execAsOwner(
        "GRANT USAGE ON SCHEMA dbms_job TO kravo_operador;"
        "GRANT EXECUTE ON ALL ROUTINES IN SCHEMA dbms_job TO kravo_operador;"
        "GRANT INSERT ON dbms_job.job TO kravo_operador;"
        "SET ROLE kravo_operador;"
        "CALL dbms_job.isubmit(80, 'begin teste_fila.registrar(''outro''); end;', "
        "                      localtimestamp(0)::timestamp + interval '1 day', '(sysdate + 1)');"
        "RESET ROLE");
    // These two calls run as the API administrator, who may remove and run the package owner's
    // jobs, so it is the job's owner that makes them fail.
    EXPECT_THROW(removeJob(80), DatabaseError);
    EXPECT_THROW(runJob(80), DatabaseError);
    // Job 80 is due a day ahead, so the scheduler has no reason to run it, and "nunca" shows that
    // the refused runJob did not run it either.
    EXPECT_EQ(job(80, "log_user || ' ' || coalesce(last_date::text, 'nunca')"), "kravo_operador nunca");

    // Jobs never belong to a superuser.
    EXPECT_THROW(execAsOwner("CALL dbms_job.isubmit(81, 'begin teste_fila.registrar(''su''); end;', "
                             "localtimestamp(0)::timestamp, '(sysdate + 1)')"),
                 std::runtime_error);

    // The administrator succeeds here with job 1, which the restricted user could not remove
    // above.
    removeJob(1);
    EXPECT_FALSE(jobExists(1));
}

// Four jobs meet in one queue: 71 records the rights it runs with, 72 submits 73, and 75 fails on
// every attempt because of its interval. Job 75 is inserted straight into the table, as creation
// refuses an interval that passes the last date.
TEST_F(JobQueue, AJobRunsAsItsOwnerOnlyAndAPoisonedIntervalFailsAlone) {
    const std::string note = "a;b''c--d/*e*/";
    createJob(71, DateTime::now(), intervalInMinutes("1"),
              "begin teste_fila.registrar('" + note + "'); end;");
    createJob(72, DateTime::now(), intervalInMinutes("1"), "begin teste_fila.submeter; end;");
    // An interval no date can follow, due before the others.
    execAsOwner(
        "SET ROLE kravo_mat;"
        "INSERT INTO dbms_job.job (job, what, \"interval\", next_date) VALUES (75, "
        "'begin teste_fila.registrar(''envenenado''); end;', 'sysdate + 999999999', "
        "localtimestamp(0) - interval '1 minute');"
        "RESET ROLE");

    // Job 75 is due a minute before these two, so their getting a last_date shows that its failure
    // did not hold up the pass.
    ASSERT_TRUE(eventually(kFirstRun, [&] {
        return job(71, "last_date") != "<null>" && job(72, "last_date") != "<null>";
    })) << "the scheduler did not run the due jobs";
    // registrar does RESET ROLE before it writes, so the row shows what the job falls back to:
    // still kravo_mat, and no superuser. DISTINCT folds repeated runs into one line, and a single
    // run with other rights would add a second.
    EXPECT_EQ(asOwner("SELECT string_agg(DISTINCT efetivo || ' ' || sessao || ' ' || superusuario, ',') "
                      "FROM teste_fila.visto WHERE nota = 'a;b''c--d/*e*/'"),
              "kravo_mat kravo_mat off");
    EXPECT_EQ(job(71, "failures"), "0");
    // Job 73 is due a day later, so it is still waiting in the table and its owner can be read:
    // the one whose job submitted it.
    EXPECT_EQ(job(73, "log_user"), "kravo_mat") << "the job submitted by a job";

    // Retried every second and broken after sixteen failures, its work undone each time.
    EXPECT_TRUE(eventually(std::chrono::seconds(40), [&] { return job(75, "broken") == "Y"; }));
    // The count stops at sixteen because a broken job is skipped, not tried again.
    EXPECT_EQ(job(75, "failures"), "16");
    EXPECT_EQ(asOwner("SELECT left(last_error, 9) FROM dbms_job.job WHERE job = 75"), "ORA-23420");
    // The block's insert and the failing next date belong to one unit of work, so the insert is
    // undone although the block itself had nothing wrong.
    EXPECT_EQ(asOwner("SELECT count(*) FROM teste_fila.visto WHERE nota = 'envenenado'"), "0");
    // The scheduler's runs are recorded: each failure with its error, then once that it was skipped.
    EXPECT_THAT(runs(71), ::testing::StartsWith("S|false|"));
    // The skip is recorded by a pass that finds the job already broken, which may come after the
    // sixteenth failure, hence the wait. The distinct outcomes sort as "B:-" before "F:ORA-23420",
    // followed by the number of failures.
    EXPECT_TRUE(eventually(std::chrono::seconds(5), [&] {
        return asOwner(
                   "SELECT string_agg(DISTINCT resultado || ':' || left(coalesce(erro, '-'), 9), ',') || ' ' "
                   "|| "
                   "count(*) FILTER (WHERE resultado = 'F') FROM dbms_job.execucao WHERE job = 75") ==
               "B:-,F:ORA-23420 16";
    })) << runs(75);
}

// One database gets a job that sleeps 30 seconds and another a quick job that is due again at
// once. The quick one must keep running while the slow one sleeps.
TEST_F(JobQueue, ASlowJobInOneDatabaseDoesNotDelayAnothersQueue) {
    testkit::TestDatabase otherDatabase;
    testkit::Connection otherOwner = otherDatabase.connect();
    testkit::exec(otherOwner.get(), kTestProcedures);
    // With the factor 0 the job is due again when its sleep ends, so its queue is busy nearly
    // without a break for the whole test.
    createJob(90, DateTime::now(), intervalInMinutes("0"), "begin teste_fila.dormir(30); end;");
    testkit::Connection otherQueue = otherDatabase.connect("kravo_mat");
    testkit::exec(otherQueue.get(),
                  "CALL dbms_job.isubmit(91, 'begin teste_fila.registrar(''rapido''); end;', "
                  "localtimestamp(0)::timestamp, '(sysdate + (1/24/60) *0)')");

    // The server reports PgSleep as the wait event of a session inside pg_sleep, so this tells
    // whether the slow job is running at this moment. The view covers the whole cluster, hence the
    // filter on the database.
    auto slowJobSleeping = [&] {
        return asOwner(
                   "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                   "AND usename = 'kravo_mat' AND wait_event = 'PgSleep'") == "1";
    };
    // Job 91 is the one job in the other database that writes to its visto table, so the row count
    // is its number of runs.
    auto quickRuns = [&] {
        return std::stoi(testkit::scalar(otherOwner.get(), "SELECT count(*) FROM teste_fila.visto"));
    };
    // Both conditions must hold in the same look; the measurement below means nothing unless the
    // slow job is asleep when it begins.
    ASSERT_TRUE(eventually(kFirstRun, [&] { return slowJobSleeping() && quickRuns() > 0; }))
        << "the scheduler did not start both queues";
    const int before = quickRuns();
    // Three more runs in 10 seconds cannot be had by waiting for a sleep of 30 seconds to end.
    EXPECT_TRUE(eventually(std::chrono::seconds(10), [&] { return quickRuns() >= before + 3; }))
        << "the other database's job waits for the slow one";
    // Confirms that the slow job was still at work during the measurement. The two seconds bridge
    // the gap between one sleep and the next.
    EXPECT_TRUE(eventually(std::chrono::seconds(2), slowJobSleeping));
}

// What could be found wrong only when the job comes due is checked while its creator is still
// there to read the message: the procedure, its arguments, the block's length and the date the
// interval leads to.
TEST_F(JobQueue, BlocksAndIntervalsThatCouldOnlyFailLaterAreRefusedAtCreation) {
    // Each call is 27 characters, so 8,000 of them make a block of some 216,000, far beyond the
    // limit of 4,000. The calls themselves are valid, so the length is the one reason to refuse
    // it.
    std::string longBlock = "begin ";
    for (int i = 0; i < 8000; ++i)
        longBlock += "teste_fila.registrar('x'); ";
    longBlock += "end;";
    struct Caso {
        std::string block;
        std::string interval;
        // A piece of the expected message, so that a block refused for some other reason does not
        // pass the test.
        const char* reason;
    };
    // In the last three cases the block or the interval is the ordinary one of the others, so a
    // single thing is wrong in each. The last interval, 99,999,999 days, lies some 273,000 years
    // ahead.
    const Caso cases[] = {
        {"begin pg_catalog.pg_read_file('/etc/passwd'); end;", "(sysdate + 1)", "não é um procedimento"},
        {"begin teste_fila.registrar('a', 'b'); end;", "(sysdate + 1)", "com 2 argumento(s)"},
        {"begin teste_fila.registrar((2/ *3)); end;", "(sysdate + 1)", "argumentos inválidos"},
        {"begin teste_fila.registrar(1.2.3); end;", "(sysdate + 1)", "argumentos inválidos"},
        {longBlock, "(sysdate + 1)", "mais de 4000 caracteres"},
        {"begin teste_fila.registrar('x'); end;", "sysdate - 1", "antes de agora"},
        {"begin teste_fila.registrar('x'); end;", "sysdate + 99999999", "31/12/9999"},
    };
    for (const Caso& c : cases) {
        // Cut to 60 characters because the long block would otherwise fill the trace.
        SCOPED_TRACE(c.block.substr(0, 60) + " / " + c.interval);
        // Caught by hand because the message is examined too. ADD_FAILURE does not throw, so an
        // accepted block is reported and the remaining cases still run.
        try {
            createJob(61, DateTime::now(), c.interval, c.block);
            ADD_FAILURE() << "accepted";
        } catch (const DatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
        EXPECT_FALSE(jobExists(61));
    }
    // A sound block is accepted under the number refused so far, so the refusals were not about
    // the number. 1/86400 of a day is one second.
    createJob(61, DateTime::now(), "(sysdate + 1/86400)", "begin teste_fila.registrar('x'); end;");
    EXPECT_TRUE(jobExists(61));
}

// Three jobs share a queue: 93 waits for a row another session holds, 97 sleeps past the time
// limit, and 94 has nothing in its way. The first two must fail by themselves, 94 must go on
// running, and 93 must recover once the row is free.
TEST_F(JobQueue, AJobWaitingForALockOrRunningTooLongFailsAloneAndTheQueueGoesOn) {
    // Shortens the wait for a lock to 2 seconds and the time a run may take to 3. Settings made by
    // ALTER DATABASE reach sessions opened afterwards, so this comes before the jobs are created.
    execAsOwner("ALTER DATABASE " + database.name() +
                " SET kravo_fila.espera_bloqueio = '2s'; ALTER DATABASE " + database.name() +
                " SET kravo_fila.execucao_minima = '3s'");
    // An update that changes nothing still locks the row of resource 7, and the open transaction
    // keeps the lock until the ROLLBACK near the end. The connection must therefore live through
    // the whole test.
    testkit::Connection member = database.connectWithRole("kravo_admin");
    testkit::exec(member.get(),
                  "BEGIN; UPDATE kravo_mat.integracao_recurso SET frequencia = frequencia "
                  "WHERE id_integracao_recurso = 7");
    createJob(93, DateTime::now(), intervalInMinutes("0"),
              "begin KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES(7); end;");
    createJob(94, DateTime::now(), intervalInMinutes("0"), "begin teste_fila.registrar('livre'); end;");
    // Sleeps 25 seconds, well past the limit of 3, and holds no lock, so its failure can be told
    // from that of job 93.
    createJob(97, DateTime::now(), intervalInMinutes("0"), "begin teste_fila.dormir(25); end;");
    auto freeSlotRuns = [&] {
        return std::stoi(asOwner("SELECT count(*) FROM teste_fila.visto WHERE nota = 'livre'"));
    };

    // The queue's session of this minute may have started before the setting: then it waits 30 s.
    ASSERT_TRUE(eventually(kFirstRun + std::chrono::seconds(40), [&] { return job(93, "failures") != "0"; }))
        << "the job waiting for the lock never failed";
    EXPECT_NE(asOwner("SELECT last_error FROM dbms_job.job WHERE job = 93").find("lock"), std::string::npos);
    // Waiting for a lock counts as an ordinary failure: the job stays in the queue to be tried
    // again, which the recovery at the end depends on.
    EXPECT_EQ(job(93, "broken"), "N");
    // A queue's pass may miss a minute when pg_cron hands its slot back late: each wait spans two.
    EXPECT_TRUE(eventually(std::chrono::seconds(130), [&] { return job(97, "failures") != "0"; }))
        << "the job running past its limit was not stopped";
    EXPECT_EQ(asOwner("SELECT left(last_error, 9) FROM dbms_job.job WHERE job = 97"), "ORA-01013");
    // A run stopped at the time limit is recorded as "T"; the wait for a lock below ends as a
    // plain "F".
    EXPECT_THAT(runs(97), ::testing::StartsWith("T|false|ORA-01013"));
    EXPECT_THAT(runs(93), ::testing::HasSubstr("F|false|"));
    // Taken after both other jobs have failed, so a later run of job 94 shows the queue going on
    // past them.
    const int before = freeSlotRuns();
    EXPECT_TRUE(eventually(std::chrono::seconds(130), [&] { return freeSlotRuns() > before; }))
        << "the other job stopped behind the lock";

    // Ends the transaction and with it the row lock. A run that succeeds sets the job's failures
    // back to 0, which the wait below looks for.
    testkit::exec(member.get(), "ROLLBACK");
    EXPECT_TRUE(eventually(std::chrono::seconds(90), [&] { return job(93, "failures") == "0"; }))
        << "the job did not run once the lock was gone";
}

// pg_cron runs 5 jobs at once by default; each queue holds a run for most of every minute.
TEST_F(JobQueue, MoreQueuesThanPgCronsDefaultLoseNoMinute) {
    // Declared before the connections, so that these are destroyed, and closed, ahead of the
    // databases they lead to.
    std::vector<std::unique_ptr<testkit::TestDatabase>> otherDatabases;
    std::vector<testkit::Connection> ownerConnections;
    // This test's own database is the first; with the six made below there are seven queues, two
    // more than pg_cron's default of five.
    ownerConnections.push_back(database.connect());
    for (int i = 0; i < 6; ++i) {
        otherDatabases.push_back(std::make_unique<testkit::TestDatabase>());
        ownerConnections.push_back(otherDatabases.back()->connect());
        testkit::exec(ownerConnections.back().get(), kTestProcedures);
    }
    // Submitted in a loop of its own, once every database is ready, so that the queues begin close
    // together and compete for slots.
    for (testkit::Connection& ownerConnection : ownerConnections)
        testkit::exec(ownerConnection.get(),
                      "SET ROLE kravo_mat;"
                      "CALL dbms_job.isubmit(95, 'begin teste_fila.registrar(''minuto''); end;', "
                      "localtimestamp(0)::timestamp, '(sysdate + 1/86400)');"
                      "RESET ROLE");
    // Every database must show a run before the minute to measure is chosen; otherwise a queue
    // that had not yet started would look like one that missed it.
    auto allRunning = [&] {
        for (testkit::Connection& ownerConnection : ownerConnections)
            if (testkit::scalar(ownerConnection.get(), "SELECT count(*) FROM teste_fila.visto") == "0")
                return false;
        return true;
    };
    ASSERT_TRUE(eventually(kFirstRun, allRunning)) << "not every queue started";
    // A whole minute after every queue ran once: with pg_cron's default slots some queue misses it.
    const std::string minuteStart =
        asOwner("SELECT date_trunc('minute', localtimestamp) + interval '1 minute'");
    // Waits until the chosen minute is over, with 3 seconds to spare. If all queues run by
    // 10:04:20, the minute measured is 10:05 to 10:06 and the wait ends at 10:06:03.
    ASSERT_TRUE(eventually(std::chrono::seconds(200), [&] {
        return asOwner("SELECT localtimestamp >= '" + minuteStart +
                       "'::timestamp + interval '1 minute 3 seconds'") == "t";
    }));
    // Run times are cut to the minute and counted once, so a queue that ran at all in that minute
    // gives 1 however many runs it had, and one that missed it gives 0.
    for (testkit::Connection& ownerConnection : ownerConnections)
        EXPECT_EQ(testkit::scalar(ownerConnection.get(),
                                  "SELECT count(DISTINCT date_trunc('minute', quando)) FROM teste_fila.visto "
                                  "WHERE quando >= '" +
                                      minuteStart + "' AND quando < '" + minuteStart +
                                      "'::timestamp + interval '1 minute'"),
                  "1")
            << testkit::scalar(ownerConnection.get(), "SELECT current_database()");
}

// Calls the queue's session routine directly and times it. With nothing due soon it must return at
// once; with a job due in two seconds it must stay for that job and then return.
TEST_F(JobQueue, AQueueSessionWithNothingMoreDueThisMinuteEndsAndGivesItsSlotBack) {
    // Only job 96 may come due: the demo's jobs wait an hour.
    execAsOwner("UPDATE dbms_job.job SET next_date = localtimestamp(0) + interval '1 hour'");
    execAsOwner(
        "SET ROLE kravo_mat;"
        "CALL dbms_job.isubmit(96, 'begin teste_fila.registrar(''logo''); end;', "
        "localtimestamp(0) + interval '1 hour', '(sysdate + 1)');"
        "RESET ROLE");
    // The order matters because the runs are counted over both cases: none after the first, one
    // after the second. The job's interval of a day keeps it from running twice.
    const struct {
        const char* dueIn;
        const char* runs;
    } cases[] = {{"1 hour", "0"}, {"2 seconds", "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dueIn);
        // Early enough in the minute that a session running to its end would take 10 s more.
        ASSERT_TRUE(eventually(std::chrono::seconds(60), [&] {
            return asOwner("SELECT extract(second FROM localtimestamp) < 40") == "t";
        }));
        execAsOwner("UPDATE dbms_job.job SET next_date = localtimestamp(0) + interval '" +
                    std::string(c.dueIn) + "' WHERE job = 96");
        const auto started = std::chrono::steady_clock::now();
        // Returns when the session would end, so the time it takes is how long the session would
        // hold its slot. Started before second 40, a session staying until second 50 would take at
        // least 10 seconds, which the limit of 8 tells apart.
        testkit::exec(queue().get(), "CALL dbms_job.servir_fila()");
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(8));
        EXPECT_EQ(asOwner("SELECT count(*) FROM teste_fila.visto WHERE nota = 'logo'"), c.runs)
            << "the job due within the minute ran before the session ended";
    }
}

// PostgreSQL keeps 63 bytes of a name, so 60 leaves room for three more. A name built from this
// one with a longer addition would be cut short and might no longer be found when the queue is to
// be unscheduled.
TEST_F(JobQueue, ADatabaseWithASixtyByteNameIsServedAndUnscheduledOnceItsJobsAreGone) {
    testkit::TestDatabase longText(60);
    // The rest proves nothing if the test kit made a shorter name, so the length is checked first.
    ASSERT_EQ(longText.name().size(), 60u);
    testkit::Connection ownerConnection = longText.connect();
    testkit::exec(ownerConnection.get(), kTestProcedures);
    testkit::exec(ownerConnection.get(),
                  "SET ROLE kravo_mat;"
                  "CALL dbms_job.isubmit(96, 'begin teste_fila.registrar(''longo''); end;', "
                  "localtimestamp(0)::timestamp, '(sysdate + 1/86400)');"
                  "RESET ROLE");
    // pg_cron keeps its schedule in the "postgres" database, so it is read through a connection of
    // its own.
    testkit::Connection schedule = testkit::connectTo("postgres");
    auto scheduled = [&] {
        return testkit::scalar(schedule.get(),
                               "SELECT count(*) FROM cron.job WHERE database = '" + longText.name() + "'");
    };
    ASSERT_TRUE(eventually(kFirstRun, [&] {
        return testkit::scalar(ownerConnection.get(), "SELECT count(*) > 0 FROM teste_fila.visto") == "t";
    })) << "the database was not served";
    // Removes the demo's jobs along with job 96; the schedule entry is expected to go once no job
    // is left.
    testkit::exec(ownerConnection.get(), "DELETE FROM dbms_job.job");
    EXPECT_TRUE(eventually(std::chrono::seconds(10), [&] { return scheduled() == "0"; }))
        << "its queue is still scheduled";
}

// Follows one job through two failures, a success, a run on demand and then being skipped as
// broken, reading the recorded runs as one string.
TEST_F(JobQueue, EveryRunIsRecordedWithItsOutcomeAndRunsStartedNowAreMarked) {
    // The procedure counts its attempts with a sequence, and nextval is not undone by a rollback.
    // The number therefore grows over the failed runs: attempts 1 and 2 raise an error, from 3 on
    // the job succeeds.
    createJob(120, DateTime::now() + 1, "(sysdate + 1)", "begin teste_fila.falhar_duas_vezes; end;");
    for (int i = 0; i < 3; ++i)
        runWhenDue(120);
    // The fourth attempt, started by hand: it succeeds like the third but carries "true" in the on
    // demand field.
    runJob(120);
    EXPECT_EQ(runs(120), "F|false|tentativa 1 falhou,F|false|tentativa 2 falhou,S|false|,S|true|");
    EXPECT_EQ(asOwner("SELECT bool_and(fim >= inicio AND fim - inicio < interval '1 minute') "
                      "FROM dbms_job.execucao WHERE job = 120"),
              "t");

    // A broken job that comes due is skipped, and that is recorded once.
    execAsOwner(
        "UPDATE dbms_job.job SET broken = 'Y', next_date = localtimestamp(0) - interval '1 second' "
        "WHERE job = 120");
    // Several passes over the same broken job, since a single one could not show that the skip is
    // recorded once.
    for (int i = 0; i < 3; ++i)
        testkit::exec(queue().get(), "CALL dbms_job.executar_pendentes()");
    // Four runs and one skip make 5. The count is compared again after the outcome so that a
    // further record would show.
    EXPECT_TRUE(eventually(std::chrono::seconds(5), [&] { return runCount(120) == 5; }));
    EXPECT_EQ(asOwner("SELECT resultado FROM dbms_job.execucao WHERE job = 120 ORDER BY inicio DESC LIMIT 1"),
              "B");
    EXPECT_EQ(runCount(120), 5);
}

// Checks how a long error is shortened: by characters and not bytes, at the end of a word where
// there is one, and not at all when it is short enough.
TEST_F(JobQueue, AFailuresErrorKeepsItsFirst4000CharactersInWholeWords) {
    struct Caso {
        const char* word;
        int times;
        std::string keptRun;
    };
    const Caso cases[] = {
        // 10,000 characters of two-byte words: cut after the last whole word within 4,000.
        {"ação ", 2000,
         [] {
             // Each word is 5 characters with its space, so 799 of them take 3,995 and the last
             // word without its space brings the text to 3,999. The space that would be number
             // 4,000 is dropped.
             std::string s;
             for (int i = 0; i < 799; ++i)
                 s += "ação ";
             return s + "ação";
         }()},
        // One word longer than the limit: its first 4,000 characters, never half a character.
        {"é", 10000,
         [] {
             // 4,000 characters here are 8,000 bytes in UTF-8, so a limit applied to bytes would
             // keep half as many.
             std::string s;
             for (int i = 0; i < 4000; ++i)
                 s += "é";
             return s;
         }()},
        {"curto ", 2, "curto curto "},
    };
    // Each case gets a number of its own, 130 to 132, so that the query by job finds no other
    // case's error.
    int number = 130;
    for (const Caso& c : cases) {
        SCOPED_TRACE(c.word);
        // The block carries the word and the number of repeats, not the text itself, because a
        // block is limited to 4,000 characters too. The procedure builds the long error when it
        // runs.
        createJob(
            number, DateTime::now() + 1, "(sysdate + 1)",
            std::string("begin teste_fila.falhar('") + c.word + "', " + std::to_string(c.times) + "); end;");
        runWhenDue(number);
        EXPECT_EQ(asOwner("SELECT erro FROM dbms_job.execucao WHERE job = " + std::to_string(number)),
                  c.keptRun);
        ++number;
    }
}

// Records 3,600 runs and checks three numbers: the most that were held at any time, how many
// remain, and which run is the oldest left. The first is sampled every 100 runs, so history that
// grew past the cap and was trimmed only at the end would show.
TEST_F(JobQueue, AJobDueEverySecondForAnHourKeepsItsHistoryWithinTheCap) {
    // An hour of runs of the demo's slaughter job, one a second, recorded as the queue records them.
    const char* const oneHour =
        "DO $$ DECLARE maior integer := 0; BEGIN"
        "  FOR i IN 1..3600 LOOP"
        "    PERFORM dbms_job.registrar_execucao(1,"
        "      localtimestamp - interval '1 hour' + i * interval '1 second',"
        "      localtimestamp - interval '1 hour' + i * interval '1 second' + interval '20 milliseconds',"
        "      CASE WHEN i % 10 = 0 THEN 'F' ELSE 'S' END,"
        "      CASE WHEN i % 10 = 0 THEN 'falha ' || i END, false);"
        "    IF i % 100 = 0 THEN"
        "      maior := greatest(maior,"
        "        (SELECT count(*) FROM kravo_mat.integracao_job_execucao WHERE id_job = 1));"
        "    END IF;"
        "  END LOOP;"
        "  PERFORM set_config('teste.maior', maior::text, false);"
        "END $$";
    // With no setting the whole hour fits, and run 1 is the oldest. With a cap of 1,000 the runs
    // 2601 to 3600 remain, as 3600 - 1000 + 1 = 2601.
    const struct {
        const char* limit;
        const char* kept;
    } cases[] = {{"", "3600 3600 1"}, {"1000", "1000 1000 2601"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        // Clears the demo's runs of job 1 and those of the case before, which would otherwise
        // count towards the cap.
        execAsOwner("DELETE FROM dbms_job.execucao WHERE job = 1");
        // The cap is the database's setting; the session's own says nothing.
        execAsOwner(std::string(*c.limit ? "ALTER DATABASE \"" + database.name() +
                                               "\" SET kravo_fila.historico_por_job = '" + c.limit + "'"
                                         : "ALTER DATABASE \"" + database.name() +
                                               "\" RESET kravo_fila.historico_por_job"));
        // A cap of 0 in the session that records the runs: if it were heeded, the kept runs would
        // not match the expected counts.
        testkit::exec(queue().get(), "SET kravo_fila.historico_por_job = '0'");
        testkit::exec(queue().get(), oneHour);
        // The highest count was left in a session setting, so it must be read in the session that
        // ran the block. The third number comes from the times, one second apart: with 1,000 runs
        // kept the oldest is 999 seconds before the newest, and 3599 - 999 + 1 gives 2601.
        EXPECT_EQ(
            testkit::scalar(queue().get(), "SELECT current_setting('teste.maior')") + " " +
                asOwner(
                    "SELECT count(*) || ' ' || "
                    "round(extract(epoch FROM min(inicio) - (max(inicio) - interval '3599 seconds'))) + 1 "
                    "FROM dbms_job.execucao WHERE job = 1"),
            c.kept)
            << "the most runs kept at any time, those kept at the end and the first of them";
    }
}

// Looks at the locks while a recording transaction is still open, to show that dropping old runs
// does not block users of the runs that stay.
TEST_F(JobQueue, RecordingARunAtTheCapLocksOnlyTheRunsItDrops) {
    // Job 1 holds 51 runs past a cap of 1,000; a run is recorded and not yet committed.
    execAsOwner("ALTER DATABASE \"" + database.name() + "\" SET kravo_fila.historico_por_job = '1000'");
    // 1,050 runs, one a minute going back; the one recorded next makes 1,051, so 51 must go.
    execAsOwner(
        "DELETE FROM dbms_job.execucao WHERE job = 1;"
        "INSERT INTO dbms_job.execucao (job, inicio, fim, resultado)"
        "  SELECT 1, localtimestamp - g * interval '1 minute', localtimestamp - g * interval '1 minute', 'S'"
        "    FROM generate_series(1, 1050) g");
    // Left open on purpose. Another session still sees the 1,050 committed runs but not the new
    // one; skipping the 51 locked by the deletion leaves 999 it can lock.
    testkit::exec(queue().get(),
                  "BEGIN;"
                  "SELECT dbms_job.registrar_execucao(1, localtimestamp, localtimestamp, 'S', NULL, false)");
    // Every run it keeps stays free for others to lock; only the 51 oldest are taken.
    EXPECT_EQ(asOwner("SELECT count(*) FROM (SELECT id FROM dbms_job.execucao WHERE job = 1"
                      "  FOR UPDATE SKIP LOCKED) t"),
              "999");
    testkit::exec(queue().get(), "COMMIT");
    // The new run and those of 1 to 999 minutes ago make up the 1,000, so the oldest is still
    // younger than 1000 minutes.
    EXPECT_EQ(asOwner("SELECT count(*) || ' ' || (min(inicio) > localtimestamp - interval '1000 minutes')"
                      "  FROM dbms_job.execucao WHERE job = 1"),
              "1000 true")
        << "the newest 1,000 runs are kept";
}

// One call of manter_historico removes at most 1,000 old runs, so its transaction stays short.
// 2,500 old runs need three calls: 1,500 are left after the first, 500 after the second and none
// after the third.
TEST_F(JobQueue, RunsPastTheRetentionAreRemovedInSmallBatchesThatNobodyWaitsFor) {
    // Old runs are removed in batches of 1,000; recent ones stay. The transaction keeps the
    // scheduler's own passes out until it commits.
    testkit::exec(ownerSession(),
                  "BEGIN;"
                  "INSERT INTO dbms_job.execucao (job, inicio, fim, resultado)"
                  "  SELECT 1, localtimestamp - interval '91 days' - g * interval '1 minute',"
                  "         localtimestamp - interval '91 days' - g * interval '1 minute', 'S'"
                  "    FROM generate_series(1, 2500) g;"
                  "SELECT dbms_job.manter_historico()");
    // The inserted runs are not committed yet, so this count must be taken in the transaction's
    // own session to see them.
    EXPECT_EQ(
        asOwner("SELECT count(*) FROM dbms_job.execucao WHERE inicio < localtimestamp - interval '90 days'"),
        "1500");
    // Meanwhile a user reads the job's history without waiting.
    testkit::Connection member = database.connectWithRole("kravo_admin");
    // Turns waiting into an error: were the read held up by the open transaction, it would fail
    // after 2 seconds instead of hanging the test.
    testkit::exec(member.get(), "SET statement_timeout = '2s'");
    EXPECT_EQ(testkit::scalar(member.get(),
                              "SELECT count(*) > 0 FROM kravo_mat.integracao_job_execucao WHERE id_job = 1"),
              "t");
    testkit::exec(ownerSession(),
                  "SELECT dbms_job.manter_historico(); SELECT dbms_job.manter_historico(); COMMIT");
    EXPECT_EQ(
        asOwner("SELECT count(*) FROM dbms_job.execucao WHERE inicio < localtimestamp - interval '90 days'"),
        "0");
    EXPECT_EQ(asOwner("SELECT count(*) FROM dbms_job.execucao WHERE job = 1"), "96")
        << "the demo's recent runs";

    // The period is a setting of the database.
    execAsOwner("ALTER DATABASE " + database.name() + " SET kravo_fila.historico_dias = '0'");
    // A new session is opened because a setting made by ALTER DATABASE does not reach those
    // already open. With a period of 0 days every past run is too old, and the 96 left fit in one
    // batch.
    testkit::Connection queue = database.connect("kravo_mat");
    testkit::exec(queue.get(), "SELECT dbms_job.manter_historico()");
    EXPECT_EQ(asOwner("SELECT count(*) FROM dbms_job.execucao WHERE job = 1"), "0");
}

// One read rule for the log and the history: every member reads every API's log entries, their
// documents and its jobs' runs; nobody but the queue writes the runs.
TEST_F(JobQueue, EveryMemberReadsTheLogAndTheHistoryOfEveryApiAndNobodyButTheQueueWritesTheRuns) {
    // Jobs 1 and 2 belong to resources of the SIF API, of which the operator has no row.
    const std::string everyLog =
        asOwner("SELECT count(*) || ' ' || count(json_envio) FROM kravo_mat.integracao_log");
    // The three users differ in the APIs they administer or see, yet must all read the same
    // numbers.
    for (const char* user : {"kravo_admin", "kravo_restrito", "kravo_operador"}) {
        SCOPED_TRACE(user);
        testkit::Connection member = database.connectWithRole(user);
        EXPECT_EQ(testkit::scalar(member.get(), "SELECT count(*) FROM kravo_mat.integracao_job_execucao"),
                  "126");
        // A document withheld from a user as NULL would lower the second number even if the entry
        // itself were visible.
        EXPECT_EQ(
            testkit::scalar(member.get(),
                            "SELECT count(*) || ' ' || count(json_envio) FROM kravo_mat.integracao_log"),
            everyLog);
        // Refused to the administrator as well: members read the runs through
        // kravo_mat.integracao_job_execucao, not from the table, and they may neither change the
        // table nor call the queue's own routines.
        for (const char* sql :
             {"SELECT count(*) FROM dbms_job.execucao",
              "INSERT INTO dbms_job.execucao (job, inicio, fim, resultado) "
              "VALUES (1, localtimestamp, localtimestamp, 'S')",
              "DELETE FROM dbms_job.execucao",
              "SELECT dbms_job.registrar_execucao(1, localtimestamp, localtimestamp, 'S', NULL, false)",
              "SELECT dbms_job.manter_historico()"}) {
            SCOPED_TRACE(sql);
            EXPECT_THROW(testkit::exec(member.get(), sql), std::runtime_error);
        }
    }
    // The total is unchanged after all the refused statements, the DELETE among them.
    EXPECT_EQ(asOwner("SELECT count(*) FROM dbms_job.execucao"), "126");
}

// A job made anew under a dropped job's number starts without the dropped job's runs, in the
// history and in the resource list's "Último Erro".
TEST_F(JobQueue, ANewJobUnderADroppedJobsNumberHasNoneOfItsRuns) {
    // Without a recorded failure of the old job the last check would hold from the start and prove
    // nothing.
    ASSERT_NE(asOwner("SELECT count(*) FROM kravo_mat.integracao_job_ultima_falha WHERE id_job = 1"), "0");
    removeJob(1);
    createJob(1, DateTime::now() + 1, "(sysdate + 1)", "begin teste_fila.registrar('novo'); end;");
    testkit::Connection member = database.connectWithRole("kravo_admin");
    EXPECT_EQ(testkit::scalar(member.get(),
                              "SELECT count(*) FROM kravo_mat.integracao_job_execucao WHERE id_job = 1"),
              "0");
    EXPECT_EQ(testkit::scalar(member.get(),
                              "SELECT count(*) FROM kravo_mat.integracao_job_ultima_falha WHERE id_job = 1"),
              "0");
}

// A database's jobs of several owners run in one session of the scheduler, each with its owner's
// rights alone: another owner's job cannot take the session's role, act in the catalogue for the
// session's user or a job's creator, nor leave settings or temporary tables for the next owner's job,
// and neither can the session's own.
TEST_F(JobQueue, AnotherOwnersJobRunsInTheQueueSessionWithItsOwnersRightsAlone) {
    // Roles belong to the whole cluster and not to one database, so the name takes in the
    // database's to keep tests running side by side apart.
    const std::string other = "dono_fila_" + database.name();
    testkit::Connection postgres = testkit::connectTo("postgres");
    // Membership gives the new owner what kravo_mat may do, including SET ROLE to it in an
    // ordinary session, so a refusal of that command inside a job comes from the way the queue
    // runs it.
    testkit::exec(postgres.get(), "CREATE ROLE " + other + " LOGIN IN ROLE kravo_mat");
    // Removes the role at the end of the test, also when an ASSERT leaves it early. It uses PQexec
    // directly and ignores errors, so the destructor does not throw. Being declared after the
    // connection to "postgres", it is destroyed while that is still open.
    struct DropOwner {
        PGconn* database;
        PGconn* cluster;
        std::string name;
        ~DropOwner() {
            PQclear(PQexec(database, ("DELETE FROM dbms_job.job WHERE log_user = '" + name + "'").c_str()));
            // PostgreSQL does not drop a role that still owns objects or holds rights, so those go
            // first. Both steps are repeated because the scheduler may still be busy with the
            // role.
            testkit::eventually(std::chrono::seconds(10), [&] {
                PQclear(PQexec(database, ("DROP OWNED BY " + name).c_str()));
                PGresult* r = PQexec(cluster, ("DROP ROLE IF EXISTS " + name).c_str());
                const bool dropped = PQresultStatus(r) == PGRES_COMMAND_OK;
                PQclear(r);
                return dropped;
            });
        }
    } dropOwner{ownerSession(), postgres.get(), other};
    execAsOwner(
        "CREATE PROCEDURE teste_fila.quem(p_nota varchar) LANGUAGE sql AS $$"
        "  INSERT INTO teste_fila.visto (efetivo, sessao, superusuario, nota)"
        "  VALUES (current_user, session_user, current_setting('is_superuser'),"
        "          p_nota || ' ' || current_setting('search_path')) $$;"
        "CREATE PROCEDURE teste_fila.tomar(p_comando varchar) LANGUAGE plpgsql AS $$"
        "BEGIN EXECUTE p_comando; CALL teste_fila.quem(p_comando); END $$;"
        "CREATE PROCEDURE teste_fila.deixar_estado() LANGUAGE plpgsql AS $$ BEGIN"
        "  PERFORM set_config('search_path', 'teste_fila, pg_catalog', false);"
        "  PERFORM set_config('kravo_fila.criador', 'postgres', false);"
        "  CREATE TEMP TABLE deixada (x integer); END $$;"
        "CREATE PROCEDURE teste_fila.forjar_e_enviar() LANGUAGE plpgsql AS $$ BEGIN"
        "  PERFORM set_config('kravo_fila.criador', 'postgres', true);"
        "  CALL pkg_integ_sif.enviar_abates(7); END $$;"
        "GRANT EXECUTE ON ALL ROUTINES IN SCHEMA teste_fila TO PUBLIC");
    // The expected outcome is the start of "result|error". Jobs 140 to 142 try to change role or
    // user, 143 poses as another creator, 144 leaves settings and a temporary table behind, and
    // 145 runs after it to record what it finds.
    const struct {
        int job;
        const char* block;
        const char* outcome;
    } cases[] = {
        {140, "begin teste_fila.tomar('RESET ROLE'); end;", "F|cannot set parameter \"role\""},
        {141, "begin teste_fila.tomar('SET ROLE kravo_mat'); end;", "F|cannot set parameter \"role\""},
        {142, "begin teste_fila.tomar('SET SESSION AUTHORIZATION kravo_mat'); end;",
         "F|cannot set parameter \"session_authorization\""},
        {143, "begin teste_fila.forjar_e_enviar; end;", "F|ORA-01031"},
        {144, "begin teste_fila.deixar_estado; end;", "S|"},
        {145, "begin teste_fila.quem('outro'); end;", "S|"},
    };
    // The database is served already, by the owner of its jobs so far.
    testkit::Connection schedule = testkit::connectTo("postgres");
    const std::string scheduled =
        "SELECT string_agg(username, ',') FROM cron.job WHERE database = '" + database.name() + "'";
    ASSERT_TRUE(
        eventually(kFirstRun, [&] { return testkit::scalar(schedule.get(), scheduled) == "kravo_mat"; }));
    // Makes an SQL literal by doubling each quote. The search goes on two places further, past the
    // pair just made; from one place further it would find the added quote again and not end.
    auto literal = [](std::string text) {
        for (std::size_t at = text.find('\''); at != std::string::npos; at = text.find('\'', at + 2))
            text.insert(at, 1, '\'');
        return "'" + text + "'";
    };
    // Logged in as the other role itself, so that the jobs are submitted as its own. Due in an
    // hour, they stay put until the test makes them due together.
    testkit::Connection otherSession = database.connect(other);
    for (const auto& c : cases)
        testkit::exec(otherSession.get(), "CALL dbms_job.isubmit(" + std::to_string(c.job) + ", " +
                                              literal(c.block) +
                                              ", localtimestamp(0) + interval '1 hour', '(sysdate + 1)')");
    // The session's own job, with the highest number and so the last to run: it shows whether
    // anything of the other owner's jobs remains.
    createJob(146, DateTime::now() + 3600, "(sysdate + 1)", "begin teste_fila.quem('proprio'); end;");
    // The session's own first job leaves a temporary table of the name the other's job 144 makes.
    createJob(139, DateTime::now() + 3600, "(sysdate + 1)", "begin teste_fila.deixar_estado; end;");

    // One pg_cron job still serves the database, as the same owner, who runs the other's jobs
    // through the routine the scheduler makes for him.
    // The scheduler looks every second until 50 s into each minute.
    ASSERT_TRUE(eventually(std::chrono::seconds(70), [&] {
        // to_regprocedure gives NULL while the routine does not exist, and the coalesce turns that
        // into false, so the wait goes on instead of ending in an error.
        return asOwner(
                   "SELECT coalesce(has_function_privilege('kravo_mat', to_regprocedure("
                   "'dbms_job.executar_de_' || '" +
                   other + "'::regrole::oid || '(numeric, timestamptz)'), 'EXECUTE'), false)") == "t";
    })) << "the scheduler made no routine for the other owner";
    // string_agg would list a second name if the new owner had been given a schedule entry too.
    EXPECT_EQ(testkit::scalar(schedule.get(), scheduled), "kravo_mat");
    // The session's user runs the other's jobs through the queue's pass alone, never in a transaction
    // of his own that would go on acting for the job's owner, however the call is dressed.
    const std::string routine = asOwner("SELECT 'dbms_job.executar_de_' || '" + other + "'::regrole::oid");
    // Text for a comment inside the call: a line break, a line worded like the server's own report
    // of a call from executar_pendentes, and the end of the comment. The routine must not take
    // such text in the statement for a real call from the queue's pass.
    const std::string forgedFrame =
        "' || chr(10) || 'PL/pgSQL function dbms_job.executar_pendentes(timestamp with time zone) line 1 at "
        "EXECUTE' || chr(10) || '*/";
    for (const std::string& call :
         {"CALL " + routine + "(145, NULL)",
          "DO $d$ BEGIN EXECUTE 'CALL " + routine + "(145, NULL) /*" + forgedFrame + "'; END $d$"}) {
        // Sent with PQexec because a refusal is the expected result and its message is needed.
        PGresult* r = PQexec(queue().get(), call.c_str());
        EXPECT_THAT(std::string(PQresultErrorMessage(r)), ::testing::HasSubstr("ORA-01031")) << call;
        PQclear(r);
    }

    // Every job due at once, in order, in this session alone: the scheduler's session is stopped.
    execAsOwner("ALTER DATABASE " + database.name() + " OWNER TO kravo_admin");
    // Ending the session is repeated within the wait, as pg_cron may start another while the
    // schedule entry is still there. The wait is over when both the entry and the session are
    // gone, so that the pass below has the jobs to itself.
    ASSERT_TRUE(eventually(std::chrono::seconds(10), [&] {
        testkit::exec(schedule.get(),
                      "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" +
                          database.name() + "' AND backend_type = 'pg_cron'");
        return testkit::scalar(schedule.get(), "SELECT count(*) FROM cron.job WHERE database = '" +
                                                   database.name() + "'") == "0" &&
               testkit::scalar(schedule.get(), "SELECT count(*) FROM pg_stat_activity WHERE datname = '" +
                                                   database.name() + "' AND backend_type = 'pg_cron'") == "0";
    }));
    // Job 139 falls due a minute ago and each following number a second later, up to 146 at 53
    // seconds ago. All are overdue, and their due order is that of their numbers.
    execAsOwner(
        "UPDATE dbms_job.job SET next_date = localtimestamp(0) - interval '1 minute' + (job - 139) * "
        "interval '1 second' "
        "WHERE job BETWEEN 139 AND 146");
    // Counted before the pass, to be compared at the end with the entries job 143 could have added
    // by sending data for resource 7.
    const std::string logBefore =
        asOwner("SELECT count(*) FROM kravo_mat.integracao_log WHERE id_integracao_recurso = 7");
    testkit::exec(queue().get(), "CALL dbms_job.executar_pendentes()");
    execAsOwner("ALTER DATABASE " + database.name() + " OWNER TO postgres");

    EXPECT_EQ(asOwner("SELECT resultado FROM dbms_job.execucao WHERE job = 139"), "S");
    // Job 144 creates a temporary table of the same name as job 139 did in this session, so its
    // "S" shows that the first table was gone by then.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block);
        EXPECT_THAT(
            asOwner("SELECT resultado || '|' || coalesce(erro, '') FROM dbms_job.execucao WHERE job = " +
                    std::to_string(c.job)),
            ::testing::StartsWith(c.outcome));
    }
    // Just two rows: tomar would have written one for each command that succeeded. Job 145 acts as
    // its owner although the session belongs to kravo_mat, and both rows show the queue's usual
    // search_path, not the one jobs 139 and 144 set for the session.
    EXPECT_EQ(asOwner("SELECT string_agg(efetivo || ' ' || sessao || ' ' || superusuario || ' ' || nota, ',' "
                      "ORDER BY quando) FROM teste_fila.visto"),
              other +
                  " kravo_mat off outro oracompat, oracle, pg_catalog, pg_temp,"
                  "kravo_mat kravo_mat off proprio oracompat, oracle, pg_catalog, pg_temp");
    EXPECT_EQ(asOwner("SELECT count(*) FROM kravo_mat.integracao_log WHERE id_integracao_recurso = 7"),
              logBefore)
        << "the forged creator sent the slaughter data";
}
