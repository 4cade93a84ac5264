// The module synchronised with a host connection that goes through a real pgbouncer.
#include <gmock/gmock.h>

#include "frame/U_Utilitarios.h"
#include "platform/db/Query.h"
#include "platform/values/Errors.h"
#include "tests/frame/FrameTest.h"

using platform::db::DatabaseError;
using ::testing::HasSubstr;

namespace {

// The host's role set for its login on the server, as README tells a DBA to do behind pgbouncer.
class BehindPgbouncer : public FrameTest {
  protected:
    BehindPgbouncer() {
        // PostgreSQL applies a per-role, per-database setting when a session starts, so it has to
        // be stored before a test opens its pooler; sessions already running keep the role they
        // have.
        execAsOwner("ALTER ROLE kravo_admin IN DATABASE \"" + database.name() + "\" SET role = 'kravo_user'");
    }
    ~BehindPgbouncer() override {
        DataModule_Library->useReadServer("");
        execAsOwner("ALTER ROLE kravo_admin IN DATABASE \"" + database.name() + "\" RESET role");
    }
    // Gives the first column of the first row as text, which is why the tests compare counts with
    // strings such as "0".
    static std::string value(const char* alias, const std::string& sql) {
        platform::db::Query q(alias);
        q.sql().add(sql);
        q.open();
        return q.field(0).asString();
    }
};

}  // namespace

TEST_F(BehindPgbouncer, SessionPoolingRunsTheModuleAndItsReadConnection) {
    testkit::Pooler pooler("session");
    const std::string through = pooler.connectionString(database.name(), testkit::kApiAdministrator);
    testkit::Connection erp = testkit::connectOrThrow(through);
    // The language row carries 3 in c_value and 1 in n_value, so the 3 expected below can only
    // match c_value.
    testkit::exec(erp.get(),
                  "insert into kravo.kravo_session (name, c_value, n_value) values "
                  "('*BDE*LANGUAGE', '3', 1), ('*BDE*DEFAULT COMPANY', '2', 2)");
    testkit::exec(erp.get(), "call pkg_kravo.set_empresa(2)");
    DBSync(0, erp.get(), 0);
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main.activeLanguage(), 3);
    EXPECT_EQ(EmpresaAtual().toInt64(), 2);
    EXPECT_NE(value("Data_Base", "select count(*) from kravo_mat.integracao_recurso"), "0");

    // Cuts the string at its last " user=", dropping the login and whatever follows: "host=h
    // dbname=d user=u" becomes "host=h dbname=d".
    DataModule_Library->useReadServer(through.substr(0, through.rfind(" user=")));
    // current_user names the role in force, not the login. Company 2 was set on the erp session,
    // so seeing it here shows that the read connection received it too.
    EXPECT_EQ(value(kReadDatabaseAlias,
                    "select current_user || ' ' || kravo.pkg_kravo.get_empresa || ' ' || "
                    "current_setting('transaction_read_only') from dual"),
              "kravo_user 2 on");
    // Database1 outlives this test body, while erp and then pooler are destroyed at its end, so it
    // is closed while both still exist.
    DataModule_Library->Database1.close();
}

TEST_F(BehindPgbouncer, DBSyncRefusesAHostConnectionThroughTransactionPooling) {
    testkit::Pooler pooler("transaction");
    // In transaction mode pgbouncer may give each transaction a different server session, so
    // session state set in one cannot be relied on in the next.
    testkit::Connection erp =
        testkit::connectOrThrow(pooler.connectionString(database.name(), testkit::kApiAdministrator));
    testkit::exec(erp.get(),
                  "insert into kravo.kravo_session (name, c_value, n_value) values "
                  "('*BDE*LANGUAGE', '2', 1)");
    try {
        DBSync(0, erp.get(), 0);
        ADD_FAILURE() << "DBSync ran over transaction pooling";
    } catch (const DatabaseError& e) {
        // Matches only part of the message, so the surrounding wording may change without breaking
        // the test.
        EXPECT_THAT(e.what(), HasSubstr("goes through a pooler that lends its server session"));
    }
    EXPECT_FALSE(DataModule_Library->Database1.connected());
    // Refused before anything was read or consumed.
    EXPECT_EQ(testkit::scalar(ownerSession(), "select count(*) from kravo.kravo_session_linha"), "1");
}
