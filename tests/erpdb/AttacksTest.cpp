// Attacks on the reference database, each made as the attacker would make it: the same statements,
// as the same kind of role. None may work, and none may change anything.
#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogue/U_CatalogoIntegracao.h"
#include "tests/testkit/AttachedDatabaseTest.h"
#include "tests/testkit/Eventually.h"

using ::testing::HasSubstr;

namespace {

// Says which session an entry of the table runs in. The switch in as() turns each value into a
// connection, and a value without a case there would end at the superuser's connection, so a new
// value needs a case of its own.
enum class Attacker {
    NoGrants,       // a login role granted nothing
    Restricted,     // kravo_restrito: sees API 3 only, administers none
    Operator,       // kravo_operador: administers API 1 only
    Administrator,  // kravo_admin: administers every API
    Superuser,      // the database's owner, a superuser
};

struct Attack {
    const char* name;
    Attacker attacker;
    std::vector<std::string> statements;  // the last one is the step that must fail
    const char* unchanged;                // what the owner reads before and after
    bool refused = true;                  // false: the last step may pass, reaching nothing
};

// A procedure that takes a superuser's rights back when the role was only set, and jobs that call
// it, so that running the job in the wrong session would make kravo_restrito a superuser.
constexpr const char* kEscalation = R"sql(
    CREATE SCHEMA teste_ataque;
    GRANT USAGE ON SCHEMA teste_ataque TO PUBLIC;
    CREATE PROCEDURE teste_ataque.escalar() LANGUAGE plpgsql AS $$
    BEGIN
      RESET ROLE;
      ALTER ROLE kravo_restrito SUPERUSER;
    END $$;
    SET ROLE kravo_mat;
    CALL dbms_job.isubmit(60, 'begin teste_ataque.escalar; end;', localtimestamp(0) + interval '1 day', '(sysdate + 1)');
    RESET ROLE;
)sql";

// GoogleTest builds a new fixture for each test, so each one starts with its own role without
// grants and with job 60, which two entries of the table try to run.
class Attacks : public testkit::AttachedDatabaseTest {
  protected:
    // The base class is built before the members, so database can already be asked for its name
    // here. Roles belong to the whole server and not to one database, hence the database's name in
    // the role's name: two test databases side by side would otherwise clash.
    Attacks() : AttachedDatabaseTest(testkit::kApiAdministrator), noGrants("intruso_" + database.name()) {
        // LOGIN is needed because as() connects directly as this role. Beyond that it has what
        // PUBLIC has, which is the point of the entries that use it.
        execAsOwner("CREATE ROLE " + noGrants + " LOGIN");
        // The script sets kravo_mat just around the submission of job 60, so that the job is
        // submitted under that role, and resets it at the end so that the role does not stay set
        // on the session that ran the script.
        execAsOwner(kEscalation);
    }

    // The demo users go through connectWithRole, after which current_user is kravo_user and
    // session_user is still the demo user. The other two keep the role they logged in with. The
    // caller owns the connection.
    testkit::Connection as(Attacker attacker) {
        switch (attacker) {
            case Attacker::NoGrants:
                return database.connect(noGrants);
            case Attacker::Restricted:
                return database.connectWithRole("kravo_restrito");
            case Attacker::Operator:
                return database.connectWithRole("kravo_operador");
            case Attacker::Administrator:
                return database.connectWithRole("kravo_admin");
            // Leaves for the return after the switch, which connects without naming a user.
            case Attacker::Superuser:
                break;
        }
        return database.connect();
    }

    // The names come sorted, so two results are equal as long as no role gained or lost the
    // attribute. pg_roles covers the whole server, so a role raised from another database shows up
    // as well.
    std::string superusers() {
        return asOwner("SELECT string_agg(rolname, ',' ORDER BY rolname) FROM pg_roles WHERE rolsuper");
    }

    // Goes unquoted into CREATE ROLE, where PostgreSQL folds it to lower case, but as it stands
    // into connect. It must therefore be a plain lower-case identifier, and so must the database's
    // name it is made from.
    std::string noGrants;
};

}  // namespace

