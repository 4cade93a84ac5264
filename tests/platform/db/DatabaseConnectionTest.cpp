/*
 * Checks how a Database is found by its alias and how it gets its session, either handed over by a
 * host through attach or opened by its own login from a parameter list. Queries reach the
 * connection by alias, and the first to open can set off that login. Detaching or closing makes
 * the open queries inactive, but a detached host connection stays open for the host. The fixture
 * tests share an attached connection, while the SelfLogin tests build their own.
 */
#include <gtest/gtest.h>

#include "platform/values/Errors.h"
#include "tests/testkit/AttachedDatabaseTest.h"

using namespace platform::db;
using testkit::openQuery;

using DatabaseConnection = testkit::AttachedDatabaseTest;

TEST_F(DatabaseConnection, AliasNamesAreNotCaseSensitive) {
    // Addresses are compared, so the lookup must return this very object. A second connection
    // whose name differs only in case is refused.
    EXPECT_EQ(&Database::byAlias("data_base"), &db);
    EXPECT_EQ(&Database::byAlias("Data_base"), &db);
    EXPECT_THROW(Database("DATA_BASE"), DatabaseError);
    EXPECT_THROW(Database::byAlias("Outra_Base"), DatabaseError);
    Query q("data_base");
    q.sql().add("select 1 from dual");
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 1);
}

// Another name finds the same connection until it is removed or the connection goes; a name in use
// is refused, and the connection's own name stays.
TEST_F(DatabaseConnection, AnAddedAliasNamesTheConnectionForAsLongAsItLasts) {
    db.addAlias("Data_Base_Leitura");
    EXPECT_EQ(&Database::byAlias("data_base_leitura"), &db);
    EXPECT_THROW(db.addAlias("DATA_BASE_LEITURA"), DatabaseError);
    EXPECT_THROW(Database("Data_Base_Leitura"), DatabaseError);
    EXPECT_THROW(db.removeAlias("data_base"), DatabaseError);
    db.removeAlias("Data_Base_Leitura");
    EXPECT_THROW(Database::byAlias("Data_Base_Leitura"), DatabaseError);
    EXPECT_EQ(&Database::byAlias("Data_Base"), &db);
    {
        // The name removed above is free again, so another connection can take it. Its scope ends
        // with this block, and the name must go with it.
        Database other("Outra_Base");
        other.addAlias("Data_Base_Leitura");
        db.removeAlias("Data_Base_Leitura");  // not db's: left alone
        EXPECT_EQ(&Database::byAlias("Data_Base_Leitura"), &other);
    }
    EXPECT_THROW(Database::byAlias("Data_Base_Leitura"), DatabaseError);
}

TEST_F(DatabaseConnection, AttachedHostConnectionSurvivesDetach) {
    auto q = openQuery({"select id from platform_test.lot order by id"});
    // Only the query opened above counts. Detaching closes it and brings the count to 0.
    EXPECT_EQ(db.datasetCount(), 1);
    db.detach();
    EXPECT_FALSE(db.connected());
    EXPECT_FALSE(q->active());
    EXPECT_EQ(db.datasetCount(), 0);
    ASSERT_EQ(PQstatus(host.get()), CONNECTION_OK);
    EXPECT_EQ(onHost("select count(*) from platform_test.lot"), "3");

    // The query keeps its statement through the detach, so it can simply be opened again on the
    // new session.
    db.attach(host.get());
    q->open();
    EXPECT_EQ(q->recordCount(), 3);
}

TEST_F(DatabaseConnection, ParameterListIsReplacedOnlyWhileDisconnected) {
    EXPECT_THROW(db.setParams("LANGUAGE=2\n"), DatabaseError);
    db.detach();
    // Lines may end in CR LF or LF, and the empty one is skipped, which leaves three parameters.
    // Names are found in any case, a missing one gives empty text, and the list is written back
    // with LF alone.
    db.setParams("SERVER NAME=ORCL\r\nLANGUAGE=2\n\nDEFAULT COMPANY=3\n");
    EXPECT_EQ(db.params().size(), 3u);
    EXPECT_EQ(db.paramValue("language"), "2");
    EXPECT_EQ(db.paramValue("Default Company"), "3");
    EXPECT_EQ(db.paramValue("USER NAME"), "");
    EXPECT_EQ(db.paramsText(), "SERVER NAME=ORCL\nLANGUAGE=2\nDEFAULT COMPANY=3\n");
}

