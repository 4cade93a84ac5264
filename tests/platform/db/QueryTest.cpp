/*
 * Runs Query against a PostgreSQL test schema and checks the mapping of server columns to field
 * kinds, value conversion, navigation, search, bookmarks, cached edits, parameters, errors and
 * events. Tests that share the sample rows take a fixture that opens its query afresh for each
 * test, so cursor moves and cached edits don't leak into the next one. The others build their own
 * SQL on the plain fixture. Tests that edit rows switch cached updates on first, so a post or
 * delete changes the query's rows.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/db/DataSource.h"
#include "platform/values/Errors.h"
#include "tests/testkit/AttachedDatabaseTest.h"

using namespace platform::db;
using ::testing::ElementsAre;
using testkit::openQuery;

namespace {

using Queries = testkit::AttachedDatabaseTest;

class QueryOverSample : public testkit::AttachedDatabaseTest {
  protected:
    // Ordering by id makes record number and id agree, 1 to 4, until a test inserts or deletes.
    // The two computed columns follow the table's own nine, at indexes 9 and 10.
    std::unique_ptr<Query> q = openQuery({"select s.*, rpad(' ', 2) conector, count(*) over () total",
                                          "  from platform_test.sample s", " order by s.id"});
};

// Walks the query itself, not a copy: it starts from the first row wherever the cursor was and
// leaves the cursor at the end. A null comes back as an empty string.
std::vector<std::string> column(Query& q, const char* name) {
    std::vector<std::string> values;
    for (q.first(); !q.eof(); q.next())
        values.push_back(q.fieldByName(name).asString());
    return values;
}

}  // namespace

TEST_F(QueryOverSample, FieldsHaveTheKindsOfTheOracleMapping) {
    // The order matters as well as the kinds, since each entry is compared with the field at the
    // same index.
    const std::pair<const char*, FieldKind> expected[] = {
        {"ID", FieldKind::Float},         {"NAME", FieldKind::String},     {"AMOUNT", FieldKind::Float},
        {"CREATED", FieldKind::DateTime}, {"NOTES", FieldKind::Memo},      {"PHOTO", FieldKind::Blob},
        {"SMALL", FieldKind::SmallInt},   {"COUNTER", FieldKind::Integer}, {"FLAG", FieldKind::Boolean},
        {"CONECTOR", FieldKind::String},  {"TOTAL", FieldKind::LargeInt},
    };
    // Stops the test on a different count, because the loop below would otherwise index past the
    // end of the expected array.
    ASSERT_EQ(q->fieldCount(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < q->fieldCount(); ++i) {
        EXPECT_EQ(q->field(i).fieldName(), expected[i].first);
        EXPECT_EQ(q->field(i).kind(), expected[i].second)
            << expected[i].first << " is " << fieldKindName(q->field(i).kind());
    }
    EXPECT_EQ(q->fieldByName("NAME").size(), 40);
    // Comparing addresses shows that both spellings reach the same Field object, not two equal
    // ones.
    EXPECT_EQ(&q->fieldByName("Name"), &q->fieldByName("name"));
    EXPECT_THROW(q->fieldByName("missing"), DatabaseError);
}

TEST_F(Queries, ExpressionColumnsTakeTheKindOfTheirServerType) {
    const std::pair<const char*, FieldKind> cases[] = {
        {"cast(1.5 as float8)", FieldKind::Float},   {"cast(1.5 as float4)", FieldKind::Float},
        {"cast('x' as char(3))", FieldKind::String}, {"cast('x' as text)", FieldKind::String},
        {"current_date", FieldKind::DateTime},       {"statement_timestamp()", FieldKind::DateTime},
        {"cast(7 as oid)", FieldKind::Float},  // outside the type table: by its category, a number
        {"interval '1 day'", FieldKind::String},
    };
    // Each expression gets a query of its own, so one wrong kind is reported with its expression
    // and the remaining cases still run.
    for (const auto& [expression, kind] : cases) {
        auto q = openQuery({std::string("select ") + expression + " v from dual"});
        EXPECT_EQ(q->field(0).kind(), kind) << expression << " is " << fieldKindName(q->field(0).kind());
    }
}

TEST_F(Queries, QuotedAliasesKeepTheirCaseAndUnquotedNamesAreUpperCase) {
    // The server folds unquoted names to lower case and reports only the resulting name, so a
    // quoted "ativo" looks just like an unquoted one and comes out as ATIVO. A name holding a
    // capital can only have been quoted, which is why "Código" and "API" stay as written.
    auto q = openQuery(
        {"select id \"Código\", name \"API\", amount valor_total, 1 \"ativo\" from platform_test.sample"});
    std::vector<std::string> names;
    for (int i = 0; i < q->fieldCount(); ++i)
        names.push_back(q->field(i).fieldName());
    EXPECT_THAT(names, ElementsAre("Código", "API", "VALOR_TOTAL", "ATIVO"));
}

TEST_F(QueryOverSample, ValuesOfEveryKindAndNulls) {
    q->first();
    EXPECT_EQ(q->fieldByName("name").asString(), "Boi gordo");
    EXPECT_DOUBLE_EQ(q->fieldByName("amount").asFloat(), 1234.5);
    EXPECT_EQ(q->fieldByName("created").asDateTime(), DateTime::fromParts({2026, 3, 1, 8, 30, 0}));
    // The explicit length of 3 is needed: the value begins with a zero byte, and a plain C string
    // would end there and compare as empty.
    EXPECT_EQ(q->fieldByName("photo").asBytes().data, std::string("\x00\xff\x10", 3));
    EXPECT_EQ(q->fieldByName("counter").asInteger(), 100);
    EXPECT_TRUE(q->fieldByName("flag").asBoolean());

    q->next();
    // Indexes 1 to 8 are the nullable columns of the second row. The id at 0 and the computed
    // columns at 9 and 10 have values in every row.
    for (int i = 1; i < 9; ++i)
        EXPECT_TRUE(q->field(i).isNull()) << q->field(i).fieldName();
    // Reading a null is no error: it gives 0 as a number and "" as text, so isNull is the way to
    // tell it from a real zero or empty string.
    EXPECT_EQ(q->fieldByName("amount").asFloat(), 0);
    EXPECT_EQ(q->fieldByName("name").asString(), "");

    q->next();
    EXPECT_EQ(q->fieldByName("notes").asString().size(), 5000u);
    // An empty blob has the same bytes as a null one would give, but it must still count as a
    // value.
    EXPECT_EQ(q->fieldByName("photo").asBytes().data, "");
    EXPECT_FALSE(q->fieldByName("photo").isNull());
    EXPECT_EQ(q->fieldByName("amount").asString(), "-0.25");
}

TEST_F(QueryOverSample, ConversionErrorsNameTheField) {
    try {
        q->fieldByName("name").asInteger();
        // FAIL records the failure and returns from the test without throwing, so the handler
        // below doesn't catch it.
        FAIL() << "text read as an integer";
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "'Boi gordo' is not a valid integer value for field 'NAME'");
    }
}

TEST_F(QueryOverSample, NavigatesForwardAndBackward) {
    EXPECT_EQ(q->recordCount(), 4);
    EXPECT_TRUE(q->bof());
    EXPECT_EQ(q->recNo(), 1);
    // Besides checking the ids, this call leaves the cursor at the end, which the next two checks
    // rely on: eof is set while the record number stays on the last row, 4, rather than going to
    // 5.
    EXPECT_THAT(column(*q, "id"), ElementsAre("1", "2", "3", "4"));
    EXPECT_TRUE(q->eof());
    EXPECT_EQ(q->recNo(), 4);

    q->last();
    std::vector<std::string> backwards;
    // bof becomes true only when prior is called on the first row, not on arriving there, so row 1
    // is still collected before the loop ends.
    for (; !q->bof(); q->prior())
        backwards.push_back(q->fieldByName("id").asString());
    EXPECT_THAT(backwards, ElementsAre("4", "3", "2", "1"));

    // The loop has left bof set. A jump to a middle row must clear it, and record numbers count
    // from 1.
    q->setRecNo(3);
    EXPECT_EQ(q->fieldByName("name").asString(), "Novilha");
    EXPECT_FALSE(q->bof());
    EXPECT_FALSE(q->eof());
}

TEST_F(QueryOverSample, LocateFindsByValuesOrStaysPut) {
    // With both options "BOI" matches the start of "Boi gordo". The later lookups of "BOI" and
    // "Boi" without options show that neither relaxation is the default.
    EXPECT_TRUE(q->locate("name", {"BOI"}, {.caseInsensitive = true, .partialKey = true}));
    EXPECT_EQ(q->fieldByName("id").asInteger(), 1);
    // Field names are separated by semicolons and pair with the values in order. Row 1 also has
    // the flag set, but its amount is 1234.5, so both values are needed to reach row 4.
    EXPECT_TRUE(q->locate("flag;amount", {true, 10}));
    EXPECT_EQ(q->fieldByName("id").asInteger(), 4);
    // An empty Variant matches a null. The cursor goes back from row 4 to row 2, so the search
    // isn't limited to rows after the current one.
    EXPECT_TRUE(q->locate("name", {Variant()}));
    EXPECT_EQ(q->fieldByName("id").asInteger(), 2);
    EXPECT_TRUE(q->locate("created", {DateTime::fromParts({1999, 12, 31, 23, 59, 59})}));
    EXPECT_EQ(q->fieldByName("id").asInteger(), 3);

    EXPECT_FALSE(q->locate("name", {"BOI"}));  // case matters unless asked otherwise
    EXPECT_FALSE(q->locate("name", {"Boi"}));  // and so does the whole key
    // Two failed searches leave the cursor on the row found before them.
    EXPECT_EQ(q->fieldByName("id").asInteger(), 3);
    // Two fields with a single value is a misuse and raises, unlike a search that finds nothing,
    // which returns false.
    EXPECT_THROW(q->locate("name;id", {"Boi gordo"}), DatabaseError);
}

// Text read in place: the server's text of unchanged values only. A null, the row being edited, a row
// changed in the cache and an inserted one give nothing, so that the caller reads the value instead.
TEST_F(QueryOverSample, RowTextIsTheServersTextOfUnchangedValuesOnly) {
    const int name = q->fieldByName("name").index();
    const int amount = q->fieldByName("amount").index();
    // Rows count from 0 here, unlike recNo and setRecNo, so row 2 below is the record with id 3.
    EXPECT_EQ(q->rowText(0, name), "Boi gordo");
    EXPECT_EQ(q->rowText(2, amount), "-0.25");
    EXPECT_EQ(q->rowText(1, name), std::nullopt) << "a null";

    q->setCachedUpdates(true);
    q->first();
    q->edit();
    q->fieldByName("name").setValue("Boi editado");
    EXPECT_EQ(q->rowText(0, name), std::nullopt) << "the row being edited";
    q->post();
    EXPECT_EQ(q->rowText(0, name), std::nullopt) << "a row changed in the cache";
    // rowValue covers the case that rowText declines and returns the cached edit.
    EXPECT_EQ(q->rowValue(0, name).toString(), "Boi editado");
    EXPECT_EQ(q->rowText(2, amount), "-0.25") << "an unchanged row once the row list is built";

    q->append();
    q->fieldByName("id").setValue(9);
    q->fieldByName("name").setValue("Bezerro");
    q->post();
    // Append puts the new row last, at recordCount() - 1. One past that is out of range and throws
    // instead of returning nothing.
    EXPECT_EQ(q->rowText(q->recordCount() - 1, name), std::nullopt) << "an inserted row";
    EXPECT_THROW(q->rowText(q->recordCount(), name), std::out_of_range);
}

TEST_F(QueryOverSample, BookmarksSurviveEditsAndDieWithTheirRow) {
    q->setCachedUpdates(true);
    q->setRecNo(3);
    const Bookmark third = q->bookmark();
    q->first();
    // The new row goes in before the first one, so the bookmarked row moves from record 3 to 4
    // while its bookmark still leads to it.
    q->insert();
    q->fieldByName("id").setValue(9);
    q->post();
    q->gotoBookmark(third);
    EXPECT_EQ(q->fieldByName("name").asString(), "Novilha");
    EXPECT_EQ(q->recNo(), 4);

    q->deleteRecord();
    EXPECT_FALSE(q->bookmarkValid(third));
    EXPECT_THROW(q->gotoBookmark(third), DatabaseError);
}

// Rows as read carry bookmarks of their own opening: a bookmark of an earlier opening leads nowhere,
// and one taken before any change leads to its row after rows were inserted and deleted.
TEST_F(QueryOverSample, BookmarksOfUnchangedRowsBelongToTheirOpening) {
    q->setRecNo(2);
    const Bookmark second = q->bookmark();
    EXPECT_TRUE(q->bookmarkValid(second));
    q->close();
    q->open();
    EXPECT_FALSE(q->bookmarkValid(second));
    EXPECT_THROW(q->gotoBookmark(second), DatabaseError);

    // The rows become 2, 3, 4 and 9: deleting the first moves the bookmarked row from record 4 to
    // 3, and the appended one comes after it.
    q->setCachedUpdates(true);
    q->last();
    const Bookmark last = q->bookmark();
    q->first();
    q->deleteRecord();
    q->append();
    q->fieldByName("id").setValue(9);
    q->post();
    q->gotoBookmark(last);
    EXPECT_EQ(q->fieldByName("name").asString(), "boi magro");
    EXPECT_EQ(q->recNo(), 3);
    EXPECT_EQ(q->rowValue(2, q->fieldByName("name").index()).toString(), "boi magro");
}

TEST_F(Queries, ChangingTheSqlClosesAndKeepsParametersThatRemain) {
    Query q;
    q.sql().add("select name from platform_test.sample where id = :id and name like :pattern");
    q.paramByName("id").setFloat(1);
    q.paramByName("pattern").setString("Boi%");
    q.open();
    EXPECT_EQ(q.field(0).asString(), "Boi gordo");

    // The name is matched without regard to case, so :ID keeps the 1 given to :id. The new :other
    // starts unbound, and :pattern is gone with its value.
    q.sql().setText("select name from platform_test.sample where id = :ID or id = :other");
    EXPECT_FALSE(q.active());
    ASSERT_EQ(q.params().count(), 2);
    EXPECT_EQ(q.params()[0].value().toDouble(), 1);
    EXPECT_FALSE(q.paramByName("other").bound());
    EXPECT_THROW(q.paramByName("pattern"), DatabaseError);
}

TEST_F(Queries, RefusedStatementRaisesTheServerMessageAndTheConnectionStaysUsable) {
    Query bad;
    bad.sql().add("select * from platform_test.nothing_here");
    try {
        bad.open();
        FAIL() << "the server accepted a missing table";
    } catch (const DatabaseError& e) {
        EXPECT_STREQ(e.what(), "relation \"platform_test.nothing_here\" does not exist");
        // 42P01 is PostgreSQL's code for an undefined table; callers can test it without parsing
        // the message.
        EXPECT_EQ(e.sqlState(), "42P01");
    }
    auto good = openQuery({"select count(*) from platform_test.sample"});
    EXPECT_EQ(good->field(0).asInteger(), 4);
}

TEST_F(Queries, UnsetParameterIsRefusedBeforeAnythingIsSent) {
    Query q;
    q.sql().add("insert into platform_test.call_log (what, amount) values (:what, :amount)");
    q.paramByName("what").setString("meio registro");
    try {
        q.execSql();
        FAIL() << "a statement with an unset parameter ran";
    } catch (const DatabaseError& e) {
        EXPECT_STREQ(e.what(), "Parameter 'amount' has no value");
    }
    EXPECT_EQ(onHost("select count(*) from platform_test.call_log"), "0");
}

TEST_F(Queries, EventsAndDataSourceNotificationsFollowTheQuery) {
    std::vector<std::string> events;
    Query q;
    q.beforeOpen = [&](Query&) { events.push_back("beforeOpen"); };
    q.afterOpen = [&](Query&) { events.push_back("afterOpen"); };
    q.afterScroll = [&](Query&) { events.push_back("afterScroll"); };
    // Runs inside append, before its afterScroll, so the default description is already in place
    // when append returns.
    q.onNewRecord = [&](Query& self) {
        events.push_back("newRecord");
        self.fieldByName("description").setValue("novo lote");
    };
    q.beforePost = [&](Query&) { events.push_back("beforePost"); };
    q.afterPost = [&](Query&) { events.push_back("afterPost"); };
    q.beforeDelete = [&](Query&) { events.push_back("beforeDelete"); };
    q.afterDelete = [&](Query&) { events.push_back("afterDelete"); };
    q.sql().setText("select id, description from platform_test.lot order by id");
    q.setCachedUpdates(true);

    DataSource source(&q);
    std::vector<DataSetState> states;
    int dataChanges = 0;
    source.onStateChange = [&] { states.push_back(q.state()); };
    source.onDataChange = [&](const Field*) { ++dataChanges; };

    q.open();
    q.next();
    q.append();
    EXPECT_EQ(q.fieldByName("description").asString(), "novo lote");
    q.fieldByName("id").setValue(4);
    q.post();
    q.deleteRecord();
    // By call: open gives the first three, next one scroll, append newRecord and a scroll, post
    // its pair, and delete its pair followed by a scroll to the row that takes over.
    EXPECT_THAT(events, ElementsAre("beforeOpen", "afterOpen", "afterScroll", "afterScroll", "newRecord",
                                    "afterScroll", "beforePost", "afterPost", "beforeDelete", "afterDelete",
                                    "afterScroll"));
    // Open, append and post each change the state once. Moving and deleting leave it at Browse, so
    // they add nothing.
    EXPECT_THAT(states, ElementsAre(DataSetState::Browse, DataSetState::Insert, DataSetState::Browse));

    dataChanges = 0;
    // Two moves while controls are disabled are held back and reach the data source as a single
    // change when controls are enabled again.
    q.disableControls();
    q.first();
    q.next();
    EXPECT_EQ(dataChanges, 0);
    q.enableControls();
    EXPECT_EQ(dataChanges, 1);
}

TEST_F(Queries, BeforePostCanRefuseTheRecord) {
    auto q = std::make_unique<Query>();
    q->sql().add("select id, description from platform_test.lot order by id");
    q->setCachedUpdates(true);
    q->beforePost = [](Query& self) {
        if (self.fieldByName("description").isNull())
            throw std::runtime_error("Descrição obrigatória");
    };
    q->open();
    q->edit();
    q->fieldByName("description").clear();
    EXPECT_THROW(q->post(), std::runtime_error);
    // An exception from beforePost leaves the edit open with its values, so the user could correct
    // the record. Cancel then restores the old description, and nothing is left pending.
    EXPECT_EQ(q->state(), DataSetState::Edit);
    q->cancel();
    EXPECT_EQ(q->fieldByName("description").asString(), "lote um");
    EXPECT_FALSE(q->updatesPending());
}
