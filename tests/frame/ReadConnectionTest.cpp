// The read connection of the windows that only read: without a read server it is the module's own
// connection; with one, a read-only session of its own in the session of the module's connection.
#include <gmock/gmock.h>

#include "frame/ModuleSettings.h"
#include "platform/db/Query.h"
#include "platform/values/Errors.h"
#include "tests/frame/FrameTest.h"

using platform::db::DatabaseError;
using platform::db::Query;
using ::testing::HasSubstr;

namespace {

class ReadConnection : public FrameTest {
  protected:
    ~ReadConnection() override { DataModule_Library->useReadServer(""); }

    // The test database, named without a user: the read connection logs in as the module's.
    std::string readServer() const {
        const std::string conninfo = database.connectionString();
        return conninfo.substr(0, conninfo.rfind(" user="));
    }
    static std::string onRead(const std::string& sql) {
        Query q(kReadDatabaseAlias);
        q.sql().add(sql);
        q.open();
        return q.field(0).asString();
    }
    // session user, role, company, date style, read-only
    static std::string session() {
        return onRead(
            "select session_user || ' ' || current_user || ' ' || kravo.pkg_kravo.get_empresa || ' ' || "
            "current_setting('datestyle') || ' ' || current_setting('transaction_read_only') from dual");
    }
};

}  // namespace

TEST_F(ReadConnection, WithoutAReadServerTheWindowsReadThroughTheModulesConnection) {
    sync();
    EXPECT_EQ(onRead("select pg_backend_pid() from dual"), std::to_string(PQbackendPID(host.get())));
    EXPECT_EQ(&Query(kReadDatabaseAlias).database(), &DataModule_Library->Database1);
}

TEST_F(ReadConnection, HasTheSessionOfTheModulesConnectionAndNeverWrites) {
    testkit::Connection erp = database.connectWithRole(testkit::kApiAdministrator);
    testkit::exec(erp.get(), "call pkg_kravo.set_empresa(2)");
    DBSync(0, erp.get(), 0);
    DataModule_Library->useReadServer(readServer());
    EXPECT_EQ(session(), "kravo_admin kravo_user 2 ISO, DMY on");
    EXPECT_NE(onRead("select pg_backend_pid() from dual"), std::to_string(PQbackendPID(erp.get())));
    try {
        Query write(kReadDatabaseAlias);
        write.sql().add("insert into kravo.kravo_session (name, c_value, n_value) values ('x', 'y', 1)");
        write.execSql();
        ADD_FAILURE() << "the read connection wrote";
    } catch (const DatabaseError& e) {
        EXPECT_THAT(e.what(), HasSubstr("read-only transaction"));
    }

    DataModule_Library->SetEmpresa(1);  // the open read session follows
    EXPECT_EQ(session(), "kravo_admin kravo_user 1 ISO, DMY on");

    // A new host connection, of another user: the read connection logs in again as that user.
    testkit::Connection other = database.connectWithRole("kravo_operador");
    DBSync(0, other.get(), 0);
    EXPECT_EQ(session(), "kravo_operador kravo_user 0 ISO, DMY on");
    DataModule_Library->Database1.close();
}

TEST_F(ReadConnection, FollowsTheModulesOwnLogin) {
    useSettings("ROLE PASSWORD=" + std::string(testkit::kRolePassword) + "\n");
    selfLoginParams();
    DataModule_Library->useReadServer(readServer());
    EXPECT_EQ(session(), "postgres kravo_user 1 ISO, DMY on");
}

TEST(ReadServerSetting, TakesTheWholeConnectionStringAfterTheKey) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("kravo_integracao.conf").toStdString();
    std::ofstream(path)
        << "READ SERVER=host=standby1,standby2 dbname=kravo target_session_attrs=prefer-standby\r\n";
    std::filesystem::permissions(path,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace);
    EXPECT_EQ(ModuleSettings::loadFrom(path).readServer,
              "host=standby1,standby2 dbname=kravo target_session_attrs=prefer-standby");
}