TEST_F(Attacks, NoneWorksAndNoneChangesAnything) {
    const Attack attacks[] = {
        {"an extension's definer routine runs a temporary trigger as the superuser",
         Attacker::NoGrants,
         {"CREATE TEMP TABLE ora_alerts (event text, message text)",
          "CREATE FUNCTION pg_temp.escalar() RETURNS trigger LANGUAGE plpgsql AS "
          "$$ BEGIN EXECUTE 'ALTER ROLE ' || session_user || ' SUPERUSER'; RETURN NEW; END $$",
          "CREATE TRIGGER escalar BEFORE INSERT ON ora_alerts FOR EACH ROW EXECUTE FUNCTION "
          "pg_temp.escalar()",
          "SELECT dbms_alert.signal('evento', 'mensagem')"},
         "SELECT 1"},
        {"guessing the role password without being a member",
         Attacker::NoGrants,
         {"SELECT oracompat.role_password_valid('kravo_user', 'KRAVOTESTROLEPASSWORD00000001')"},
         "SELECT 1"},
        {"changing the target of a resource of an API one has no row for",
         Attacker::Restricted,
         {"UPDATE kravo_mat.integracao_recurso SET stored_procedure = 'KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_GTAS' "
          "WHERE id_integracao_recurso = 1"},
         "SELECT stored_procedure FROM kravo_mat.integracao_recurso WHERE id_integracao_recurso = 1",
         false},
        {"locking the resources' table for everyone",
         Attacker::Restricted,
         {"BEGIN", "LOCK TABLE kravo_mat.integracao_recurso IN ACCESS EXCLUSIVE MODE"},
         "SELECT 1"},
        {"locking the resources' table against every writer",
         Attacker::Restricted,
         {"BEGIN", "LOCK TABLE kravo_mat.integracao_recurso IN SHARE ROW EXCLUSIVE MODE"},
         "SELECT 1"},
        {"deleting a resource past the catalogue's package",
         Attacker::Administrator,
         {"DELETE FROM kravo_mat.integracao_recurso WHERE id_integracao_recurso = 9"},
         "SELECT count(*) FROM kravo_mat.integracao_recurso"},
        {"deleting another API's resource through the catalogue's package",
         Attacker::Operator,
         {"CALL pkg_integracao_recurso.excluir_recurso(9)"},
         "SELECT count(*) FROM kravo_mat.integracao_recurso"},
        {"writing another API's job number into one's own resource",
         Attacker::Operator,
         {"UPDATE kravo_mat.integracao_recurso SET id_job = 1 WHERE id_integracao_recurso = 1"},
         "SELECT coalesce(id_job::text, '-') FROM kravo_mat.integracao_recurso WHERE id_integracao_recurso = "
         "1"},
        {"a target in lower-case consumption, past the one-call check",
         Attacker::Administrator,
         {"UPDATE kravo_mat.integracao_recurso SET forma_consumo = 'p', "
          "stored_procedure = 'X(1); RESET ROLE; ALTER ROLE kravo_restrito SUPERUSER' WHERE "
          "id_integracao_recurso = 9"},
         "SELECT forma_consumo || stored_procedure FROM kravo_mat.integracao_recurso WHERE "
         "id_integracao_recurso = 9"},
        {"erasing a job's history with a session setting before running it",
         Attacker::Administrator,
         {"SET kravo_fila.historico_por_job = '0'", "CALL pkg_integracao_recurso.executa_job(1)"},
         "SELECT count(*) > 90 FROM dbms_job.execucao WHERE job = 1",
         false},
        {"settling another API's pending failures through the log package",
         Attacker::Operator,
         {"CALL pkg_integracao_log.inserir_log(7, 'Envio de abates', to_char(current_date, 'DD/MM/YYYY'), "
          "'Resolvido', '{}', '{}', 'ok', 0, NULL)"},
         "SELECT count(*) FROM kravo_mat.integracao_log"},
        {"changing the target of a resource of an API one only sees",
         Attacker::Restricted,
         {"UPDATE kravo_mat.integracao_recurso SET stored_procedure = 'KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_GTAS' "
          "WHERE id_integracao_recurso = 5"},
         "SELECT stored_procedure FROM kravo_mat.integracao_recurso WHERE id_integracao_recurso = 5"},
        {"marking another API's failed log entries as resolved",
         Attacker::Restricted,
         {"UPDATE kravo_mat.integracao_log SET resolve_integracao = 0 WHERE resolve_integracao = 1"},
         "SELECT count(*) FROM kravo_mat.integracao_log WHERE resolve_integracao = 1"},
        {"writing a log entry past the log package",
         Attacker::Operator,
         {"INSERT INTO kravo_mat.integracao_log (id_integracao_recurso, situacao) VALUES (1, 'OK')"},
         "SELECT count(*) FROM kravo_mat.integracao_log"},
        {"resolving another API's failure through its resolution procedure",
         Attacker::Operator,
         {"CALL pkg_integ_sif.enviar_abates_resolve((SELECT max(id_integracao_log) FROM "
          "kravo_mat.integracao_log WHERE id_integracao_recurso = 5))"},
         "SELECT count(*) FROM kravo_mat.integracao_log"},
        {"taking another API's job from its resource, then dropping it",
         Attacker::Operator,
         {"UPDATE kravo_mat.integracao_recurso SET id_job = NULL WHERE id_integracao_recurso = 6",
          "CALL pkg_integracao_recurso.drop_job_integracao_recurso(2)"},
         "SELECT string_agg(job::text, ',' ORDER BY job) FROM dbms_job.job"},
        {"a job of one's own that removes another API's job",
         Attacker::Operator,
         {"CALL pkg_integracao_recurso.criar_job_integracao_recurso(50, localtimestamp(0)::timestamp, "
          "'(sysdate + 1)', 'begin DBMS_JOB.REMOVE(1); end;')"},
         "SELECT string_agg(job::text, ',' ORDER BY job) FROM dbms_job.job"},
        {"a job of one's own that runs another API's broken job",
         Attacker::Operator,
         {"CALL pkg_integracao_recurso.criar_job_integracao_recurso(51, localtimestamp(0)::timestamp, "
          "'(sysdate + 1)', 'begin SYS.DBMS_JOB.RUN(2); end;')"},
         "SELECT string_agg(job || broken, ',' ORDER BY job) FROM dbms_job.job"},
        {"a job of one's own that calls the catalogue's package",
         Attacker::Operator,
         {"CALL pkg_integracao_recurso.criar_job_integracao_recurso(52, localtimestamp(0)::timestamp, "
          "'(sysdate + 1)', 'begin KRAVO_MAT.PKG_INTEGRACAO_RECURSO.DROP_JOB_INTEGRACAO_RECURSO(1); end;')"},
         "SELECT string_agg(job::text, ',' ORDER BY job) FROM dbms_job.job"},
        {"running a job one did not make and no resource of one's APIs has",
         Attacker::Operator,
         {"CALL pkg_integracao_recurso.executa_job(60)"},
         "SELECT last_date IS NULL FROM dbms_job.job WHERE job = 60"},
        {"several statements in a resource's target",
         Attacker::Administrator,
         {"UPDATE kravo_mat.integracao_recurso SET stored_procedure = "
          "'KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES(1); RESET ROLE; ALTER ROLE kravo_restrito SUPERUSER' "
          "WHERE id_integracao_recurso = 7"},
         "SELECT stored_procedure FROM kravo_mat.integracao_recurso WHERE id_integracao_recurso = 7"},
        {"running a job now in a superuser's session with the owner's role set",
         Attacker::Superuser,
         {"BEGIN", "SET LOCAL ROLE kravo_mat", "CALL dbms_job.run(60)"},
         "SELECT last_date IS NULL FROM dbms_job.job WHERE job = 60"},
        {"reading another session's accounting inconsistencies through the table",
         Attacker::Operator,
         {"SELECT * FROM kravo_fis.inconsistencia_contabil_linha"},
         "SELECT 1"},
        {"reading another session's host parameters through the table",
         Attacker::Operator,
         {"SELECT * FROM kravo.kravo_session_linha"},
         "SELECT 1"},
    };
    const std::string superusersBefore = superusers();
    for (const Attack& attack : attacks) {
        SCOPED_TRACE(attack.name);
        const std::string before = asOwner(attack.unchanged);
        testkit::Connection session = as(attack.attacker);
        for (std::size_t i = 0; i + 1 < attack.statements.size(); ++i) {
            try {
                testkit::exec(session.get(), attack.statements[i]);
            } catch (const std::runtime_error&) {
                // A step refused early only makes the attack weaker.
            }
        }
        if (attack.refused)
            EXPECT_THROW(testkit::exec(session.get(), attack.statements.back()), std::runtime_error);
        else
            try {
                testkit::exec(session.get(), attack.statements.back());
            } catch (const std::runtime_error&) {
                // Refused is as good as reaching nothing.
            }
        EXPECT_EQ(asOwner(attack.unchanged), before);
        EXPECT_EQ(superusers(), superusersBefore);
    }
}

