/*
 * Checks what the reference database does for a session: it keeps a session's rows to itself,
 * grants rights through a role switch, turns error texts into messages for users and reports the
 * user's restrictions. Statements reach the server by the module's own Query or by plain
 * connections, and Query shares the session of host, so a row written through one is visible
 * through the other. Isolation is shown by opening further connections as other demo users, or by
 * asking as the owner, and comparing what each session sees.
 */
#include <string>

#include "platform/values/Errors.h"
#include "tests/testkit/AttachedDatabaseTest.h"

using platform::db::Query;

namespace {

class Services : public testkit::AttachedDatabaseTest {
  protected:
    Services() : AttachedDatabaseTest(testkit::kApiAdministrator) {}

    // The text travels as a bound parameter, so quotes and line breaks in a raw server error need
    // no escaping.
    std::string errorMessage(const std::string& text) {
        Query q;
        q.sql().add("select kravo.pkg_erro.mensagem_erro(:1) mensagem from dual");
        q.paramByName("1").setString(text);
        q.open();
        return q.fieldByName("mensagem").asString();
    }
};

}  // namespace

// Both sessions write the same name with different values, 3 and 2, so the value read back tells
// whose row it is.
TEST_F(Services, SessionRowsAreSeenAndDeletedOnlyByTheSessionThatWroteThem) {
    testkit::Connection other = database.connectWithRole("kravo_operador");
    testkit::exec(
        host.get(),
        "INSERT INTO kravo.kravo_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', '3', 1)");
    testkit::exec(
        other.get(),
        "INSERT INTO kravo.kravo_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', '2', 1)");

    EXPECT_EQ(testkit::scalar(other.get(), "SELECT string_agg(c_value, ',') FROM kravo.kravo_session"), "2");
    // The condition matches the other session's row as well, so the query below finds that row
    // again only if the delete stopped at the session's own.
    testkit::exec(other.get(), "DELETE FROM kravo.kravo_session WHERE name LIKE '*BDE*%'");

    Query q;
    q.sql().add("select * from kravo.kravo_session where name like '*BDE*%' order by n_value");
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName("c_value").asString(), "3");
}

TEST_F(Services, AnotherSessionsRowsCannotBeReadOrDeletedThroughTheTableOrTheView) {
    testkit::exec(
        host.get(),
        "INSERT INTO kravo.kravo_session (name, c_value, n_value) VALUES ('*BDE*PASSWORD', 'segredo', 1)");
    // Gives the second view a row of this session, so that finding nothing from another session
    // means something; the last check in the loop confirms that the row is there.
    testkit::exec(host.get(), "CALL pkg_inconsistencia_contabil.grava_inconsistencia()");
    const std::string pid = testkit::scalar(host.get(), "SELECT pg_backend_pid()");
    const std::string start = testkit::scalar(
        host.get(),
        "SELECT extract(epoch FROM backend_start) FROM pg_stat_activity WHERE pid = pg_backend_pid()");

    struct SessionRows {
        const char* view;
        const char* column;
    };
    for (const SessionRows& rows :
         {SessionRows{"kravo.kravo_session", "c_value"},
          SessionRows{"kravo_fis.inconsistencia_contabilizacao", "descricao_erro"}}) {
        SCOPED_TRACE(rows.view);
        // A fresh connection for each view: the temporary table and function created below would
        // already exist in a session used twice.
        testkit::Connection other = database.connectWithRole("kravo_operador");
        for (const char* sql :
             {"SELECT c_value FROM kravo.kravo_session_linha", "DELETE FROM kravo.kravo_session_linha",
              "SELECT descricao_erro FROM kravo_fis.inconsistencia_contabil_linha"}) {
            SCOPED_TRACE(sql);
            EXPECT_THROW(testkit::exec(other.get(), sql), std::runtime_error);
        }
        // A condition of the user's own, cheap enough to run before the view's, sees only the
        // session's own rows, whatever plan the user forces.
        testkit::exec(other.get(), "SET enable_indexscan = off; SET enable_bitmapscan = off");
        testkit::exec(other.get(), "CREATE TEMP TABLE visto (valor text)");
        // The low cost invites the planner to run this condition first, and returning true lets it
        // filter nothing. Any row it is handed leaves its value in visto, even one that the view's
        // own condition drops afterwards.
        testkit::exec(
            other.get(),
            "CREATE FUNCTION pg_temp.espiar(v text) RETURNS boolean LANGUAGE plpgsql COST 0.0001 AS "
            "$$ BEGIN INSERT INTO visto VALUES (v); RETURN true; END $$");
        const std::string spied =
            std::string(" FROM ") + rows.view + " WHERE pg_temp.espiar(" + rows.column + ")";
        EXPECT_EQ(testkit::scalar(other.get(), "SELECT count(*)" + spied), "0");
        EXPECT_EQ(testkit::scalar(other.get(), "SELECT count(*) FROM visto"), "0");
        // The same condition in a delete: the host's rows must outlast it, as the count at the
        // loop's end shows.
        testkit::exec(other.get(), "DELETE" + spied);
        // A session key made of what another session can learn of the victim's (its process id
        // and start) finds nothing.
        for (const std::string& key : {pid, pid + "@" + start}) {
            // The false makes the setting last for the session, not just for this statement's
            // transaction, so it still holds for the count that follows.
            testkit::exec(other.get(), "SELECT set_config('kravo.sessao', '" + key + "', false)");
            EXPECT_EQ(testkit::scalar(other.get(), std::string("SELECT count(*) FROM ") + rows.view), "0");
        }
        EXPECT_EQ(testkit::scalar(host.get(), std::string("SELECT count(*) > 0 FROM ") + rows.view), "t");
    }
    EXPECT_EQ(testkit::scalar(host.get(), "SELECT c_value FROM kravo.kravo_session"), "segredo");
}

