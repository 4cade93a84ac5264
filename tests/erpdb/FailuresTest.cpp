// Every failure in one place, as the database keeps it: the failures of a period over the resources
// a user sees, counted from the day counts and the index alike whatever the log's writers did; each
// resource's pending count; the reactivation of a broken job, refused to anyone but an administrator
// of its resource's API; the search inside the documents.
#include <gmock/gmock.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/testkit/DatabaseTest.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

class Failures : public testkit::DatabaseTest {
  protected:
    // A new entry of the resource at that time (an SQL expression); returns its id.
    std::string entry(int resource, const std::string& when, const std::string& situation, int pending,
                      const std::string& document = "{}") {
        return asOwner(
            "INSERT INTO kravo_mat.integracao_log (id_integracao_recurso, data_criacao_log, chave_caracter, "
            "situacao, resolve_integracao, mensagem_retorno, json_envio) VALUES (" +
            std::to_string(resource) + ", " + when + ", 'K', '" + situation + "', " +
            std::to_string(pending) + ", 'erro de " + situation + "', '" + document +
            "') RETURNING id_integracao_log");
    }

    // Per resource the failures of the period and their pending ones, as "resource:failures/pending",
    // from the console's function and counted from the log itself.
    std::vector<std::string> counted(const std::string& from, const std::string& to, PGconn* session) {
        std::vector<std::string> found;
        for (const auto& row : testkit::rows(session,
                                             "SELECT id_integracao_recurso || ':' || falhas || '/' || "
                                             "pendentes FROM kravo_mat.falhas_do_periodo(" +
                                                 from + ", " + to + ") ORDER BY id_integracao_recurso"))
            found.push_back(row.at(0));
        return found;
    }
    std::vector<std::string> countedInTheLog(const std::string& from, const std::string& to) {
        std::vector<std::string> found;
        for (const auto& row : rowsAsOwner(
                 "SELECT id_integracao_recurso || ':' || count(*) || '/' || count(*) FILTER (WHERE "
                 "resolve_integracao = 1) FROM kravo_mat.integracao_log WHERE data_criacao_log BETWEEN " +
                 from + " AND " + to +
                 " AND (resolve_integracao = 1 OR upper(situacao) = 'ERRO') GROUP BY id_integracao_recurso "
                 "ORDER BY id_integracao_recurso"))
            found.push_back(row.at(0));
        return found;
    }
    std::string pendingTotals() {
        return asOwner(
            "SELECT string_agg(id_integracao_recurso || ':' || pendentes, ' ' ORDER BY "
            "id_integracao_recurso) "
            "FROM kravo_mat.integracao_recurso_pendencia WHERE pendentes <> 0");
    }
    std::string pendingInTheLog() {
        return asOwner(
            "SELECT string_agg(r || ':' || n, ' ' ORDER BY r) FROM (SELECT id_integracao_recurso r, count(*) "
            "n "
            "FROM kravo_mat.integracao_log WHERE resolve_integracao = 1 GROUP BY 1) c");
    }

    // The start of the server's refusal of a statement, or "done".
    static std::string outcome(PGconn* session, const std::string& statement) {
        try {
            testkit::exec(session, statement);
            return "done";
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            const std::size_t ora = message.find("ORA-");
            return ora == std::string::npos ? message : message.substr(ora, 9);
        }
    }
};

// The periods a console asks for: whole days, days cut at both ends, an hour, one instant, none.
const char* const kPeriods[][2] = {
    {"current_date - 40", "current_date + 1"},
    {"current_date - 9 + time '13:30'", "current_date - 2 + time '06:15'"},
    {"current_date - 3 + time '10:00'", "current_date - 3 + time '11:00'"},
    {"current_date - 3 + time '10:30'", "current_date - 3 + time '10:30'"},
    {"current_date - 2", "current_date - 5"},
};