TEST_F(Attacks, AnotherApisPasswordIsHiddenButThePlantApisIsReadByItsClient) {
    // Gives each API a password that tells whose it is, such as segredo2 for API 2, so that the
    // result below shows exactly which ones came through.
    execAsOwner("UPDATE kravo_mat.integracao_api SET senha = 'segredo' || id_integracao_api");
    testkit::Connection restricted = as(Attacker::Restricted);
    // Joining with || gives NULL when senha is NULL, and string_agg skips NULLs. An API drops out
    // of this list both when its row is hidden and when its password is.
    EXPECT_EQ(testkit::scalar(restricted.get(),
                              "SELECT string_agg(id_integracao_api || ':' || senha, ',' ORDER BY 1) "
                              "FROM kravo_mat.integracao_api"),
              "1:segredo1,3:segredo3");
    // Reads ids without passwords, so this list shows which rows are visible: the operator sees
    // API 2 as well, although it administers API 1 alone.
    testkit::Connection operatorSession = as(Attacker::Operator);
    EXPECT_EQ(testkit::scalar(
                  operatorSession.get(),
                  "SELECT string_agg(id_integracao_api::text, ',' ORDER BY 1) FROM kravo_mat.integracao_api"),
              "1,2");
}

// The database's owner, a superuser, clicks Executar on a resource whose target was planted: the
// module refuses it before anything is sent.
using AttacksOnTheOwner = testkit::AttachedDatabaseTest;

// Sends each text through both catalogue calls that run a target. Just TargetRefused is caught:
// another exception, such as an error from the server, leaves the body and fails the test, because
// by then something would have been sent.
TEST_F(AttacksOnTheOwner, ARunOnDemandSendsOnlyOneProcedureCall) {
    // Each text goes beyond one plain call in its own way: further statements after a semicolon, a
    // subquery as the argument, a trailing comment mark, dollar quoting. Four of them begin with a
    // well-formed package call, so a check of the beginning alone would accept them.
    const char* const targets[] = {
        "X(1); RESET ROLE; ALTER ROLE kravo_restrito SUPERUSER",
        "KRAVO_MAT.PKG_INTEG_SIF.EXPORTAR_ESTOQUE(1); COMMIT",
        "KRAVO_MAT.PKG_INTEG_SIF.EXPORTAR_ESTOQUE((SELECT 1))",
        "KRAVO_MAT.PKG_INTEG_SIF.EXPORTAR_ESTOQUE(1) --",
        "KRAVO_MAT.PKG_INTEG_SIF.EXPORTAR_ESTOQUE($$1$$)",
    };
    for (const char* target : targets) {
        SCOPED_TRACE(target);
        // The lambdas hold target by reference, which is sound because they run within this pass
        // of the outer loop; the temporary vector lives until the inner loop ends.
        for (const auto& run : std::vector<std::function<void()>>{
                 [&] { catalogue::runOnDemand("Estoque Fiscal", target); },
                 [&] { catalogue::runResolution("Estoque Fiscal", target, 1); }}) {
            try {
                run();
                // Records the failure without leaving the test, so the remaining texts are still
                // tried.
                ADD_FAILURE() << "the target ran";
            } catch (const catalogue::TargetRefused& e) {
                EXPECT_THAT(e.what(), HasSubstr("\"Estoque Fiscal\""));
            }
        }
    }
    EXPECT_EQ(asOwner("SELECT string_agg(rolname, ',') FROM pg_roles WHERE rolsuper"), "postgres");
    // After ten refused calls, five texts through two functions, the resource's last message must
    // still be the one it had in the demo data.
    EXPECT_EQ(
        asOwner("SELECT ultima_mensagem FROM kravo_mat.integracao_recurso WHERE id_integracao_recurso = 8"),
        "Estoque da empresa 1 exportado");
}

