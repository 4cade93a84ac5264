#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "tests/testkit/TestDatabase.h"

// "Data_Base" working through a host connection to a fresh copy of the reference database, logged
// on as a demo user who administers every API, with the role the host enables (the database owner
// needs none).
class ErpDbTest : public ::testing::Test {
  protected:
    explicit ErpDbTest(const std::string& user = "kravo_admin")
        : host(user == "postgres" ? database.connect(user) : database.connectWithRole(user)) {
        db.attach(host.get());
    }

    // On a connection of the test's own, as the database owner.
    std::string asOwner(const std::string& sql) {
        if (!owner)
            owner = database.connect();
        return testkit::scalar(owner.get(), sql);
    }
    void execAsOwner(const std::string& sql) {
        if (!owner)
            owner = database.connect();
        testkit::exec(owner.get(), sql);
    }

    testkit::TestDatabase database;
    testkit::Connection host;
    testkit::Connection owner;
    platform::db::Database db{"Data_Base"};
};
