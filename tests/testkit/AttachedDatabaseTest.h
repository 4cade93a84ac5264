#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "tests/testkit/DatabaseTest.h"

namespace testkit {

// The module's connection "Data_Base" working through the host's connection to a fresh copy of the
// reference database, as the host hands it over, logged on as the given user.
class AttachedDatabaseTest : public DatabaseTest {
  protected:
    explicit AttachedDatabaseTest(const std::string& hostUser = "postgres") : DatabaseTest(hostUser) {
        db.attach(host.get());
    }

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

}  // namespace testkit
