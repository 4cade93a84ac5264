/*
 * Runs Oracle-style SQL through Query against a live PostgreSQL test database and checks what the
 * server makes of it. A test writes its text into sql(), binds values by name, and calls open()
 * for rows or execSql() for effects. Results come from the query's own fields, or from onHost and
 * asOwner, whose text is already PostgreSQL. Many expected values rest on seeded rows: lots 1 to
 * 3, and weighings 10 to 12, two of which belong to lot 1.
 */
#include <gtest/gtest.h>

#include "platform/oracle/OracleTranslation.h"
#include "platform/values/Errors.h"
#include "tests/testkit/AttachedDatabaseTest.h"

using namespace platform::db;
using testkit::openQuery;

namespace {

// The first column of the first row of an Oracle query, as text.
std::string firstValue(Query& q) {
    // Opens the query itself, so parameters must be bound before the call, and the statement has
    // to return a row.
    q.open();
    return q.field(0).asString();
}

// Tests expect call_log to hold just their own calls and the seeded rows to be untouched, so one
// test's changes must not reach the next.
class Translation : public testkit::AttachedDatabaseTest {};

}  // namespace

TEST_F(Translation, SysdateIsTheServerClockInWholeSeconds) {
    auto q = openQuery({"SELECT SYSDATE \"Data\" FROM DUAL"});
    Field& data = q->fieldByName("Data");
    EXPECT_EQ(data.kind(), FieldKind::DateTime);
    // PostgreSQL's clock carries microseconds while an Oracle DATE stops at seconds, so the
    // translation has to cut the fraction off.
    EXPECT_EQ(data.asDateTime().parts().millisecond, 0);
    EXPECT_EQ(data.asDateTime().isoText(),
              onHost("SELECT to_char(statement_timestamp(), 'YYYY-MM-DD HH24:MI:SS')"));
}

// CALL_COUNT is written like a column, and PostgreSQL would read it as one unless the translation
// adds parentheses. The fields are then found as "r" and "n" although the aliases are in upper
// case.
TEST_F(Translation, PackageMembersAreCalledWithAndWithoutArguments) {
    Query q;
    q.sql().add("SELECT KRAVO.PKG_PLATFORM_TEST.TWICE(:v) R, KRAVO.PKG_PLATFORM_TEST.CALL_COUNT N FROM DUAL");
    q.paramByName("v").setFloat(21);
    q.open();
    EXPECT_EQ(q.fieldByName("r").asString(), "42");
    EXPECT_EQ(q.fieldByName("n").asInteger(), 0);
}

// A block holding one call turns into a CALL with placeholders, so text, number and date are bound
// rather than written into the statement.
TEST_F(Translation, SingleCallBlockBindsItsParameters) {
    Query q;
    q.sql().add("begin");
    q.sql().add("  kravo.pkg_platform_test.record_call(:p_what,");
    q.sql().add("                                     :p_amount, :p_at);");
    q.sql().add("end;");
    q.paramByName("p_what").setString("pesagem");
    q.paramByName("p_amount").setFloat(250.75);
    q.paramByName("p_at").setDateTime(DateTime::fromParts({2026, 3, 1, 8, 30, 15}));
    q.execSql();
    EXPECT_EQ(onHost("SELECT what || ' ' || amount || ' ' || at_time FROM platform_test.call_log"),
              "pesagem 250.75 2026-03-01 08:30:15");
}

// The last spelling already has its parentheses and must not get a second pair.
TEST_F(Translation, CallsWithoutArgumentsGetEmptyParentheses) {
    for (const char* block :
         {"BEGIN KRAVO.PKG_PLATFORM_TEST.RECORD_NOTHING; END;", "BEGIN\n  PLATFORM_TEST.TOUCH;\nEND;",
          "  BEGIN\n     platform_test.touch();\n  END;"}) {
        Query q;
        q.sql().setText(block);
        q.execSql();
    }
    // Ordering by seq proves that each block ran once and in turn.
    EXPECT_EQ(onHost("SELECT string_agg(what, ',' ORDER BY seq) FROM platform_test.call_log"),
              "nothing,touch,touch");
}

