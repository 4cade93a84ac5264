#pragma once

#include <string>

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "tests/testkit/DatabaseTest.h"

// "Data_Base" working through a host connection to a fresh copy of the reference database, logged
// on as a demo user who administers every API, with the role the host enables (the database owner
// needs none).
class ErpDbTest : public testkit::DatabaseTest {
  protected:
    explicit ErpDbTest(const std::string& user = "kravo_admin") : DatabaseTest(user) {
        db.attach(host.get());
    }

    platform::db::Database db{"Data_Base"};
};