TEST_F(Failures, APeriodsCountsAgreeWithTheLogWhateverItsWritersDid) {
    std::vector<std::string> ids;
    for (int day = 1; day <= 35; day += 2) {
        const std::string at = "current_date - " + std::to_string(day) + " + time '10:30'";
        ids.push_back(entry(1, at, "ERRO", 1));
        ids.push_back(entry(2, at + " + interval '13 hours'", "OFFLINE", 1));
        entry(3, at, "OK", 0);
        ids.push_back(entry(3, at + " - interval '10 hours'", "ERRO", 0));
    }
    // A resolution settles pending entries; an entry is deleted, one moved to another day, one to
    // another month, one to another resource, one marked pending again.
    execAsOwner(
        "UPDATE kravo_mat.integracao_log SET resolve_integracao = 0, id_resolve_integracao = 1 WHERE "
        "id_integracao_log IN (" +
        ids[0] + ", " + ids[3] + ", " + ids[4] + ")");
    execAsOwner("DELETE FROM kravo_mat.integracao_log WHERE id_integracao_log = " + ids[6]);
    execAsOwner(
        "UPDATE kravo_mat.integracao_log SET data_criacao_log = data_criacao_log - interval '1 day' "
        "WHERE id_integracao_log = " +
        ids[7]);
    execAsOwner(
        "UPDATE kravo_mat.integracao_log SET data_criacao_log = data_criacao_log - interval '1 month' "
        "WHERE id_integracao_log = " +
        ids[9]);
    execAsOwner("UPDATE kravo_mat.integracao_log SET id_integracao_recurso = 4 WHERE id_integracao_log = " +
                ids[10]);
    execAsOwner("UPDATE kravo_mat.integracao_log SET resolve_integracao = 1 WHERE id_integracao_log = " +
                ids[11]);

    for (const auto& [from, to] : kPeriods)
        EXPECT_EQ(counted(from, to, ownerSession()), countedInTheLog(from, to)) << from << " to " << to;
    EXPECT_EQ(pendingTotals(), pendingInTheLog());

    // Counted again from the log, the counts are those the writers kept.
    const std::string kept = asOwner(
        "SELECT string_agg(d::text, ' ' ORDER BY d::text) FROM "
        "kravo_mat.integracao_falha_dia d WHERE falhas <> 0 OR pendentes <> 0");
    execAsOwner("CALL kravo_mat.recontar_falhas()");
    EXPECT_EQ(
        asOwner("SELECT string_agg(d::text, ' ' ORDER BY d::text) FROM kravo_mat.integracao_falha_dia d"),
        kept);
    EXPECT_EQ(pendingTotals(), pendingInTheLog());
}

TEST_F(Failures, AMonthLeavingTakesItsCountsAlong) {
    execAsOwner(
        "SELECT kravo_mat.criar_meses_log((date_trunc('month', current_date) - interval '3 months')::date, "
        "current_date)");
    entry(1, "date_trunc('month', current_date) - interval '2 months' + interval '3 days'", "ERRO", 1);
    entry(1, "date_trunc('month', current_date) - interval '1 month' + interval '3 days'", "ERRO", 1);
    execAsOwner(
        "CALL kravo_mat.retirar_mes_log((date_trunc('month', current_date) - interval '2 months')::date)");
    EXPECT_EQ(pendingTotals(), pendingInTheLog());
    EXPECT_EQ(counted("current_date - 120", "current_date", ownerSession()),
              countedInTheLog("current_date - 120", "current_date"));
}

// kravo_operador uses APIs 1 and 2, kravo_restrito API 3 only.
TEST_F(Failures, AUserSeesTheFailuresOfTheResourcesOfHisApisOnly) {
    entry(5, "localtimestamp - interval '2 hours'", "ERRO", 1);
    const auto apis = [&](const std::string& user) {
        testkit::Connection session = database.connectWithRole(user);
        return testkit::scalar(session.get(),
                               "SELECT string_agg(DISTINCT nome_api, ' ') FROM kravo_mat.falhas_do_periodo("
                               "localtimestamp - interval '30 days', localtimestamp)") +
               " | " +
               testkit::scalar(session.get(),
                               "SELECT string_agg(DISTINCT id_integracao_recurso::text, ' ') FROM "
                               "kravo_mat.falhas_do_periodo_entradas(localtimestamp - interval '30 days', "
                               "localtimestamp, 3)");
    };
    EXPECT_EQ(apis("kravo_operador"), "QUILLORY-API QUILLORYAPI | 1 2 3 4");
    EXPECT_EQ(apis("kravo_restrito"), "SIF-PGA | 5");
    EXPECT_EQ(apis("kravo_admin"), "QUILLORY-API QUILLORYAPI SIF-PGA | 1 2 3 4 5");
}