// PostgreSQL's DO takes no bind parameters, so the values are written into the block. The
// apostrophe and the negative number are the values that break if quoted or placed carelessly.
TEST_F(Translation, BlockOfSeveralStatementsRunsWithItsParametersAsLiterals) {
    Query q;
    q.sql().add(
        "BEGIN  KRAVO.PKG_PLATFORM_TEST.record_call(:what, :amount, NULL);  DELETE PLATFORM_TEST.WEIGHING "
        "WHERE LOT_ID = :lot;END;");
    q.paramByName("what").setString("it's done");
    q.paramByName("amount").setFloat(-1.5);
    q.paramByName("lot").setFloat(1);
    q.execSql();
    // Lot 1 owns two of the three weighings, so one is left.
    EXPECT_EQ(onHost("SELECT count(*) FROM platform_test.weighing"), "1");
    EXPECT_EQ(onHost("SELECT what || '|' || amount FROM platform_test.call_log"), "it's done|-1.5");
}

// Oracle lets DELETE omit FROM, PostgreSQL does not. The digits are parameter names here, looked
// up as "1" and "2".
TEST_F(Translation, DeleteWithoutFromAndNumberedParameters) {
    Query q;
    q.sql().add("delete platform_test.weighing where lot_id = :1 and weight > :2");
    q.paramByName("1").setFloat(1);
    q.paramByName("2").setFloat(255);
    q.execSql();
    EXPECT_EQ(q.rowsAffected(), 1);
    EXPECT_EQ(onHost("SELECT string_agg(id::text, ',' ORDER BY id) FROM platform_test.weighing"), "10,12");
}

// The marked filter on weight has to move into the ON clause along with the join condition. Left
// in WHERE, it would compare a null weight for lot 3 and drop that lot.
TEST_F(Translation, OuterJoinMarksBecomeLeftJoins) {
    Query q;
    q.sql().add("SELECT l.description, w.weight");
    q.sql().add("  FROM platform_test.lot l, platform_test.weighing w, platform_test.lot l2");
    q.sql().add(" WHERE w.lot_id(+) = l.id AND w.weight (+) > :min");
    q.sql().add("   AND l2.id = l.id AND l.id BETWEEN 1 AND 3");
    q.sql().add(" ORDER BY l.id, w.weight");
    q.paramByName("min").setFloat(255);
    q.open();
    std::vector<std::string> rows;
    for (q.first(); !q.eof(); q.next())
        rows.push_back(q.field(0).asString() + "=" + q.field(1).asString());
    // Lot 1 has a second weighing that is not above 255, so it shows 260 alone; lot 3 has none and
    // shows an empty weight.
    EXPECT_EQ(rows, (std::vector<std::string>{"lote um=260", "lote dois=300", "lote três="}));
}

TEST_F(Translation, OuterJoinInsideASubquery) {
    auto q =
        openQuery({"select count(*) from (select l.id from platform_test.lot l, platform_test.weighing w",
                   "where l.id = w.lot_id(+)) x"});
    // Two rows for lot 1, one for lot 2 and one unmatched for lot 3; an inner join would give 3.
    EXPECT_EQ(q->field(0).asString(), "4");
}

