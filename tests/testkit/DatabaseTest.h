#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/testkit/TestDatabase.h"

namespace testkit {

// A test on a fresh copy of the reference database: the host's connection, which the module works
// through, and a session of the database owner's own, opened on first use, for what the test
// arranges or checks outside the module. The owner's session sees committed data only.
class DatabaseTest : public ::testing::Test {
  protected:
    // The host logs in as the database owner ("postgres") or as a demo user, whose session has the
    // role KRAVO_USER enabled as the ERP's host enables it.
    explicit DatabaseTest(const std::string& hostUser = "postgres");

    std::string onHost(const std::string& sql) { return scalar(host.get(), sql); }
    std::string asOwner(const std::string& sql) { return scalar(ownerSession(), sql); }
    void execAsOwner(const std::string& sql) { exec(ownerSession(), sql); }
    Rows rowsAsOwner(const std::string& sql) { return rows(ownerSession(), sql); }
    PGconn* ownerSession();

    TestDatabase database;
    Connection host;

  private:
    Connection owner_;
};

}  // namespace testkit
