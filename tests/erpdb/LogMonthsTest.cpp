// The log kept in months: an old month leaves whole, with its sub-items and its ties, and nothing
// else; the sub-items and ties keep to entries that exist; a search of a period reads its months.
#include <gmock/gmock.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/testkit/DatabaseTest.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::UnorderedElementsAre;

namespace {

class LogMonths : public testkit::DatabaseTest {
  protected:
    LogMonths() {
        resource = asOwner("SELECT min(id_integracao_recurso) FROM kravo_mat.integracao_recurso");
        execAsOwner("SELECT kravo_mat.criar_meses_log(" + monthsAgo(4) + ", " + monthsAgo(1) + ")");
    }

    // The first day of the month that many months before this one, as an SQL date.
    static std::string monthsAgo(int months) {
        return "(date_trunc('month', current_date) - interval '" + std::to_string(months) + " months')::date";
    }

    // A new entry of the resource on that day (an SQL date), noon; returns its id.
    std::string entry(const std::string& day) {
        return asOwner(
            "INSERT INTO kravo_mat.integracao_log (id_integracao_recurso, data_criacao_log, chave_caracter, "
            "situacao) "
            "VALUES (" +
            resource + ", " + day + " + interval '12 hours', 'GTA', 'OK') RETURNING id_integracao_log");
    }
    std::string subItem(const std::string& entryId) {
        return asOwner(
            "INSERT INTO kravo_mat.integracao_log_item (id_integracao_log, chave, situacao) VALUES (" +
            entryId + ", 'ITEM', 'OK') RETURNING id_integracao_log_item");
    }
    void tie(const std::string& first, const std::string& attempt) {
        execAsOwner("INSERT INTO kravo_mat.integracao_log_tentativa VALUES (" + first + ", " + attempt + ")");
    }

    std::vector<std::string> column(const std::string& sql) {
        std::vector<std::string> values;
        for (const auto& row : rowsAsOwner(sql))
            values.push_back(row.at(0));
        return values;
    }
    std::vector<std::string> entries() {
        return column("SELECT id_integracao_log FROM kravo_mat.integracao_log");
    }
    std::vector<std::string> subItems() {
        return column("SELECT id_integracao_log_item FROM kravo_mat.integracao_log_item");
    }
    std::vector<std::string> ties() {
        return column(
            "SELECT id_integracao_log || '>' || id_integracao_log_tentativa FROM "
            "kravo_mat.integracao_log_tentativa");
    }
    // Every table of the catalogue's owner but those of the month, and each row of the log's tables
    // as text but those of the given entries.
    std::vector<std::string> everythingBut(const std::string& month, const std::string& leavingEntries) {
        std::vector<std::string> all = column(
            "SELECT relname FROM pg_class WHERE relnamespace = 'kravo_mat'::regnamespace AND relkind IN "
            "('r', 'p') "
            "AND relname NOT LIKE '%" +
            month + "' ORDER BY 1");
        for (const std::string& row :
             column("SELECT t::text FROM kravo_mat.integracao_log t WHERE id_integracao_log NOT IN (" +
                    leavingEntries +
                    ") UNION ALL SELECT t::text FROM kravo_mat.integracao_log_item_dados t WHERE "
                    "id_integracao_log NOT IN (" +
                    leavingEntries +
                    ") UNION ALL SELECT t::text FROM kravo_mat.integracao_log_tentativa t WHERE "
                    "id_integracao_log NOT IN (" +
                    leavingEntries + ") AND id_integracao_log_tentativa NOT IN (" + leavingEntries +
                    ") ORDER BY 1"))
            all.push_back(row);
        return all;
    }

    // The start of the server's refusal, or "done".
    std::string outcome(const std::string& sql) {
        try {
            execAsOwner(sql);
            return "done";
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            const std::size_t ora = message.find("ORA-");
            return ora == std::string::npos ? message : message.substr(ora, 9);
        }
    }

    std::string resource;
};

}  // namespace