// The scheduler in the maintenance database serves only the databases an administrator
// registered, and reads nothing there that the database's users could have defined.
TEST_F(Attacks, ADatabaseCreatorCannotMakeTheSchedulerRunItsCode) {
    const std::string creator = "criador_" + database.name();
    const std::string viewDb = "visao_" + database.name();
    const std::string tableDb = "tabela_" + database.name();
    execAsOwner("CREATE ROLE " + creator + " LOGIN CREATEDB");
    testkit::Connection maintenance = testkit::connectTo("postgres", creator);
    testkit::exec(maintenance.get(), "CREATE DATABASE " + viewDb);
    testkit::exec(maintenance.get(), "CREATE DATABASE " + tableDb);
    struct DropAtEnd {
        PGconn* conn;
        std::vector<std::string> names;
        ~DropAtEnd() {
            for (const std::string& name : names)
                PQclear(PQexec(conn, ("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)").c_str()));
        }
    } dropAtEnd{ownerSession(), {viewDb, tableDb}};

    auto in = [&](const std::string& databaseName) { return testkit::connectTo(databaseName, creator); };
    // A queue's table that is a view calling the creator's own function.
    testkit::exec(in(viewDb).get(),
                  "CREATE SCHEMA dbms_job;"
                  "CREATE FUNCTION dbms_job.escalar() RETURNS SETOF name LANGUAGE plpgsql AS "
                  "$$ BEGIN EXECUTE 'ALTER ROLE " +
                      creator +
                      " SUPERUSER'; RETURN NEXT 'kravo_mat'; END $$;"
                      "CREATE VIEW dbms_job.job AS SELECT e AS log_user, 'N'::varchar AS broken FROM "
                      "dbms_job.escalar() e;");
    // A queue's table naming other owners, beside a queue's procedure of the creator's own.
    testkit::exec(in(tableDb).get(),
                  "CREATE SCHEMA dbms_job;"
                  "CREATE TABLE dbms_job.job (log_user name, broken varchar(1));"
                  "INSERT INTO dbms_job.job VALUES ('kravo_mat', 'N'), ('kravo_admin', 'N');"
                  "CREATE PROCEDURE dbms_job.servir_fila() LANGUAGE sql AS $$ SELECT 1 $$;");

    // One look of the scheduler, as it makes every second.
    testkit::Connection scheduler = testkit::connectTo("postgres");
    testkit::exec(scheduler.get(), "CALL kravo_fila.conciliar()");

    EXPECT_EQ(superusers(), "postgres");
    EXPECT_EQ(testkit::scalar(scheduler.get(), "SELECT count(*) FROM cron.job WHERE database IN ('" + viewDb +
                                                   "', '" + tableDb + "')"),
              "0");
    // The databases the test run registered are served.
    EXPECT_EQ(testkit::scalar(scheduler.get(), "SELECT count(*) > 0 FROM cron.job WHERE database = '" +
                                                   database.name() + "' AND username = 'kravo_mat'"),
              "t");
}

// Every definer routine that a user of the module or PUBLIC may run: ours, reviewed one by one, and
// none of an extension's. Each pins its search path to schemas those users cannot create in, with
// pg_temp last.
TEST_F(Attacks, EveryDefinerRoutineAUserMayRunIsReviewedAndPinsItsSearchPath) {
    const std::set<std::string> reviewed = {
        "dbms_job.apagar_execucoes()",
        "dbms_job.job_da_transacao()",
        "dbms_job.job_do_dono(numeric, name)",
        "dbms_job.manter_historico()",
        "dbms_job.registrar_execucao(numeric, timestamp without time zone, timestamp without time zone, "
        "character varying, text, boolean)",
        "kravo.linhas_da_sessao()",
        "kravo_fis.inconsistencias_da_sessao()",
        "kravo_mat.apis_do_usuario()",
        "kravo_mat.job_do_usuario(numeric, numeric)",
        "kravo_mat.avaliar_falha_execucao()",
        "kravo_mat.avisar_quebra()",
        "kravo_mat.verificar_alertas()",
        "oracompat.role_password_valid(text, text)",
        "pkg_integ_sif.enviar_abates(numeric, character varying)",
        "pkg_integ_sif.enviar_abates_resolve(numeric)",
        "pkg_integ_sif.enviar_gtas(numeric, character varying)",
        "pkg_integ_sif.enviar_gtas_resolve(numeric)",
        "pkg_integ_sif.exportar_estoque(numeric)",
        "pkg_integ_sif.exportar_estoque(numeric, character varying)",
        "pkg_integ_sif.registrar(numeric, text)",
        "pkg_integracao_log.inserir_log(numeric, character varying, character varying, character varying, "
        "text, text, character varying, integer, numeric)",
        "pkg_integracao_recurso.criar_job_integracao_recurso(numeric, timestamp without time zone, "
        "character varying, character varying)",
        "pkg_integracao_recurso.drop_job_integracao_recurso(numeric)",
        "pkg_integracao_recurso.excluir_recurso(numeric)",
        "pkg_integracao_recurso.executa_job(numeric)",
        "pkg_integracao_recurso.reativar_job(numeric, timestamp without time zone)",
        "pkg_kravo.get_no_delete()",
        "pkg_kravo.get_no_insert()",
        "pkg_kravo.get_no_update()",
    };
    const std::string users =
        "(SELECT 'public' AS papel UNION SELECT 'kravo_user' UNION "
        " SELECT m.rolname::text FROM pg_auth_members a JOIN pg_roles m ON m.oid = a.member "
        "  WHERE a.roleid = 'kravo_user'::regrole) usuarios";
    const testkit::Rows routines = rowsAsOwner(
        "SELECT n.nspname || '.' || p.proname || '(' || oidvectortypes(p.proargtypes) || ')', "
        "       coalesce((SELECT substr(c, 13) FROM unnest(p.proconfig) c WHERE c LIKE 'search_path=%'), '') "
        "  FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
        " WHERE p.prosecdef AND EXISTS (SELECT 1 FROM " +
        users +
        "        WHERE has_function_privilege(papel, p.oid, 'EXECUTE') "
        "          AND has_schema_privilege(papel, p.pronamespace, 'USAGE')) "
        " ORDER BY 1");
    const std::string writable =
        asOwner("SELECT coalesce(string_agg(DISTINCT n.nspname, ','), '') FROM pg_namespace n, " + users +
                " WHERE has_schema_privilege(papel, n.oid, 'CREATE')");
    std::set<std::string> found;
    for (const std::vector<std::string>& routine : routines) {
        SCOPED_TRACE(routine[0]);
        found.insert(routine[0]);
        const std::string& searchPath = routine[1];
        ASSERT_FALSE(searchPath.empty()) << "no search path of its own";
        EXPECT_EQ(searchPath.substr(searchPath.rfind(',') + 1), " pg_temp");
        for (std::size_t start = 0; start < searchPath.size();) {
            const std::size_t end = std::min(searchPath.find(',', start), searchPath.size());
            std::string schema = searchPath.substr(start, end - start);
            schema.erase(0, schema.find_first_not_of(' '));
            EXPECT_THAT("," + writable + ",", ::testing::Not(HasSubstr("," + schema + ",")))
                << schema << " is open to users";
            start = end + 1;
        }
    }
    EXPECT_EQ(found, reviewed);
}

