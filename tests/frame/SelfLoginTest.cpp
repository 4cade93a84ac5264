// The module's own login: the role password of any shape reaches the server only as a bound value,
// and the settings file that holds it must be private to its owner.
#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

#include "frame/ModuleSettings.h"
#include "platform/db/Query.h"
#include "platform/values/Errors.h"
#include "tests/frame/FrameTest.h"

using platform::db::DatabaseError;
using platform::db::Query;

namespace {

class SelfLogin : public FrameTest {
  protected:
    // Gives KRAVO_USER this password in the test database, as the database's loader would.
    void protectRole(const std::string& password) {
        const char* values[] = {password.c_str()};
        PGresult* r = PQexecParams(host.get(), "select oracompat.protect_role('kravo_user', $1)", 1, nullptr,
                                   values, nullptr, nullptr, 0);
        ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
        PQclear(r);
    }
    static std::string currentUser() {
        Query q;  // the first statement makes the module log in by itself
        q.sql().add("select current_user r from dual");
        q.open();
        return q.fieldByName("r").asString();
    }
    static std::string serverLog() {
        std::ifstream in(testkit::serverLogPath());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

// Each holds a piece that Oracle's lexer would not keep in one token; the marker makes it findable.
const char* const kPasswords[] = {
    "1MARKERLEADINGDIGIT",   "MARKER:COLON",       "--MARKERDASHES",     "/*MARKERCOMMENT",
    "MARKER'SINGLE\"DOUBLE", " MARKER BLANKS ",    "MARKER;SEMI!BANG-X", "MARKER$kravo_block$",
    "MARKERÇÃO*/",           "MARKER\\BACKSLASH%",
};

}  // namespace

TEST_F(SelfLogin, RolePasswordsOfEveryShapeLogInAndAppearInNoLogOrError) {
    for (const std::string password : kPasswords) {
        protectRole(password);
        useSettings("ROLE PASSWORD=" + password + "\n");
        selfLoginParams();
        EXPECT_EQ(currentUser(), "kravo_user") << password;
    }

    // A wrong password is refused by the server, which logs the failed statement.
    useSettings("ROLE PASSWORD=MARKER:WRONG --X\n");
    selfLoginParams();
    try {
        currentUser();
        FAIL() << "a wrong role password was accepted";
    } catch (const DatabaseError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("ORA-01979"));
        EXPECT_THAT(e.what(), ::testing::Not(::testing::HasSubstr("MARKER")));
        EXPECT_THAT(e.what(), ::testing::Not(::testing::HasSubstr("WRONG")));
    }

    const std::string log = serverLog();
    EXPECT_THAT(log, ::testing::HasSubstr("oracompat.set_role($1, $2)"));  // the refusal was logged
    EXPECT_THAT(log, ::testing::Not(::testing::HasSubstr("MARKER")));
}

TEST(ModuleSettingsFile, RefusedWhenGroupOrOthersMayReadOrWriteIt) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("kravo_integracao.conf").toStdString();
    std::ofstream(path) << "ROLE PASSWORD=SEGREDO\nUSER NAME=kravo\n";
    using std::filesystem::perms;
    const struct {
        perms mode;
        bool accepted;
    } cases[] = {
        {perms::owner_read | perms::owner_write, true},
        {perms::owner_read, true},
        {perms::owner_read | perms::owner_write | perms::group_read, false},
        {perms::owner_read | perms::group_write, false},
        {perms::owner_read | perms::others_read, false},
        {perms::owner_read | perms::owner_write | perms::others_write, false},
        {perms::all, false},
    };
    for (const auto& c : cases) {
        std::filesystem::permissions(path, c.mode, std::filesystem::perm_options::replace);
        const auto mode = static_cast<unsigned>(c.mode);
        if (c.accepted) {
            const ModuleSettings settings = ModuleSettings::loadFrom(path);
            EXPECT_EQ(settings.rolePassword, "SEGREDO") << std::oct << mode;
            EXPECT_EQ(settings.userName, "kravo");
            continue;
        }
        try {
            ModuleSettings::loadFrom(path);
            ADD_FAILURE() << "accepted mode " << std::oct << mode;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(),
                      "Settings file \"" + path +
                          "\" has group or world access; permissions should be u=rw (0600) or less");
        }
    }
}

TEST(ModuleSettingsFile, MissingGivesEmptySettingsAndADirectoryIsAnError) {
    QTemporaryDir dir;
    EXPECT_EQ(ModuleSettings::loadFrom(dir.filePath("nenhum.conf").toStdString()).rolePassword, "");
    EXPECT_THROW(ModuleSettings::loadFrom(dir.path().toStdString()), std::runtime_error);
}

TEST_F(SelfLogin, ALostOwnConnectionLogsInAgainAndEnablesTheRoleAgain) {
    useSettings(std::string("ROLE PASSWORD=") + testkit::kRolePassword + "\n");
    selfLoginParams();
    Query pid;
    pid.sql().add("select pg_backend_pid() p from dual");
    pid.open();
    testkit::exec(host.get(), "select pg_terminate_backend(" + pid.field(0).asString() + ")");

    try {
        currentUser();
        FAIL() << "a terminated session answered";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.connectionLost()) << e.what();
    }
    EXPECT_TRUE(pid.active());  // what was read stays
    EXPECT_EQ(currentUser(), "kravo_user");
}