TEST_F(Translation, SetRoleChecksThePasswordAndKeepsItOutOfTheText) {
    ParamList none;
    const PgStatement st =
        translateOracle("SET ROLE PLATFORM_TEST_ROLE IDENTIFIED BY S3CRETROLEPASSWORD", none);
    EXPECT_EQ(st.sql.find("S3CRET"), std::string::npos);

    Query wrong;
    wrong.sql().add("SET ROLE PLATFORM_TEST_ROLE IDENTIFIED BY WRONGPASSWORD1");
    try {
        wrong.execSql();
        FAIL() << "a wrong password was accepted";
    } catch (const DatabaseError& e) {
        // The error must name the role, to be of use, but not repeat the password.
        EXPECT_EQ(std::string(e.what()).find("WRONGPASSWORD1"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("PLATFORM_TEST_ROLE"), std::string::npos) << e.what();
    }

    Query right;
    right.sql().add("SET ROLE PLATFORM_TEST_ROLE IDENTIFIED BY S3CRETROLEPASSWORD");
    right.execSql();
    EXPECT_EQ(onHost("SELECT current_user"), "platform_test_role");
}

TEST_F(Translation, SetRoleBindsAPasswordParameter) {
    Query role;
    role.sql().add("SET ROLE PLATFORM_TEST_ROLE IDENTIFIED BY :senha");
    role.paramByName("senha").setString("S3CRETROLEPASSWORD");
    const PgStatement st = translateOracle(role.sql().text(), role.params());
    // The role name takes the first placeholder as a fixed text, which leaves the second for the
    // bound password.
    EXPECT_EQ(st.sql, "SELECT oracompat.set_role($1, $2)");
    role.execSql();
    EXPECT_EQ(onHost("SELECT current_user"), "platform_test_role");
}

TEST_F(Translation, NamedParameterUsedTwiceKeepsOneType) {
    Query q;
    q.sql().add("select :a + :a total, :1 || '-' || :2 joined from dual");
    q.paramByName("a").setFloat(1.25);
    q.paramByName("1").setString("x");
    q.paramByName("2").setInteger(7);
    EXPECT_EQ(q.params().count(), 3);
    q.open();
    EXPECT_EQ(q.fieldByName("total").asString(), "2.5");
    EXPECT_EQ(q.fieldByName("joined").asString(), "x-7");
}

TEST_F(Translation, DoubledColonsInCommentsAreNoParameters) {
    Query q;
    q.sql().add("select 1 one from dual");
    q.sql().add("/*API(R) where id = ::ID API(R)*/");
    q.sql().add("-- :NOT_A_PARAM either");
    // Counted before opening: a comment is one token, so neither colon form inside it asks for a
    // value.
    EXPECT_EQ(q.params().count(), 0);
    EXPECT_EQ(firstValue(q), "1");
}

// Null joins as empty text, a substr start of 0 counts as 1, and date arithmetic is in days: half
// a day before 1 March is noon on 28 February.
TEST_F(Translation, OracleBehaviourKeptOnTheServer) {
    const struct {
        const char* oracle;
        const char* expected;
    } cases[] = {
        {"select 'a' || null || 'b' from dual", "ab"},
        {"select substr('abcdef', 0, 3) from dual", "abc"},
        {"select to_char(to_date('01/03/2026','dd/mm/yyyy') - 0.5, 'dd/mm/yyyy hh24:mi') from dual",
         "28/02/2026 12:00"},
        {"select to_char(to_date('28/02/2026','dd/mm/yyyy') + 1, 'dd/mm/yyyy') from dual", "01/03/2026"},
    };
    for (const auto& c : cases) {
        Query q;
        q.sql().add(c.oracle);
        EXPECT_EQ(firstValue(q), c.expected) << c.oracle;
    }
}

// Oracle treats an empty string as null, so nvl must fall through to its second argument.
TEST_F(Translation, EmptyTextParameterIsNull) {
    Query q;
    q.sql().add("select nvl(:t, 'era nulo') from dual");
    q.paramByName("t").setString("");
    EXPECT_EQ(firstValue(q), "era nulo");
}

// After an error PostgreSQL refuses further statements in the transaction unless the failure is
// undone to a savepoint. The insert of id 8 works only if the duplicate was undone alone, leaving
// id 7 in place.
TEST_F(Translation, FailedStatementInsideATransactionRollsBackAlone) {
    db.startTransaction();
    Query insert;
    insert.sql().add("insert into platform_test.lot (id, description) values (:id, :d)");
    insert.paramByName("id").setFloat(7);
    insert.paramByName("d").setString("antes");
    insert.execSql();
    insert.paramByName("id").setFloat(1);  // duplicate key
    EXPECT_THROW(insert.execSql(), DatabaseError);
    EXPECT_TRUE(db.inTransaction());
    insert.paramByName("id").setFloat(8);
    insert.paramByName("d").setString("depois");
    insert.execSql();
    db.commit();
    EXPECT_EQ(asOwner("SELECT string_agg(description, ',' ORDER BY id) FROM platform_test.lot WHERE id > 6"),
              "antes,depois");
}

TEST_F(Translation, UserIsTheUserLoggedOnAlsoAfterSetRole) {
    Query role;
    role.sql().add("SET ROLE PLATFORM_TEST_ROLE IDENTIFIED BY S3CRETROLEPASSWORD");
    role.execSql();
    auto q = openQuery({"select user who from dual"});
    // SET ROLE changes current_user but leaves session_user, which is why USER maps to the latter.
    EXPECT_EQ(q->fieldByName("who").asString(), onHost("SELECT session_user"));
}

TEST_F(Translation, DerivedTablesWithoutAliasGetOne) {
    auto q =
        openQuery({"SELECT * FROM (", "select l.id from platform_test.lot l, platform_test.weighing w",
                   " where w.lot_id(+) = l.id order by 1", ")", "/* Clausula WHERE */", "WHERE \"id\" > 1",
                   "union all", "select count(*) from (select id from platform_test.lot) where 1 = 1"});
    std::vector<std::string> ids;
    for (q->first(); !q->eof(); q->next())
        ids.push_back(q->field(0).asString());
    // The outer join yields ids 1, 1, 2, 3; the filter keeps 2 and 3, and the second branch adds
    // the count of lots, 3.
    EXPECT_EQ(ids, (std::vector<std::string>{"2", "3", "3"}));
}

// Oracle stores unquoted names in upper case and PostgreSQL in lower, so "NOME" and "ID" must be
// lowered to match. A mixed-case name such as "Valor Líquido" keeps its spelling.
TEST_F(Translation, QuotedNamesInUpperCaseReachTheColumnsOfUnquotedNames) {
    auto q = openQuery(
        {"SELECT * FROM (select id, name \"NOME\", amount \"Valor Líquido\" from platform_test.sample)",
         "WHERE \"NOME\" IS NULL OR \"NOME\" LIKE 'Boi%' OR \"Valor Líquido\" < 0", "ORDER BY \"ID\" DESC"});
    std::vector<std::string> ids;
    for (q->first(); !q->eof(); q->next())
        ids.push_back(q->fieldByName("ID").asString());
    EXPECT_EQ(ids, (std::vector<std::string>{"3", "2", "1"}));
}

TEST_F(Translation, DateParametersTravelAsDatesWithoutTheirTime) {
    Query bound;
    bound.sql().add(
        "SELECT CAST(pg_typeof(:d) AS text) || ' ' || :d AS v FROM DUAL WHERE :d = DATE '2026-03-01'");
    bound.paramByName("d").setDate(DateTime::fromParts({2026, 3, 1, 10, 0, 0}));
    // Had 10:00 travelled along, the comparison with the plain date would fail and no row would
    // come back.
    EXPECT_EQ(firstValue(bound), "pg_catalog.date 2026-03-01");

    Query literal;
    // The extra NULL statement makes this a block of several statements, which takes the literal
    // path instead of the bound one.
    literal.sql().add("BEGIN  KRAVO.PKG_PLATFORM_TEST.record_call('dia', 0, :d);  NULL;END;");
    literal.paramByName("d").setDate(DateTime::fromParts({2026, 3, 1, 23, 59, 0}));
    literal.execSql();
    EXPECT_EQ(onHost("SELECT at_time FROM platform_test.call_log"), "2026-03-01 00:00:00");
}