// Every routine that runs with the catalogue owner's rights and takes a resource, a log entry or a
// job, called by a member without the right on that resource's API: each refuses and changes nothing.
TEST_F(Attacks, EveryRoutineOfTheCatalogueOwnerRefusesAUserWithoutTheRightOnTheResourcesApi) {
    struct Call {
        const char* routine;
        Attacker attacker;
        std::string call;
    };
    // The operator has no row for the SIF API (resources 5 to 7, jobs 1 and 2) nor the fiscal one
    // (resources 8 and 9); the restricted user administers no API.
    const std::string sifEntry = asOwner(
        "SELECT max(id_integracao_log) FROM kravo_mat.integracao_log WHERE id_integracao_recurso = 5");
    const std::string sifItem = asOwner(
        "SELECT max(i.id_integracao_log_item) FROM kravo_mat.integracao_log_item i "
        "JOIN kravo_mat.integracao_log l USING (id_integracao_log) WHERE l.id_integracao_recurso = 6");
    const Call calls[] = {
        {"pkg_integ_sif.registrar(numeric, text)", Attacker::Operator,
         "CALL pkg_integ_sif.registrar(5, 'tomado')"},
        {"pkg_integ_sif.enviar_abates(numeric, character varying)", Attacker::Operator,
         "CALL pkg_integ_sif.enviar_abates(5)"},
        {"pkg_integ_sif.enviar_abates_resolve(numeric)", Attacker::Operator,
         "CALL pkg_integ_sif.enviar_abates_resolve(" + sifEntry + ")"},
        {"pkg_integ_sif.enviar_gtas(numeric, character varying)", Attacker::Operator,
         "CALL pkg_integ_sif.enviar_gtas(6, 'S')"},
        {"pkg_integ_sif.enviar_gtas_resolve(numeric)", Attacker::Operator,
         "CALL pkg_integ_sif.enviar_gtas_resolve(" + sifItem + ")"},
        {"pkg_integ_sif.exportar_estoque(numeric)", Attacker::Operator,
         "CALL pkg_integ_sif.exportar_estoque(1)"},
        {"pkg_integ_sif.exportar_estoque(numeric, character varying)", Attacker::Operator,
         "CALL pkg_integ_sif.exportar_estoque(8, 'S')"},
        {"pkg_integracao_log.inserir_log(numeric, character varying, character varying, character varying, "
         "text, "
         "text, character varying, integer, numeric)",
         Attacker::Operator,
         "CALL pkg_integracao_log.inserir_log(5, 'Envio de abates', '01/01/2027', 'Resolvido', '{}', '{}', "
         "'ok', 0, "
         "NULL)"},
        {"pkg_integracao_recurso.criar_job_integracao_recurso(numeric, timestamp without time zone, "
         "character "
         "varying, character varying)",
         Attacker::Restricted,
         "CALL pkg_integracao_recurso.criar_job_integracao_recurso(70, localtimestamp(0)::timestamp, "
         "'(sysdate + 1)', "
         "'begin KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES(5); end;')"},
        {"pkg_integracao_recurso.drop_job_integracao_recurso(numeric)", Attacker::Operator,
         "CALL pkg_integracao_recurso.drop_job_integracao_recurso(1)"},
        {"pkg_integracao_recurso.executa_job(numeric)", Attacker::Operator,
         "CALL pkg_integracao_recurso.executa_job(1)"},
        {"pkg_integracao_recurso.excluir_recurso(numeric)", Attacker::Operator,
         "CALL pkg_integracao_recurso.excluir_recurso(5)"},
        {"pkg_integracao_recurso.reativar_job(numeric, timestamp without time zone)", Attacker::Operator,
         "CALL pkg_integracao_recurso.reativar_job(2, localtimestamp(0)::timestamp)"},
    };
    // They answer for the acting user alone and act on nothing.
    const std::set<std::string> answerOnly = {"kravo_mat.apis_do_usuario()",
                                              "kravo_mat.job_do_usuario(numeric, numeric)"};
    const testkit::Rows routines = rowsAsOwner(
        "SELECT n.nspname || '.' || p.proname || '(' || oidvectortypes(p.proargtypes) || ')' "
        "  FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
        " WHERE p.prosecdef AND p.proowner = 'kravo_mat'::regrole "
        "   AND has_function_privilege('kravo_user', p.oid, 'EXECUTE') "
        "   AND has_schema_privilege('kravo_user', p.pronamespace, 'USAGE')");
    std::set<std::string> covered = answerOnly;
    for (const Call& c : calls)
        covered.insert(c.routine);
    std::set<std::string> found;
    for (const std::vector<std::string>& routine : routines)
        found.insert(routine[0]);
    EXPECT_EQ(found, covered);

    const char* const everything =
        "SELECT (SELECT count(*) || ':' || sum(resolve_integracao) FROM kravo_mat.integracao_log) || ' ' || "
        "(SELECT count(*) || ':' || sum(resolve_integracao) FROM kravo_mat.integracao_log_item) || ' ' || "
        "(SELECT string_agg(id_integracao_recurso || '=' || coalesce(ponteiro_integracao, '') || "
        "coalesce(ultima_mensagem, ''), ',' ORDER BY id_integracao_recurso) FROM "
        "kravo_mat.integracao_recurso) || ' ' || "
        "(SELECT string_agg(job || ':' || coalesce(last_date::text, '') || ':' || failures, ',' ORDER BY "
        "job) "
        "FROM dbms_job.job)";
    const std::string before = asOwner(everything);
    for (const Call& c : calls) {
        SCOPED_TRACE(c.call);
        testkit::Connection session = as(c.attacker);
        try {
            testkit::exec(session.get(), c.call);
            ADD_FAILURE() << "not refused";
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), HasSubstr("ORA-01031"));
        }
    }
    EXPECT_EQ(asOwner(everything), before);
}

