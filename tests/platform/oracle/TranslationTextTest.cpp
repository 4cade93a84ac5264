// The Oracle translation read as text, without a database: what the lexer sees, what the outer-join
// rule writes, and what a whole statement becomes with its placeholders.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/oracle/OracleTranslation.h"
#include "platform/oracle/OuterJoins.h"
#include "platform/oracle/SqlLexer.h"
#include "platform/values/Errors.h"

using namespace platform::db;
using ::testing::HasSubstr;

namespace {

// Gives the kind names that the expected token strings are written in; a new kind needs a case
// here to be readable in them.
std::string kindName(SqlToken::Kind kind) {
    switch (kind) {
        case SqlToken::Kind::Space:
            return "Space";
        case SqlToken::Kind::Comment:
            return "Comment";
        case SqlToken::Kind::String:
            return "String";
        case SqlToken::Kind::QuotedName:
            return "QuotedName";
        case SqlToken::Kind::Word:
            return "Word";
        case SqlToken::Kind::Number:
            return "Number";
        case SqlToken::Kind::Param:
            return "Param";
        case SqlToken::Kind::EscapedColon:
            return "EscapedColon";
        case SqlToken::Kind::Symbol:
            return "Symbol";
    }
    // Reached only by a value outside the cases above, so an unlisted kind shows up as "?" in a
    // failed comparison.
    return "?";
}

// "Word(select) Space Param(a)": each token's kind and, but for blanks, its text.
std::string tokenList(std::string_view sql) {
    std::string out;
    for (const SqlToken& t : tokenizeSql(sql)) {
        // The separator goes before each token but the first, so the list has no trailing blank to
        // account for.
        out += out.empty() ? "" : " ";
        out += kindName(t.kind);
        // Blanks show their kind alone, which makes a newline and a space look the same in the
        // expected strings.
        if (t.kind != SqlToken::Kind::Space)
            out += "(" + t.text + ")";
    }
    return out;
}

// The statement as the outer-join rule leaves it, written back as text.
std::string withOuterJoinsRewritten(std::string_view oracle) {
    std::string out;
    // A Param token holds the name without its colon, so the colon is put back; other tokens carry
    // their full text.
    for (const SqlToken& t : rewriteOuterJoins(tokenizeSql(oracle)))
        out += (t.kind == SqlToken::Kind::Param ? ":" : "") + t.text;
    return out;
}

// "$1=name", "$2=<fixed>": what each placeholder of a translated statement carries.
std::vector<std::string> slotList(const PgStatement& statement) {
    std::vector<std::string> slots;
    // Slots are in placeholder order but counted from 0, so slot 0 belongs to $1.
    for (size_t i = 0; i < statement.slots.size(); ++i) {
        const BindSlot& slot = statement.slots[i];
        // A slot carries either a text settled during translation, shown in angle brackets, or the
        // name of a parameter whose value is looked up later.
        slots.push_back("$" + std::to_string(i + 1) + "=" +
                        (slot.fixedText ? "<" + *slot.fixedText + ">" : slot.param));
    }
    return slots;
}

}  // namespace

// Covers where a token ends in doubtful spots. An exponent needs digits, so "10e" splits into
// Number(10) and Word(e), and "1e+" gives up its sign as well. A colon with no name after it is a
// Symbol, a doubled one an EscapedColon. A string or comment left open runs to the end of the
// text, so a ":p" inside it is no parameter.
TEST(SqlLexer, SplitsTextIntoTokensAndFindsTheParameters) {
    const struct {
        const char* sql;
        const char* tokens;
        std::vector<std::string> params;
    } cases[] = {
        {"select :a,:1 from dual",
         "Word(select) Space Param(a) Symbol(,) Param(1) Space Word(from) Space Word(dual)",
         {"a", "1"}},
        {":Lote + :LOTE - :lote",
         "Param(Lote) Space Symbol(+) Space Param(LOTE) Space Symbol(-) Space Param(lote)",
         {"Lote"}},
        {"x -- :a\n/* :b\n*/:c", "Word(x) Space Comment(-- :a) Space Comment(/* :b\n*/) Param(c)", {"c"}},
        {"'it''s :p' \"Nome \"\"x\"\" :q\"",
         "String('it''s :p') Space QuotedName(\"Nome \"\"x\"\" :q\")",
         {}},
        {"id::text", "Word(id) EscapedColon(::) Word(text)", {}},
        {"a: b", "Word(a) Symbol(:) Space Word(b)", {}},
        {"1.5e-3 .5 10e x", "Number(1.5e-3) Space Number(.5) Space Number(10) Word(e) Space Word(x)", {}},
        {"código_1$# :preço", "Word(código_1$#) Space Param(preço)", {"preço"}},
        {"s.a(+)", "Word(s) Symbol(.) Word(a) Symbol(() Symbol(+) Symbol())", {}},
        {"'open :p", "String('open :p)", {}},
        {"/* open :p", "Comment(/* open :p)", {}},
        {"a -- end", "Word(a) Space Comment(-- end)", {}},
        {"1e+ :", "Number(1) Word(e) Symbol(+) Space Symbol(:)", {}},
        {"'a''", "String('a'')", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tokenList(c.sql), c.tokens) << c.sql;
        // parameterNames is checked beside the tokens because it merges what they keep apart:
        // :Lote, :LOTE and :lote are three tokens but one parameter, under the first spelling.
        EXPECT_EQ(parameterNames(c.sql), c.params) << c.sql;
    }
}