TEST_F(LogMonths, AnOldMonthLeavesWithItsSubItemsAndTiesAndNothingElse) {
    const std::string leaving = monthsAgo(3);
    const std::string month = asOwner("SELECT to_char(" + leaving + ", 'YYYYMM')");
    const std::string old1 = entry(leaving), old2 = entry(leaving + " + 27");
    const std::string next1 = entry(monthsAgo(2)), next2 = entry(monthsAgo(2) + " + 1");
    const std::string inDefault = entry("date '2015-06-01'");
    const std::string oldItem = subItem(old1), nextItem = subItem(next1), defaultItem = subItem(inDefault);
    tie(old1, old2);    // within the month
    tie(old1, next1);   // from it to the next month
    tie(next1, next2);  // of the next month alone
    // The other entries of the demo data, and anything a later month holds, stay as they are.
    const std::string leavingEntries = old1 + ", " + old2;
    const std::vector<std::string> before = everythingBut(month, leavingEntries);
    ASSERT_THAT(entries(), testing::IsSupersetOf({old1, old2, next1, next2, inDefault}));

    execAsOwner("CALL kravo_mat.retirar_mes_log(" + leaving + " + 10)");

    EXPECT_THAT(entries(), Not(testing::Contains(old1)));
    EXPECT_THAT(entries(), Not(testing::Contains(old2)));
    EXPECT_THAT(subItems(), Not(testing::Contains(oldItem)));
    EXPECT_THAT(subItems(), testing::IsSupersetOf({nextItem, defaultItem}));
    EXPECT_THAT(ties(), ElementsAre(next1 + ">" + next2));
    EXPECT_EQ(asOwner("SELECT count(*) FROM pg_class WHERE relname LIKE '%" + month + "'"), "0");
    EXPECT_EQ(everythingBut(month, leavingEntries), before);
}

TEST_F(LogMonths, AMonthThatCannotLeaveIsRefusedWithTheReasonAndKeepsItsEntries) {
    const struct {
        std::string month;
        std::string refusal;
    } cases[] = {
        {"current_date", "ORA-20001: O mês " + asOwner("SELECT to_char(current_date, 'MM/YYYY')") +
                             " do log é o corrente ou futuro"},
        {monthsAgo(-2), "do log é o corrente ou futuro"},
        {"date '2015-06-01'",
         "O mês 06/2015 do log não tem tabela própria (suas entradas estão na partição padrão)"},
    };
    for (const auto& c : cases) {
        const std::string id = entry(c.month);
        try {
            execAsOwner("CALL kravo_mat.retirar_mes_log(" + c.month + ")");
            ADD_FAILURE() << c.month << " left";
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.refusal)) << c.month;
        }
        EXPECT_THAT(entries(), testing::Contains(id)) << c.month;
    }
    // A month whose entries came before its table was made keeps them where they are.
    try {
        execAsOwner("SELECT kravo_mat.criar_meses_log(date '2015-06-01', date '2015-06-01')");
        ADD_FAILURE() << "06/2015 was made";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("O mês 06/2015 do log já tem entradas na partição padrão"))
            << e.what();
    }
    EXPECT_EQ(
        asOwner("SELECT count(*) FROM kravo_mat.integracao_log_padrao WHERE data_criacao_log < '2016-01-01'"),
        "1");
}