TEST_F(DatabaseConnection, HostTransactionsCount) {
    EXPECT_FALSE(db.inTransaction());
    // Sent on the host's own handle, past the Database object, so inTransaction has to ask the
    // session and cannot rely on its own calls. Starting another transaction is then refused, and
    // rollback ends the one the host began.
    testkit::exec(host.get(), "BEGIN");
    EXPECT_TRUE(db.inTransaction());
    EXPECT_THROW(db.startTransaction(), DatabaseError);
    db.rollback();
    EXPECT_FALSE(db.inTransaction());
    EXPECT_THROW(db.commit(), DatabaseError);
}

// A login to another server (the read connection's) takes the user this connection logged in as and
// the password it logged in with, whatever its characters; without one, libpq's password file serves.
TEST_F(DatabaseConnection, ALoginBesideItTakesItsUserAndThePasswordItLoggedInWith) {
    // The host connection was made without a password, so the list has no PASSWORD line at all.
    EXPECT_EQ(db.loginParamsFor("host=standby dbname=kravo"),
              "SERVER NAME=host=standby dbname=kravo\nUSER NAME=postgres\n");
    db.detach();
    // The test cluster trusts its users: the password is not checked, but libpq keeps what it was given.
    const testkit::Connection withPassword =
        testkit::connectOrThrow(database.connectionString() + " password='s3 cr=t\\'x'");
    db.attach(withPassword.get());
    EXPECT_EQ(db.loginParamsFor("host=standby dbname=kravo"),
              "SERVER NAME=host=standby dbname=kravo\nUSER NAME=postgres\nPASSWORD=s3 cr=t'x\n");
    // Detached before withPassword closes its connection at the end of the test. With no session
    // there is no user to take, so the call is refused.
    db.detach();
    EXPECT_THROW(db.loginParamsFor("host=standby"), DatabaseError) << "not connected";
    db.attach(host.get());
}

TEST(SelfLogin, LogsInFromItsParametersAndRunsTheAfterConnectHandler) {
    testkit::TestDatabase database;
    Database own("Data_Base");
    own.setParams("SERVER NAME=" + database.connectionString() + "\nUSER NAME=postgres\n");
    int afterConnectRuns = 0;
    // The handler runs a statement of its own during the login. The connection must already count
    // as connected by then, or that statement would ask for another login; the count of 1 below
    // proves it does not.
    own.afterConnect = [&](Database& connected) {
        ++afterConnectRuns;
        Query q;
        q.sql().add("SET ROLE PLATFORM_TEST_ROLE IDENTIFIED BY S3CRETROLEPASSWORD");
        q.execSql();
        EXPECT_TRUE(connected.connected());
    };
    // The first statement makes the database log in by itself.
    auto q = openQuery({"select current_user from dual"});
    EXPECT_EQ(afterConnectRuns, 1);
    // The role set by the handler is in force for the statement that caused the login, so the
    // handler ran before it.
    EXPECT_EQ(q->field(0).asString(), "platform_test_role");
    own.close();
    EXPECT_FALSE(q->active());
    EXPECT_FALSE(own.connected());
}

// The handler belongs to the module's own login. A session handed over by the host is used as the
// host prepared it.
TEST(SelfLogin, AttachDoesNotRunTheAfterConnectHandler) {
    Database own("Data_Base");
    bool ran = false;
    own.afterConnect = [&](Database&) { ran = true; };
    testkit::TestDatabase database;
    testkit::Connection host = database.connect();
    own.attach(host.get());
    auto q = openQuery({"select 1 from dual"});
    EXPECT_FALSE(ran);
}

TEST(SelfLogin, UnreachableServerIsAClearError) {
    Database own("Data_Base");
    // A host that starts with a slash is a socket directory to libpq. This one does not exist, so
    // the login fails at once, without any network.
    own.setParams(
        "SERVER NAME=host=/nonexistent-socket-dir dbname=x\nUSER NAME=ninguem\nPASSWORD=SEGREDO123\n");
    try {
        own.open();
        FAIL() << "connected to nothing";
    } catch (const DatabaseError& e) {
        const std::string message = e.what();
        // The message must name the connection by its alias, and the password from the parameters
        // must not appear in it.
        EXPECT_NE(message.find("Cannot connect to database 'Data_Base'"), std::string::npos) << message;
        EXPECT_EQ(message.find("SEGREDO123"), std::string::npos) << message;
    }
}