TEST_F(Failures, TheNewestFailuresOfEachResourceComeFirstAtMostAsManyAsAsked) {
    entry(5, "localtimestamp - interval '3 hours'", "ERRO", 1);
    const std::string newest = entry(5, "localtimestamp - interval '1 hour'", "OFFLINE", 1);
    entry(5, "localtimestamp - interval '30 minutes'", "OK", 0);
    testkit::Connection session = database.connectWithRole("kravo_restrito");
    EXPECT_EQ(testkit::scalar(session.get(),
                              "SELECT string_agg(id_integracao_log::text, ' ') FROM "
                              "kravo_mat.falhas_do_periodo_entradas(localtimestamp - interval '1 day', "
                              "localtimestamp, 1)"),
              newest);
    EXPECT_EQ(testkit::scalar(
                  session.get(),
                  "SELECT falhas || ' ' || pendentes || ' ' || id_ultima_falha || ' ' || ultimo_erro "
                  "FROM kravo_mat.falhas_do_periodo(localtimestamp - interval '1 day', localtimestamp)"),
              "2 2 " + newest + " erro de OFFLINE");
}

// Job 2, of resource 6 (API 3), is broken: kravo_admin administers API 3, kravo_restrito only sees
// it, kravo_operador has no row for it.
TEST_F(Failures, OnlyAnAdministratorOfTheJobsApiReactivatesItsBrokenJob) {
    const std::string reactivate =
        "CALL pkg_integracao_recurso.reativar_job(2, localtimestamp(0) + interval '2 hours')";
    for (const char* user : {"kravo_restrito", "kravo_operador"}) {
        testkit::Connection session = database.connectWithRole(user);
        EXPECT_EQ(outcome(session.get(), reactivate), "ORA-01031") << user;
        EXPECT_THAT(outcome(session.get(), "CALL dbms_job.broken(2, false)"), HasSubstr("permission denied"))
            << user;
    }
    EXPECT_EQ(asOwner("SELECT broken || failures FROM dbms_job.job WHERE job = 2"), "Y16");

    testkit::Connection admin = database.connectWithRole("kravo_admin");
    EXPECT_EQ(outcome(admin.get(), reactivate), "done");
    EXPECT_EQ(
        asOwner("SELECT broken || failures || ' ' || (next_date BETWEEN localtimestamp + interval '119 "
                "minutes' AND localtimestamp + interval '121 minutes') FROM dbms_job.job WHERE job = 2"),
        "N0 true");
    // Once running, there is nothing to reactivate; a job that does not exist says so.
    EXPECT_EQ(outcome(admin.get(), reactivate), "ORA-20001");
    EXPECT_EQ(outcome(admin.get(), "CALL pkg_integracao_recurso.reativar_job(99, localtimestamp)"),
              "ORA-23421");
    execAsOwner("UPDATE dbms_job.job SET broken = 'Y' WHERE job = 2");
    EXPECT_EQ(outcome(admin.get(), "CALL pkg_integracao_recurso.reativar_job(2, NULL)"), "ORA-20001");
}

TEST_F(Failures, TheDocumentSearchTakesTheTextAsWrittenInAnyCase) {
    const std::string percent = entry(5, "localtimestamp", "OK", 0, "{\"taxa\": \"100% Lote_A\"}");
    entry(5, "localtimestamp", "OK", 0, "{\"taxa\": \"1000 LoteXA\"}");
    const auto found = [&](const std::string& text) {
        return asOwner(
            "SELECT string_agg(id_integracao_log::text, ' ') FROM kravo_mat.integracao_log WHERE "
            "json_envio ILIKE kravo_mat.padrao_contem('" +
            text + "')");
    };
    EXPECT_EQ(found("100%"), percent);
    EXPECT_EQ(found("lote_a"), percent);
    // The trigram index serves it, in each month.
    std::string plan;
    for (const auto& row : testkit::rows(ownerSession(),
                                         "SET enable_seqscan = off; EXPLAIN SELECT 1 FROM "
                                         "kravo_mat.integracao_log WHERE json_envio ILIKE "
                                         "kravo_mat.padrao_contem('Lote_A')"))
        plan += row.at(0) + "\n";
    EXPECT_THAT(plan, HasSubstr("Bitmap Index Scan on integracao_log_202"));
}

}  // namespace
