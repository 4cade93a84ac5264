/*
 * Logins other than "postgres" get the role enabled; the owner's session is connected once and
 * then reused.
 */
#include "tests/testkit/DatabaseTest.h"

namespace testkit {

DatabaseTest::DatabaseTest(const std::string& hostUser)
    : host(hostUser == "postgres" ? database.connect(hostUser) : database.connectWithRole(hostUser)) {}

PGconn* DatabaseTest::ownerSession() {
    if (!owner_)
        owner_ = database.connect();
    return owner_.get();
}

}  // namespace testkit