// A marked table leaves the comma list and returns as a LEFT JOIN, taking the conditions that
// carry its mark into ON. With no condition left, WHERE goes too. The unmarked tables are then
// linked by CROSS JOIN rather than commas, because in PostgreSQL JOIN binds tighter than a comma
// and an ON clause could not see a table listed before one.
TEST(OuterJoinRule, MarkedTablesBecomeLeftJoinsAfterTheOtherTables) {
    const struct {
        const char* oracle;
        const char* postgres;
    } cases[] = {
        {"select l.id, w.weight from lot l, weighing w where w.lot_id(+) = l.id",
         "select l.id, w.weight from lot l LEFT JOIN weighing w ON w.lot_id = l.id "},
        // Conditions of one marked table meet in its ON clause; the rest stays in WHERE, BETWEEN whole.
        {"SELECT l.description, w.weight\n"
         "  FROM platform_test.lot l, platform_test.weighing w, platform_test.lot l2\n"
         " WHERE w.lot_id(+) = l.id AND w.weight (+) > :min\n"
         "   AND l2.id = l.id AND l.id BETWEEN 1 AND 3\n"
         " ORDER BY l.id, w.weight",
         "SELECT l.description, w.weight\n"
         "  FROM platform_test.lot l CROSS JOIN platform_test.lot l2 LEFT JOIN platform_test.weighing w ON "
         "w.lot_id = l.id AND w.weight  > :min WHERE l2.id = l.id AND l.id BETWEEN 1 AND 3 ORDER BY l.id, "
         "w.weight"},
        // A table without an alias is named by itself. The blank before a mark stays.
        {"select * from lot, weighing where weighing.lot_id ( + ) = lot.id group by lot.id",
         "select * from lot LEFT JOIN weighing ON weighing.lot_id  = lot.id group by lot.id"},
        // Several marked tables, joined in FROM order.
        {"select * from a, b, c where a.id = b.a_id(+) and a.id = c.a_id(+)",
         "select * from a LEFT JOIN b ON a.id = b.a_id LEFT JOIN c ON a.id = c.a_id "},
        // A marked column inside a function call.
        {"select * from a, b where nvl(b.x(+), 0) = a.x",
         "select * from a LEFT JOIN b ON nvl(b.x, 0) = a.x "},
        // Subqueries are rewritten on their own, in FROM and in WHERE.
        {"select count(*) from (select l.id from lot l, weighing w\nwhere l.id = w.lot_id(+)) x",
         "select count(*) from (select l.id from lot l LEFT JOIN weighing w ON l.id = w.lot_id ) x"},
        {"select * from a where exists (select 1 from b, c where b.id = a.id and c.b_id(+) = b.id)",
         "select * from a where exists (select 1 from b LEFT JOIN c ON c.b_id = b.id WHERE b.id = a.id )"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withOuterJoinsRewritten(c.oracle), c.postgres) << c.oracle;
}

// Without a mark the text must come back unchanged, commas between tables included. A mark is a
// plus alone in its parentheses, so (+1) and (+ 2) are ordinary signs, and a "(+)" inside a string
// or comment is part of that one token.
TEST(OuterJoinRule, StatementsWithoutMarksStayAsWritten) {
    for (const char* oracle : {
             "select * from a, b where a.id = b.id",
             "select f(+1), (+ 2) from dual where x in (select (1) from t)",
             "select '(+)' from a, b where a.id = b.id -- b.id(+)",
             "insert into t (a, b) values (:a, (select max(b) from u))",
         })
        EXPECT_EQ(withOuterJoinsRewritten(oracle), oracle);
}

TEST(OuterJoinRule, JoinsAreOrderedSoThatEachOnClauseSeesTheTablesItNames) {
    // b's ON clause names c, which FROM lists after it: c must be joined first.
    EXPECT_EQ(withOuterJoinsRewritten("select * from a, b, c where a.id = c.a_id(+) and c.id = b.c_id(+)"),
              "select * from a LEFT JOIN c ON a.id = c.a_id LEFT JOIN b ON c.id = b.c_id ");
    // FROM lists the chain backwards. Only a is unmarked, so it comes first; b needs a, c needs b
    // and d needs c, which fixes the order whatever FROM says.
    EXPECT_EQ(withOuterJoinsRewritten("select * from d, c, b, a where a.id = b.a_id(+) and b.id = c.b_id(+) "
                                      "and c.id = d.c_id(+)"),
              "select * from a LEFT JOIN b ON a.id = b.a_id LEFT JOIN c ON b.id = c.b_id LEFT JOIN d ON "
              "c.id = d.c_id ");
}

// Each side of UNION ALL has its own FROM and marks. The closing ORDER BY must end the second ON
// clause and stay behind it, outside the join.
TEST(OuterJoinRule, EachBranchOfASetOperationIsRewritten) {
    EXPECT_EQ(
        withOuterJoinsRewritten("select a.x from a, b where a.id = b.id(+) union all "
                                "select c.x from c, d where d.id(+) = c.id order by 1"),
        "select a.x from a LEFT JOIN b ON a.id = b.id union all select c.x from c LEFT JOIN d ON d.id = "
        "c.id order by 1");
}

// Each of these has no LEFT JOIN form. A condition is judged whole, parentheses included, so marks
// on b and c inside one group count as two tables. If every table is marked, none is left to start
// from; if b's condition needs c and c's needs b, neither can be joined first. A marked column
// must also name its table, and that table must be in FROM.
TEST(OuterJoinRule, WhatCannotBeAnOuterJoinIsRefusedWithTheReason) {
    const struct {
        const char* oracle;
        const char* reason;
    } cases[] = {
        {"select * from a, b where a.id = b.id(+) or a.id is null", "OR"},
        {"select * from a, b where (a.id = b.id(+) or b.id(+) = 0)", "OR"},
        {"select * from a, b, c where a.id = b.id(+) and (b.x(+) = 1 and c.y(+) = 2)", "two tables"},
        {"select * from a, b where a.id(+) = b.id(+)", "two tables"},
        {"select * from a, b where a.id(+) = 1 and b.id(+) = 2", "every table"},
        {"select * from a, b, c where a.id = b.a_id(+) and b.id = c.b_id(+) and c.id = b.c_id(+)", "cycle"},
        {"select * from a, b where a.id = id(+)", "alias.column"},
        {"select * from a, b where a.id = x.id(+)", "'x', which is not in FROM"},
    };
    for (const auto& c : cases) {
        try {
            // The result is dropped, since only the exception matters. Reaching the next line
            // records a failure, and the loop goes on with the remaining cases.
            withOuterJoinsRewritten(c.oracle);
            ADD_FAILURE() << "rewritten: " << c.oracle;
        } catch (const DatabaseError& e) {
            EXPECT_THAT(e.what(), HasSubstr("Outer join")) << c.oracle;
            // The reason is matched as well as the prefix, so a statement refused on the wrong
            // ground still fails.
            EXPECT_THAT(e.what(), HasSubstr(c.reason)) << c.oracle;
        }
    }
}

// Checks the final SQL and, beside it, what each placeholder carries. Repeated names share a
// number whatever their case: ":a + :A" is $1 twice. SYSDATE and USER change only when they stand
// alone, so x.sysdate and user(1) are left as they are. A single call becomes CALL with
// placeholders, while a block of several statements becomes DO with its values written in and
// therefore has no slots.
TEST(OracleTranslation, StatementsBecomePostgresqlWithTypedPlaceholders) {
    ParamList params;
    // Names such as v, b and x are used below without being listed here: a placeholder needs just
    // the name, and a value is needed only where a literal is written.
    params.rebuild({"what", "amount", "lot", "d", "senha"});
    params.byName("what").setString("it's done");
    // Written as (-1.5): the parentheses keep its sign from joining a minus in front of it, which
    // would start a comment.
    params.byName("amount").setFloat(-1.5);
    // A null is written as a bare NULL in the block, whatever its type.
    params.byName("lot").setNull(ParamType::Float);
    // The literal comes out at 00:00:00, because a value set as a date loses its 23:59.
    params.byName("d").setDate(DateTime::fromParts({2026, 3, 1, 23, 59, 0}));
    // The slot must show the name senha and not this value, so the password stays out of the
    // translated statement.
    params.byName("senha").setString("S3CRET");

    const struct {
        const char* oracle;
        const char* postgres;
        std::vector<std::string> slots;
    } cases[] = {
        {"SELECT SYSDATE, x.sysdate FROM DUAL",
         "SELECT date_trunc('second', statement_timestamp()::timestamp), x.sysdate FROM DUAL",
         {}},
        {"select user, user.name, user(1) from dual",
         "select session_user, user.name, user(1) from dual",
         {}},
        {"SELECT KRAVO.PKG_X.TWICE(:v) R, KRAVO.PKG_X.CALLS N, kravo.other.f FROM DUAL",
         "SELECT PKG_X.TWICE($1) R, PKG_X.CALLS() N, kravo.other.f FROM DUAL",
         {"$1=v"}},
        {"delete t where a = :1 and b > :2", "delete FROM t where a = $1 and b > $2", {"$1=1", "$2=2"}},
        {"DELETE FROM t", "DELETE FROM t", {}},
        {"select :a + :A, :b from dual", "select $1 + $1, $2 from dual", {"$1=a", "$2=b"}},
        {"select \"NOME\", \"Valor\", 'X'::text, ':p' from (select 1 nome from dual)",
         "select \"nome\", \"Valor\", 'X':text, ':p' from (select 1 nome from dual) kravo_derived_1",
         {}},
        {"select * from a, b where a.id = b.id(+) and b.x(+) = :x",
         "select * from a LEFT JOIN b ON a.id = b.id AND b.x = $1 ",
         {"$1=x"}},
        {"begin\n  kravo.pkg_a.gravar(:what,\n :amount);\nend;",
         "CALL pkg_a.gravar($1,\n $2)",
         {"$1=what", "$2=amount"}},
        {"BEGIN KRAVO.PKG_A.NADA; END;", "CALL PKG_A.NADA()", {}},
        {"  BEGIN\n     platform_test.touch;\n  END rotulo;", "CALL platform_test.touch()", {}},
        {"BEGIN kravo.pkg_a.gravar(:what, :amount, :d); DELETE w WHERE lot = :lot; commit; END;",
         "DO $kravo_block$\nBEGIN\nCALL pkg_a.gravar('it''s done', (-1.5), CAST('2026-03-01 00:00:00' AS "
         "date));\nDELETE FROM w WHERE lot = NULL;\ncommit;\nEND\n$kravo_block$",
         {}},
        {"SET ROLE KRAVO_USER IDENTIFIED BY :senha",
         "SELECT oracompat.set_role($1, $2)",
         {"$1=<KRAVO_USER>", "$2=senha"}},
        {"set role \"Kravo\" identified by Segredo1;",
         "SELECT oracompat.set_role($1, $2)",
         {"$1=<Kravo>", "$2=<Segredo1>"}},
    };
    for (const auto& c : cases) {
        const PgStatement statement = translateOracle(c.oracle, params);
        EXPECT_EQ(statement.sql, c.postgres) << c.oracle;
        EXPECT_EQ(slotList(statement), c.slots) << c.oracle;
    }
}

TEST(OracleTranslation, ABlockOfSeveralStatementsNeedsEveryParameterBound) {
    ParamList params;
    params.rebuild({"a"});
    // The second call makes this a block of several statements, where :a has to be written as a
    // literal; it was declared but given no value, so there is nothing to write.
    EXPECT_THROW(translateOracle("BEGIN x.f(:a); x.g; END;", params), DatabaseError);
    // The block body is quoted with this same tag, so a text containing it would end the body
    // early; the translation refuses it instead.
    EXPECT_THROW(translateOracle("BEGIN x.f('$kravo_block$'); x.g; END;", params), DatabaseError);
}

// The accepted forms seen above are one plain word or one parameter. These lex differently: 1XYZZY
// is a number and a word, pass:XYZZY a word and a parameter, --XYZZY a comment. A quoted string is
// a single token and is refused all the same.
TEST(SetRoleTranslation, APasswordOfSeveralTokensIsRefusedWithoutReachingTheServer) {
    // Pasted as text these would reach the server's log, lose their tail to a comment, or turn part
    // of the password into a parameter name in an error message.
    const char* passwords[] = {"1XYZZY",  "pass:XYZZY", "--XYZZY",    "/*XYZZY", "two XYZZY",
                               "'XYZZY'", "semi;XYZZY", "bang!XYZZY", "a-XYZZY"};
    ParamList none;
    // Copied into a std::string so that it can be appended to the literal below with a plus.
    for (const std::string password : passwords) {
        try {
            translateOracle("SET ROLE KRAVO_USER IDENTIFIED BY " + password, none);
            ADD_FAILURE() << "translated: " << password;
        } catch (const DatabaseError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("IDENTIFIED BY takes the password as one parameter"), std::string::npos);
            // Each password contains XYZZY, so one search shows whether any of them leaked into
            // the message, even in part as a parameter name.
            EXPECT_EQ(message.find("XYZZY"), std::string::npos) << message;
        }
    }
}
