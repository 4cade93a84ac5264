/*
 * Checks that edits to a query's rows stay in memory until applyUpdates writes them through the
 * statements of an UpdateSql object. Most tests change rows of the sample table, apply or cancel
 * the changes, and compare the query's rows with what the database holds. A failed apply must
 * leave the database as it was and the changes pending, so that they can be corrected and applied
 * again. The tests on CachedEditing build their own queries for cases the sample query does not
 * cover.
 */
#include <gtest/gtest.h>

#include "platform/db/UpdateSql.h"
#include "platform/values/Errors.h"
#include "tests/testkit/AttachedDatabaseTest.h"

using namespace platform::db;
using testkit::openQuery;

namespace {

using CachedEditing = testkit::AttachedDatabaseTest;

// A browse query over the sample table, edited in the cache and written by its update statements.
class CachedUpdates : public testkit::AttachedDatabaseTest {
  protected:
    // The where clauses take :OLD_id, the id as read, while :name and :amount take the edited
    // values. Cached updates and the update object are set before the query is opened.
    CachedUpdates() {
        update.modifySql().add(
            "update platform_test.sample set name = :name, amount = :amount where id = :OLD_id");
        update.insertSql().add(
            "insert into platform_test.sample (id, name, amount) values (:id, :name, :amount)");
        update.deleteSql().add("delete from platform_test.sample where id = :OLD_id");
        q.sql().add("select id, name, amount from platform_test.sample order by id");
        q.setCachedUpdates(true);
        q.setUpdateObject(&update);
        q.open();
    }

    // Joins the rows as id:name:amount in id order, with '-' for a null. Without coalesce a null
    // would make the whole row's text null, and string_agg would leave that row out.
    std::string committedRows() {
        return asOwner(
            "select string_agg(id || ':' || coalesce(name, '-') || ':' || coalesce(amount::text, '-'), ' '"
            " order by id) from platform_test.sample");
    }

    // Renames row 1, inserts row 5 and deletes row 4, in the cache only.
    void changeThreeRows(double newId = 5) {
        // Appending moves the query to the new row, so row 4 has to be located before the delete.
        // A failed ASSERT leaves only this helper, and the calling test goes on.
        q.first();
        q.edit();
        q.fieldByName("name").setValue("Boi gordíssimo");
        q.post();
        q.append();
        q.fieldByName("id").setValue(newId);
        q.fieldByName("name").setValue("Bezerro");
        // Given as text with a decimal comma; it reaches the table as 12.5.
        q.fieldByName("amount").setValue("12,5");
        q.post();
        ASSERT_TRUE(q.locate("id", {4}));
        q.deleteRecord();
    }

    static constexpr const char* kOriginal = "1:Boi gordo:1234.5 2:-:- 3:Novilha:-0.25 4:boi magro:10";
    // Declared before the query that points to it: members are destroyed in reverse order, so the
    // query goes first.
    UpdateSql update;
    Query q;
};

}  // namespace

TEST_F(CachedUpdates, EditsInsertsAndDeletesAreWrittenInOneTransaction) {
    changeThreeRows();
    EXPECT_TRUE(q.updatesPending());
    // Posting a row changes the cache only, so the table still has its first content.
    EXPECT_EQ(committedRows(), kOriginal);

    db.applyUpdates({&q});
    EXPECT_FALSE(db.inTransaction());
    EXPECT_FALSE(q.updatesPending());
    EXPECT_EQ(committedRows(), "1:Boi gordíssimo:1234.5 2:-:- 3:Novilha:-0.25 5:Bezerro:12.5");

    // What was written is now what the rows hold as read.
    q.first();
    EXPECT_EQ(q.fieldByName("name").oldValue().toString(), "Boi gordíssimo");
    // Four rows as read, one added and one deleted.
    EXPECT_EQ(q.recordCount(), 4);
}

// The rename and the delete are valid by themselves, so finding the table unchanged proves that
// the three changes stand or fall together.
TEST_F(CachedUpdates, AFailureInTheMiddleRollsEverythingBackAndKeepsTheCache) {
    changeThreeRows(/*newId=*/2);  // the insert collides with row 2
    EXPECT_THROW(db.applyUpdates({&q}), DatabaseError);
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(committedRows(), kOriginal);
    EXPECT_TRUE(q.updatesPending());

    // Located by name, because two rows in the cache have id 2 at this point. Only the id is
    // corrected, and the second apply must still write the rename and the delete.
    ASSERT_TRUE(q.locate("name", {"Bezerro"}));
    q.edit();
    q.fieldByName("id").setValue(6);
    q.post();
    db.applyUpdates({&q});
    EXPECT_EQ(committedRows(), "1:Boi gordíssimo:1234.5 2:-:- 3:Novilha:-0.25 6:Bezerro:12.5");
}