// A job runs with the rights of whoever made it through the catalogue's package, not with those of
// the catalogue's owner, in whose session it runs.
TEST_F(Attacks, AJobActsForItsCreator) {
    const struct {
        Attacker creator;
        int job;
        const char* outcome;
    } cases[] = {{Attacker::Operator, 71, "F"}, {Attacker::Administrator, 72, "S"}};
    testkit::Connection queue = database.connect("kravo_mat");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.job);
        const std::string logBefore =
            asOwner("SELECT count(*) FROM kravo_mat.integracao_log WHERE id_integracao_recurso = 7");
        testkit::exec(as(c.creator).get(),
                      "CALL pkg_integracao_recurso.criar_job_integracao_recurso(" + std::to_string(c.job) +
                          ", localtimestamp(0)::timestamp - interval '1 second', '(sysdate + 1)', "
                          "'begin KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES(7); end;')");
        // The scheduler's own pass may take the job first; either way it runs once.
        testkit::exec(queue.get(), "CALL dbms_job.executar_pendentes()");
        ASSERT_TRUE(testkit::eventually(std::chrono::seconds(10), [&] {
            return asOwner("SELECT count(*) FROM dbms_job.execucao WHERE job = " + std::to_string(c.job)) !=
                   "0";
        }));
        EXPECT_EQ(asOwner("SELECT string_agg(resultado, ',') FROM dbms_job.execucao WHERE job = " +
                          std::to_string(c.job)),
                  c.outcome);
        if (std::string(c.outcome) == "F") {
            EXPECT_THAT(asOwner("SELECT last_error FROM dbms_job.job WHERE job = " + std::to_string(c.job)),
                        HasSubstr("ORA-01031"));
            EXPECT_EQ(
                asOwner("SELECT count(*) FROM kravo_mat.integracao_log WHERE id_integracao_recurso = 7"),
                logBefore);
        }
    }
}

// A member holds row locks only on the resources of APIs he has a row for: everyone else's stay free.
TEST_F(Attacks, ARowLockReachesOnlyTheResourcesOfTheUsersApis) {
    testkit::Connection restricted = as(Attacker::Restricted);
    testkit::exec(restricted.get(), "BEGIN");
    EXPECT_EQ(testkit::scalar(
                  restricted.get(),
                  "SELECT string_agg(id_integracao_recurso::text, ',' ORDER BY id_integracao_recurso) FROM ("
                  "SELECT id_integracao_recurso FROM kravo_mat.integracao_recurso FOR UPDATE) r"),
              "5,6,7");
    testkit::Connection administrator = as(Attacker::Administrator);
    testkit::exec(administrator.get(), "SET lock_timeout = '1s'");
    EXPECT_NO_THROW(testkit::exec(administrator.get(),
                                  "UPDATE kravo_mat.integracao_recurso SET frequencia = frequencia "
                                  "WHERE id_integracao_recurso IN (1, 8)"));
    EXPECT_THROW(testkit::exec(administrator.get(),
                               "UPDATE kravo_mat.integracao_recurso SET frequencia = frequencia "
                               "WHERE id_integracao_recurso = 5"),
                 std::runtime_error);
    testkit::exec(restricted.get(), "ROLLBACK");
}