TEST_F(LogMonths, SubItemsAndTiesKeepToEntriesThatExist) {
    const std::string withItem = entry(monthsAgo(2)), withTie = entry(monthsAgo(2)),
                      attempt = entry(monthsAgo(1));
    const std::string item = subItem(withItem);
    tie(withTie, attempt);
    const struct {
        std::string statement;
        std::string outcome;
    } cases[] = {
        {"INSERT INTO kravo_mat.integracao_log_item (id_integracao_log) VALUES (987654321)", "ORA-02291"},
        {"INSERT INTO kravo_mat.integracao_log_item_dados (id_integracao_log_item, id_integracao_log, "
         "data_criacao_log) VALUES (987654321, " +
             withItem + ", date '2015-06-01')",
         "ORA-02291"},
        {"INSERT INTO kravo_mat.integracao_log_tentativa VALUES (" + withTie + ", 987654321)", "ORA-02291"},
        {"INSERT INTO kravo_mat.integracao_log_tentativa VALUES (987654321, " + withItem + ")", "ORA-02291"},
        {"DELETE FROM kravo_mat.integracao_log WHERE id_integracao_log = " + withItem, "ORA-02292"},
        {"UPDATE kravo_mat.integracao_log SET id_integracao_log = 987654321 WHERE id_integracao_log = " +
             withItem,
         "ORA-02292"},
        {"UPDATE kravo_mat.integracao_log SET id_integracao_log = 987654321 WHERE id_integracao_log = " +
             attempt,
         "ORA-02292"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(outcome(c.statement), c.outcome) << c.statement;
    EXPECT_THAT(subItems(), testing::Contains(item));
    EXPECT_THAT(ties(), testing::Contains(withTie + ">" + attempt));

    // An entry moved to another month takes its sub-items along; a deleted one takes its ties.
    execAsOwner("UPDATE kravo_mat.integracao_log SET data_criacao_log = " + monthsAgo(4) +
                " WHERE id_integracao_log = " + withItem);
    EXPECT_EQ(asOwner("SELECT tableoid::regclass || ' ' || id_integracao_log_item FROM "
                      "kravo_mat.integracao_log_item_dados WHERE id_integracao_log = " +
                      withItem),
              "kravo_mat." +
                  asOwner("SELECT kravo_mat.tabela_do_mes('integracao_log_item', " + monthsAgo(4) + ")") +
                  " " + item);
    execAsOwner("DELETE FROM kravo_mat.integracao_log WHERE id_integracao_log = " + attempt);
    EXPECT_THAT(ties(), Not(testing::Contains(withTie + ">" + attempt)));
}

// The viewer's entries of a period, and their count, planned for their values as the driver's
// statements are, and planned once for any values: either way only the months of the period are
// read. (The sub-items are read by their entries' ids, one probe of each month's index per entry.)
TEST_F(LogMonths, ASearchOfAPeriodReadsOnlyTheMonthsOfThePeriod) {
    const std::string month = asOwner("SELECT to_char(" + monthsAgo(2) + ", 'YYYYMM')");
    const char* const searches[] = {
        "SELECT i.id_integracao_log, i.situacao FROM kravo_mat.integracao_log i "
        "WHERE i.id_integracao_recurso = $1 AND i.data_criacao_log BETWEEN $2 AND $3 "
        "AND i.id_integracao_log IN (SELECT i.id_integracao_log FROM kravo_mat.integracao_log i "
        "WHERE i.id_integracao_recurso = $1 AND i.data_criacao_log BETWEEN $2 AND $3 "
        "ORDER BY i.id_integracao_log DESC FETCH FIRST 2000 ROWS ONLY) ORDER BY id_integracao_log DESC",
        "SELECT count(*) FROM (SELECT 1 FROM kravo_mat.integracao_log i WHERE i.id_integracao_recurso = $1 "
        "AND i.data_criacao_log BETWEEN $2 AND $3 FETCH FIRST 100001 ROWS ONLY) c",
    };
    for (const char* search : searches)
        for (const char* planning : {"force_custom_plan", "force_generic_plan"}) {
            testkit::Connection session = database.connect();
            testkit::exec(session.get(), std::string("SET plan_cache_mode = ") + planning);
            testkit::exec(session.get(),
                          std::string("PREPARE busca(numeric, timestamp, timestamp) AS ") + search);
            std::string plan;
            for (const auto& row : testkit::rows(
                     session.get(), "EXPLAIN (ANALYZE, COSTS OFF, TIMING OFF, SUMMARY OFF) EXECUTE busca(" +
                                        resource + ", " + monthsAgo(2) + " + 3, " + monthsAgo(2) + " + 20)"))
                plan += row.at(0) + "\n";
            std::vector<std::string> read;
            for (size_t at = plan.find(" on integracao_log"); at != std::string::npos;
                 at = plan.find(" on integracao_log", at + 1))
                read.push_back(plan.substr(at + 4, plan.find_first_of(" \n", at + 4) - at - 4));
            EXPECT_THAT(read, Not(IsEmpty())) << plan;
            for (const std::string& table : read)
                EXPECT_EQ(table, "integracao_log_" + month) << planning << "\n" << plan;
        }
}
