#pragma once

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "tests/testkit/DatabaseTest.h"

// A test with the module's connection "Data_Base" working through a host connection to the test
// database, as the host hands it over.
class DbTest : public testkit::DatabaseTest {
  protected:
    DbTest() { db.attach(host.get()); }

    // What another session sees: committed data only.
    std::string committed(const std::string& sql) { return asOwner(sql); }

    platform::db::Database db{"Data_Base"};
};

// A query on "Data_Base" with the given lines, opened.
inline std::unique_ptr<platform::db::Query> openQuery(std::initializer_list<std::string> lines) {
    auto q = std::make_unique<platform::db::Query>();
    for (const std::string& line : lines)
        q->sql().add(line);
    q->open();
    return q;
}