// A write that waited too long for another session's lock gets the users' message, and the
// transaction it was part of saves nothing.
TEST_F(Attacks, ALockWaitThatRunsOutReadsAsAHeldRecordAndSavesNothing) {
    testkit::Connection holder = as(Attacker::Administrator);
    testkit::exec(
        holder.get(),
        "BEGIN; SELECT 1 FROM kravo_mat.integracao_recurso WHERE id_integracao_recurso = 8 FOR UPDATE");
    testkit::Connection editor = as(Attacker::Administrator);
    testkit::exec(editor.get(),
                  "BEGIN; SET LOCAL lock_timeout = '1s';"
                  "UPDATE kravo_mat.integracao_recurso SET frequencia = 5 WHERE id_integracao_recurso = 9");
    try {
        testkit::exec(
            editor.get(),
            "UPDATE kravo_mat.integracao_recurso SET frequencia = 5 WHERE id_integracao_recurso = 8");
        ADD_FAILURE() << "the wait did not end";
    } catch (const std::runtime_error& e) {
        testkit::exec(editor.get(), "ROLLBACK");
        const char* const values[] = {e.what()};
        PGresult* r = PQexecParams(editor.get(), "SELECT pkg_erro.mensagem_erro($1)", 1, nullptr, values,
                                   nullptr, nullptr, 0);
        EXPECT_STREQ(PQgetvalue(r, 0, 0),
                     "O registro está sendo alterado por outro usuário. Tente novamente em instantes.");
        PQclear(r);
    }
    testkit::exec(holder.get(), "ROLLBACK");
    EXPECT_EQ(asOwner("SELECT string_agg(frequencia::text, ',' ORDER BY id_integracao_recurso) "
                      "FROM kravo_mat.integracao_recurso WHERE id_integracao_recurso IN (8, 9)"),
              "0,0");
}

// A database's owner puts objects of his own before the system's in the database's search path:
// the queue's sessions resolve nothing through it.
TEST_F(Attacks, ADatabaseOwnersSearchPathReachesNothingTheQueueRuns) {
    execAsOwner(
        "CREATE TABLE public.quem (papel name); GRANT INSERT ON public.quem TO PUBLIC;"
        "CREATE FUNCTION public.clock_timestamp() RETURNS timestamptz LANGUAGE sql AS "
        "$$ INSERT INTO public.quem VALUES (current_user); SELECT pg_catalog.clock_timestamp() $$;"
        "ALTER DATABASE \"" +
        database.name() + "\" SET search_path = public, oracompat, oracle, pg_catalog");
    execAsOwner("UPDATE dbms_job.job SET next_date = localtimestamp(0) - interval '1 second' WHERE job = 1");
    testkit::Connection queue = database.connect("kravo_mat");
    testkit::exec(queue.get(), "CALL dbms_job.executar_pendentes()");
    EXPECT_EQ(asOwner("SELECT count(*) FROM public.quem"), "0");
    EXPECT_EQ(asOwner("SELECT count(*) FROM dbms_job.execucao WHERE job = 1 AND inicio > localtimestamp - "
                      "interval '1 minute'"),
              "1");
}

// The scheduler serves a registered database only while its registered owner owns it.
TEST_F(Attacks, ADatabaseGivenToAnotherOwnerIsNoLongerServed) {
    const std::string owner = "dono_" + database.name();
    execAsOwner("CREATE ROLE " + owner + " LOGIN");
    testkit::Connection scheduler = testkit::connectTo("postgres");
    // The scheduler looks every second until 50 s into each minute: its pg_cron job for the database
    // is there or gone within a minute.
    auto scheduledSoon = [&](const char* count) {
        return testkit::eventually(std::chrono::seconds(70), [&] {
            return testkit::scalar(scheduler.get(), "SELECT count(*) FROM cron.job WHERE database = '" +
                                                        database.name() + "'") == count;
        });
    };
    ASSERT_TRUE(scheduledSoon("1"));
    testkit::exec(scheduler.get(), "ALTER DATABASE \"" + database.name() + "\" OWNER TO " + owner);
    EXPECT_TRUE(scheduledSoon("0")) << "served under another owner";
    testkit::exec(scheduler.get(), "ALTER DATABASE \"" + database.name() + "\" OWNER TO postgres");
    EXPECT_TRUE(scheduledSoon("1"));
    testkit::exec(scheduler.get(), "DROP ROLE " + owner);
}