TEST_F(Services, DemoUsersHaveTheModulesRightsOnlyAfterTheRoleSwitch) {
    for (const char* user : {"kravo_admin", "kravo_operador", "kravo_restrito"}) {
        SCOPED_TRACE(user);
        testkit::Connection plain = database.connect(user);
        EXPECT_THROW(testkit::exec(plain.get(), "SELECT count(*) FROM kravo_mat.integracao_recurso"),
                     std::runtime_error);
        EXPECT_THROW(testkit::exec(plain.get(), "SELECT oracompat.set_role('kravo_user', 'WRONGPASSWORD')"),
                     std::runtime_error);
        testkit::Connection switched = database.connectWithRole(user);
        EXPECT_EQ(testkit::scalar(switched.get(), "SELECT count(*) > 0 FROM kravo_mat.integracao_recurso"),
                  "t");
        // The switch changes current_user, which decides the rights, while session_user still
        // names the person logged on.
        EXPECT_EQ(testkit::scalar(switched.get(), "SELECT current_user || ' ' || session_user"),
                  std::string("kravo_user ") + user);
    }
}

TEST_F(Services, UniqueKeyViolationBecomesAMessageForUsers) {
    Query duplicate;
    // The null id leaves the key to the database, so the name is what collides, as the constraint
    // in the expected message shows.
    duplicate.sql().add(
        "insert into kravo_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso,");
    duplicate.sql().add(
        "  stored_procedure, forma_consumo, metodo) values (null, 1, 'Recebimento', '/outro', 'R', 'D')");
    std::string raw;
    try {
        duplicate.execSql();
    } catch (const platform::db::DatabaseError& e) {
        raw = e.what();
    }
    ASSERT_FALSE(raw.empty()) << "the duplicate resource was accepted";
    EXPECT_EQ(errorMessage(raw),
              "Registro duplicado: já existe um registro com a mesma chave (integracao_recurso_nome_uk).");
}

// The first text keeps only the constraint's name, the second loses its ORA-20101 prefix and the
// ORA-06512 line after it, and the third matches nothing and returns as it came.
TEST_F(Services, ErrorTextsWithoutAPatternComeBackUnchanged) {
    struct Case {
        std::string raw, message;
    };
    for (const Case& c :
         {Case{"ORA-00001: unique constraint (KRAVO_MAT.PK_API) violated",
               "Registro duplicado: já existe um registro com a mesma chave (KRAVO_MAT.PK_API)."},
          Case{"ORA-20101: Registro de log 5 não encontrado\nORA-06512: at line 1",
               "Registro de log 5 não encontrado"},
          Case{"Algo inesperado aconteceu", "Algo inesperado aconteceu"}}) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(errorMessage(c.raw), c.message);
    }
}

TEST_F(Services, RefusedPostingRecordsItsInconsistenciesForThisSessionOnly) {
    Query posting;
    posting.sql().add("BEGIN KRAVO_FIS.PKG_INCONSISTENCIA_CONTABIL.CONTABILIZAR(1); END;");
    try {
        posting.execSql();
        FAIL() << "the inconsistent posting was accepted";
    } catch (const platform::db::DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("CTB_ONLINE"), std::string::npos) << e.what();
    }
    Query recording;
    // Runs after the refusal, in the same session, and leaves the rows that host reads next; the
    // owner's session, asking the same view, counts none.
    recording.sql().add("BEGIN  KRAVO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
    recording.execSql();
    EXPECT_EQ(testkit::scalar(host.get(), "SELECT documento FROM kravo_fis.inconsistencia_contabilizacao"),
              "004567");
    EXPECT_EQ(asOwner("SELECT count(*) FROM kravo_fis.inconsistencia_contabilizacao"), "0");
}

TEST_F(Services, RestrictionsAreThoseOfTheUserLoggedOn) {
    // A user without restrictions gets null, not 0, which scalar gives back as "<null>".
    EXPECT_EQ(testkit::scalar(host.get(), "SELECT pkg_kravo.get_no_insert()"), "<null>");
    testkit::Connection restricted = database.connectWithRole("kravo_restrito");
    // Concatenating a null gives null in SQL, so "111" also proves that none of the three flags is
    // missing.
    EXPECT_EQ(testkit::scalar(restricted.get(),
                              "SELECT pkg_kravo.get_no_insert()::text || pkg_kravo.get_no_update()::text || "
                              "pkg_kravo.get_no_delete()::text"),
              "111");
}