TEST_F(CachedUpdates, CancelUpdatesBringsBackTheRowsAsRead) {
    changeThreeRows();
    q.cancelUpdates();
    EXPECT_FALSE(q.updatesPending());
    std::string rows;
    for (q.first(); !q.eof(); q.next())
        rows += q.fieldByName("id").asString() + ":" + q.fieldByName("name").asString() + " ";
    // The deleted row 4 is back, the added row is gone, and the null name of row 2 reads as empty
    // text.
    EXPECT_EQ(rows, "1:Boi gordo 2: 3:Novilha 4:boi magro ");
}

TEST_F(CachedUpdates, OldAndNewValuesWhileEditing) {
    q.first();
    q.edit();
    q.fieldByName("amount").setValue(99);
    EXPECT_EQ(q.fieldByName("amount").oldValue().toString(), "1234.5");
    EXPECT_EQ(q.fieldByName("amount").newValue().toString(), "99");
    q.post();
    EXPECT_EQ(q.updateStatus(), UpdateStatus::Modified);
    // Posting does not move the old value: it stays what was read until the change is applied.
    EXPECT_EQ(q.fieldByName("amount").oldValue().toString(), "1234.5");

    q.append();
    // An added row was never read, so it has no old value. Text that is no number is refused when
    // it is set, before any post.
    EXPECT_TRUE(q.fieldByName("amount").oldValue().isNull());
    EXPECT_THROW(q.fieldByName("amount").setValue("muito"), ConversionError);
}

TEST_F(CachedUpdates, ARowChangedMeanwhileIsNotWrittenSilently) {
    q.first();
    q.deleteRecord();
    // Removes the row behind the query's back, so the pending delete finds nothing. Each change
    // must affect exactly one row, and zero is reported as an error with the change kept.
    asOwner("delete from platform_test.sample where id = 1 returning id");
    try {
        db.applyUpdates({&q});
        FAIL() << "a delete of a row that no longer exists passed";
    } catch (const DatabaseError& e) {
        EXPECT_STREQ(e.what(), "Update failed: 0 rows affected instead of 1");
    }
    EXPECT_TRUE(q.updatesPending());
}

TEST_F(CachedEditing, BlobModifiedFlagFollowsTheEditOfAMemoOrBlob) {
    UpdateSql none;
    Query q;
    q.sql().add("select id, name, notes, photo from platform_test.sample order by id");
    q.setCachedUpdates(true);
    q.setUpdateObject(&none);
    q.open();
    q.edit();
    q.fieldByName("name").setValue("outro");
    // The flag belongs to each field: changing the name leaves it unset for the notes. Posting
    // clears it.
    EXPECT_FALSE(q.fieldByName("notes").blobModified());
    q.fieldByName("notes").setValue("nova observação");
    q.fieldByName("photo").setValue(Bytes{"\x01\x02"});
    EXPECT_TRUE(q.fieldByName("notes").blobModified());
    EXPECT_TRUE(q.fieldByName("photo").blobModified());
    q.post();
    EXPECT_FALSE(q.fieldByName("notes").blobModified());
}

// The condition 1 = 0 yields the columns without any row, and the query then serves as a small
// table in memory. Applying statements that hold only comments does not fail for want of an
// affected row, and the rows stay as edited: of NOME and VALOR, the first is deleted and one
// remains.
TEST_F(CachedEditing, CommentOnlyUpdateStatementsKeepRowsInMemory) {
    UpdateSql comments;
    comments.modifySql().add("/* inserido para permitir alterar */");
    comments.insertSql().add("/* inserido para permitir inserir */");
    comments.deleteSql().add("/* inserido para permitir excluir */");
    Query criteria;
    criteria.sql().setText(
        "select  rpad(' ',2) conector, \n           rpad(' ',30) campo,\n           rpad(' ',40) valor1\n"
        "    from dual\nwhere 1 = 0");
    criteria.setCachedUpdates(true);
    criteria.setUpdateObject(&comments);
    criteria.open();
    EXPECT_TRUE(criteria.isEmpty());
    for (const char* field : {"NOME", "VALOR"}) {
        criteria.append();
        criteria.fieldByName("campo").setValue(field);
        criteria.post();
    }
    criteria.first();
    criteria.deleteRecord();
    db.applyUpdates({&criteria});
    EXPECT_EQ(criteria.recordCount(), 1);
    EXPECT_EQ(criteria.fieldByName("campo").asString(), "VALOR");
}

// Without setCachedUpdates(true) a query can be read but neither edited nor appended to.
TEST_F(CachedEditing, EditingWithoutCachedUpdatesIsRefused) {
    auto q = openQuery({"select id from platform_test.lot"});
    EXPECT_THROW(q->edit(), DatabaseError);
    EXPECT_THROW(q->append(), DatabaseError);
}