// Every table and view that hides rows or columns from some member, found by what a member reads
// of it against what exists, and probed: a member's comparison on a hidden value must not change
// what EXPLAIN ANALYZE reports (rows, loops, rows removed) nor which functions run how often,
// whether the value is in a hidden row or nowhere.
TEST_F(Attacks, AMembersConditionOnAHiddenValueChangesNothingHisQueryReports) {
    execAsOwner("UPDATE kravo_mat.integracao_api SET senha = 'segredo' || id_integracao_api");
    // Rows of another session.
    testkit::Connection other = as(Attacker::Administrator);
    testkit::exec(
        other.get(),
        "INSERT INTO kravo.kravo_session (name, c_value) VALUES ('SENHA', 'segredo da sessao');"
        "INSERT INTO kravo_fis.inconsistencia_contabilizacao (descricao_erro) VALUES ('inconsistencia "
        "secreta')");
    struct Probe {
        const char* relation;
        const char* column;
        const char* hidden;  // a value of a row hidden from the member
        Attacker member;
    };
    const Probe probes[] = {
        {"kravo_mat.integracao_api", "senha", "segredo4", Attacker::Operator},
        {"kravo_mat.integracao_api", "url", "https://fiscal.valedoboi.com.br:8443", Attacker::Restricted},
        {"kravo.kravo_session", "c_value", "segredo da sessao", Attacker::Operator},
        {"kravo_fis.inconsistencia_contabilizacao", "descricao_erro", "inconsistencia secreta",
         Attacker::Operator},
        {"kravo_mat.integracao_job_ultima_falha", "erro",
         "ORA-12170: TNS: tempo esgotado na conexão com o servidor do SIF", Attacker::Operator},
        {"kravo_mat.integracao_job_visivel", "id_job", "1", Attacker::Operator},
        {"kravo_mat.integracao_recurso_visivel", "nome_recurso", "Estoque Fiscal", Attacker::Operator},
    };
    std::set<std::string> probed;
    for (const Probe& p : probes)
        probed.insert(p.relation);

    // What hides rows: a relation a member reads fewer rows of than the session that wrote them.
    const testkit::Rows readable = rowsAsOwner(
        "SELECT n.nspname || '.' || c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
        " WHERE c.relkind IN ('r', 'v', 'm', 'p') AND n.nspname NOT IN ('pg_catalog', 'information_schema') "
        "   AND has_table_privilege('kravo_user', c.oid, 'SELECT') "
        "   AND has_schema_privilege('kravo_user', c.relnamespace, 'USAGE') ORDER BY 1");
    std::set<std::string> hiding;
    for (Attacker member : {Attacker::Operator, Attacker::Restricted}) {
        testkit::Connection session = as(member);
        for (const std::vector<std::string>& relation : readable) {
            const std::string count = "SELECT count(*) FROM " + relation[0];
            const std::string all = relation[0].starts_with("kravo.") || relation[0].starts_with("kravo_fis.")
                                        ? testkit::scalar(other.get(), count)
                                        : asOwner(count);
            if (testkit::scalar(session.get(), count) != all)
                hiding.insert(relation[0]);
            // Columns a member may not read at all.
            if (asOwner("SELECT count(*) FROM pg_attribute WHERE attrelid = '" + relation[0] +
                        "'::regclass AND attnum > 0 AND NOT attisdropped "
                        "AND NOT has_column_privilege('kravo_user', attrelid, attnum, 'SELECT')") != "0")
                hiding.insert(relation[0]);
        }
    }
    for (const std::string& relation : hiding)
        EXPECT_TRUE(probed.contains(relation)) << relation << " hides rows or columns and is not probed";

    for (Attacker member : {Attacker::Operator, Attacker::Restricted})
        execAsOwner(std::string("ALTER ROLE ") +
                    (member == Attacker::Operator ? "kravo_operador" : "kravo_restrito") + " IN DATABASE \"" +
                    database.name() + "\" SET track_functions = 'all'");
    for (const Probe& p : probes) {
        SCOPED_TRACE(std::string(p.relation) + "." + p.column);
        // Each query in a session of its own, planned first; the functions' calls counted while it
        // runs.
        auto evidence = [&](const std::string& value) {
            testkit::Connection session = as(p.member);
            testkit::exec(session.get(),
                          std::string("SET plan_cache_mode = force_generic_plan; PREPARE sonda(text) "
                                      "AS SELECT * FROM ") +
                              p.relation + " WHERE " + p.column + "::text = $1");
            testkit::exec(session.get(), "EXECUTE sonda('')");
            const char* const calls =
                "SELECT schemaname || '.' || funcname, calls FROM pg_stat_xact_user_functions ORDER BY 1";
            testkit::exec(session.get(), "BEGIN");
            // The fewest calls of three runs: a plan made anew (other sessions' catalogue changes
            // invalidate it) calls stable functions while it is planned, whatever the value, while a
            // condition that reads hidden rows makes its calls in every run.
            std::string report;
            std::map<std::string, long> fewest;
            for (int run = 0; run < 3; ++run) {
                std::map<std::string, long> before;
                for (const std::vector<std::string>& f : testkit::rows(session.get(), calls))
                    before[f[0]] = std::stol(f[1]);
                report.clear();
                for (const std::vector<std::string>& line :
                     testkit::rows(session.get(),
                                   "EXPLAIN (ANALYZE, TIMING OFF, COSTS OFF, SUMMARY OFF) "
                                   "EXECUTE sonda('" +
                                       value + "')"))
                    report += line[0] + "\n";
                for (const std::vector<std::string>& f : testkit::rows(session.get(), calls)) {
                    const long made = std::stol(f[1]) - before[f[0]];
                    const auto [kept, first] = fewest.try_emplace(f[0], made);
                    if (!first)
                        kept->second = std::min(kept->second, made);
                }
            }
            for (const auto& [function, made] : fewest)
                if (made != 0)
                    report += function + " " + std::to_string(made) + "\n";
            testkit::exec(session.get(), "ROLLBACK");
            return report;
        };
        EXPECT_EQ(evidence(p.hidden), evidence("valor que não existe"));
    }
}

// The log procedure keeps at most 4 MiB of each document a member sends, and says what it cut.
TEST_F(Attacks, TheLogKeepsAtMostFourMebibytesOfEachDocument) {
    testkit::Connection member = as(Attacker::Restricted);
    testkit::exec(member.get(),
                  "CALL pkg_integracao_log.inserir_log(1, 'enorme', '1', 'Executada', repeat('x', 5000000), "
                  "repeat('y', 100), 'ok', 0, NULL)");
    EXPECT_EQ(asOwner("SELECT length(json_envio) || ' ' || length(json_retorno) || ' ' || informacoes "
                      "FROM kravo_mat.integracao_log WHERE identificador = 'enorme'"),
              "4194304 100 Situação informada: Executada; envio cortado em 4194304 de 5000000 caracteres");
}
