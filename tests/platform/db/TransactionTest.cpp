/*
 * Checks that a Transaction guard commits only when told to, rolls back when its scope ends
 * otherwise, and leaves no transaction open in either case. Work runs through db, while results
 * are read from another session, which sees only committed rows.
 */
#include <gtest/gtest.h>

#include "platform/db/Transaction.h"
#include "platform/values/Errors.h"
#include "tests/testkit/AttachedDatabaseTest.h"

using namespace platform::db;

namespace {

class TransactionGuard : public testkit::AttachedDatabaseTest {
  protected:
    void insertLot(int id, const char* description) {
        Query insert;
        insert.sql().add("insert into platform_test.lot (id, description) values (:id, :d)");
        insert.paramByName("id").setFloat(id);
        insert.paramByName("d").setString(description);
        insert.execSql();
    }
    // The lots added by a test, as another session sees them.
    std::string committedLots() {
        // Ids up to 6 are left out so that only rows added by a test count. string_agg gives null
        // over no rows, which coalesce turns into "-".
        return asOwner(
            "SELECT coalesce(string_agg(description, ',' ORDER BY id), '-') FROM platform_test.lot WHERE id "
            "> 6");
    }
};

}  // namespace

TEST_F(TransactionGuard, CommitsWhatItBeganAndRollsBackWhenLeftWithoutACommit) {
    {
        Transaction transaction(db);
        EXPECT_TRUE(db.inTransaction());
        insertLot(7, "gravado");
        EXPECT_EQ(committedLots(), "-");
        transaction.commit();
    }
    EXPECT_FALSE(db.inTransaction());
    // The exception leaves the block before any commit, so the guard's destructor rolls lot 8 back
    // during unwinding.
    EXPECT_THROW(
        {
            Transaction transaction(db);
            insertLot(8, "desfeito");
            throw DatabaseError("falha no meio");
        },
        DatabaseError);
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(committedLots(), "gravado");
}

TEST_F(TransactionGuard, AdoptsTheTransactionTheHostOpenedAndEndsItAllTheSame) {
    const struct {
        bool commit;
        const char* committed;
    } cases[] = {{true, "do host,da guarda"}, {false, "-"}};
    for (const auto& c : cases) {
        // BEGIN goes straight through the host's connection, so the guard finds a transaction
        // already open. Ending it settles the host's row too: both lots are committed, or neither
        // is.
        testkit::exec(host.get(),
                      "BEGIN; insert into platform_test.lot (id, description) values (7, 'do host')");
        {
            Transaction transaction(db);
            insertLot(8, "da guarda");
            if (c.commit)
                transaction.commit();
        }
        EXPECT_FALSE(db.inTransaction());
        EXPECT_EQ(committedLots(), c.committed) << (c.commit ? "committed" : "left");
        // Each case inserts lot 7 again, so the committed rows must go first.
        testkit::exec(host.get(), "delete from platform_test.lot where id > 6");
    }
}

TEST_F(TransactionGuard, ACommitRefusedByTheServerLeavesNoTransactionOpen) {
    // A deferred foreign key is checked at commit, so inserting the missing lot 99 succeeds and
    // the error comes from commit itself.
    testkit::exec(host.get(),
                  "CREATE TABLE platform_test.deferred (lot_id int REFERENCES platform_test.lot (id)"
                  " DEFERRABLE INITIALLY DEFERRED)");
    {
        Transaction transaction(db);
        Query orphan;
        orphan.sql().add("insert into platform_test.deferred (lot_id) values (99)");
        orphan.execSql();
        EXPECT_THROW(transaction.commit(), DatabaseError);
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(asOwner("SELECT count(*) FROM platform_test.deferred"), "0");
}
